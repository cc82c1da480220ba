/*
 * Writes the autosave as one compact JSON object through writeFileSafely and reads it back into
 * AutosaveContent. The window's work sits at the top level; recovered work and the setlist
 * position go under their own keys. Reading gives Broken when the file, either snapshot or its
 * JSON cannot be read. An unreadable file can be renamed aside under a timestamped name beside it.
 */
#include "cues/autosave_file.h"

#include "cues/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumicue {

QString autosaveFilePath(const QString& folder, const QString& key) {
    return folder + QStringLiteral("/autosave-") + key + QStringLiteral(".json");
}

std::optional<QString> writeAutosave(const QString& path, const AutosaveContent& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The window's work is the file's top level, as it always was; the recovered work is one
    // more key that an older Lumicue passes over.
    QJsonObject root = workSnapshotToObject(content.work.value_or(WorkSnapshot{}));
    if (content.recovered)
        root.insert(QStringLiteral("recovered"), workSnapshotToObject(*content.recovered));
    if (!content.setlistPath.isEmpty())
        root.insert(QStringLiteral("setlist"),
                    QJsonObject{{QStringLiteral("path"), content.setlistPath},
                                {QStringLiteral("song"), content.currentSong}});
    return writeFileSafely(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<QString> writeAutosave(const QString& path, const WorkSnapshot& work) {
    AutosaveContent content;
    content.work = work;
    return writeAutosave(path, content);
}

AutosaveRead readAutosave(const QString& path) {
    AutosaveRead read;
    QFile file(path);
    if (!file.exists())
        return read;
    // From here a file exists, so each early return reports Broken; only a file that does not
    // exist is Missing.
    read.status = AutosaveRead::Status::Broken;
    if (!file.open(QIODevice::ReadOnly))
        return read;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return read;
    const QJsonObject root = doc.object();
    auto work = workSnapshotFromObject(root);
    if (!work)
        return read;
    if (root.contains(QStringLiteral("recovered"))) {
        auto recovered = workSnapshotFromObject(root.value(QStringLiteral("recovered")).toObject());
        if (!recovered)
            return read;
        read.content.recovered = std::move(recovered);
    }
    // A top-level snapshot that holds no work reads back as no work at all.
    if (work->holdsWork())
        read.content.work = std::move(work);
    const QJsonObject setlist = root.value(QStringLiteral("setlist")).toObject();
    read.content.setlistPath = setlist.value(QStringLiteral("path")).toString();
    // Without a setlist object the path is empty and the song is -1.
    read.content.currentSong = setlist.value(QStringLiteral("song")).toInt(-1);
    read.status = AutosaveRead::Status::Read;
    return read;
}

QString setAutosaveAside(const QString& path, const QDateTime& now) {
    QString aside = path;
    if (aside.endsWith(QStringLiteral(".json")))
        aside.chop(5);
    aside += QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = aside + QStringLiteral(".json");
    // Tries "-2" up to "-99" while the name is taken; if all are taken the rename to the last one
    // fails, since QFile::rename does not overwrite, and "" is returned.
    for (int n = 2; QFileInfo::exists(name) && n < 100; ++n)
        name = aside + QStringLiteral("-%1.json").arg(n);
    return QFile::rename(path, name) ? name : QString();
}

void removeAutosave(const QString& path) {
    QFile::remove(path);
}

} // namespace lumicue
