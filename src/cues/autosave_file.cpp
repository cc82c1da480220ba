#include "cues/autosave_file.h"

#include "cues/script_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumicue {

QString autosaveFilePath(const QString& folder, const QString& key) {
    return folder + QStringLiteral("/autosave-") + key + QStringLiteral(".json");
}

std::optional<QString> writeAutosave(const QString& path, const WorkSnapshot& work) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileSafely(path, workSnapshotToJson(work));
}

std::optional<WorkSnapshot> readAutosave(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return workSnapshotFromJson(file.readAll());
}

void removeAutosave(const QString& path) {
    QFile::remove(path);
}

} // namespace lumicue
