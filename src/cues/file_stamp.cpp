#include "cues/file_stamp.h"

#include <QDateTime>
#include <QFileInfo>

namespace lumicue {

FileStamp stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

} // namespace lumicue
