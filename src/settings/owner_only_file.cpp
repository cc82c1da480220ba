/*
 * Gives an existing file owner-only read and write, or creates it empty with just those, returning
 * true only when it created it.
 */
#include "settings/owner_only_file.h"

#include <QFile>

namespace lumicue {

bool prepareOwnerOnlyFile(const QString& path) {
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFile::exists(path)) {
        QFile::setPermissions(path, ownerOnly);
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
}

} // namespace lumicue
