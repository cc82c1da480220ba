/*
 * Turns a WorkSnapshot into a versioned JSON object and back again, and compares two snapshots.
 * Each row becomes a seven-element array in a fixed order that the reader depends on. The file
 * stamp's 64-bit size and time are stored as decimal strings. Reading rejects a wrong version or a
 * malformed row, but gives defaults for other missing keys. The setlist path and the current song
 * are compared but never written to or read from the JSON.
 */
#include "cues/work_snapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumicue {
namespace {

// Written into every object and required on reading; a missing "version" reads as 0 and is
// rejected.
constexpr int kFormatVersion = 1;

// Compares the row fields one by one, in the same seven fields that are serialised.
bool sameRow(const CueRow& a, const CueRow& b) {
    return a.time == b.time && a.charCount == b.charCount && a.pre == b.pre && a.text == b.text &&
           a.byteCount == b.byteCount && a.mode == b.mode && a.missed == b.missed;
}

} // namespace

bool WorkSnapshot::saveEnabled() const {
    // A memo that is only whitespace does not enable saving, though holdsWork counts it; any row
    // at all does.
    return !memo.trimmed().isEmpty() || !rows.empty();
}

bool WorkSnapshot::operator==(const WorkSnapshot& other) const {
    // The four-iterator std::equal also checks that both row lists have the same length.
    return memo == other.memo && document == other.document && setlistPath == other.setlistPath &&
           currentSong == other.currentSong &&
           std::equal(rows.begin(), rows.end(), other.rows.begin(), other.rows.end(), sameRow);
}

QByteArray workSnapshotToJson(const WorkSnapshot& work) {
    return QJsonDocument(workSnapshotToObject(work)).toJson(QJsonDocument::Compact);
}

std::optional<WorkSnapshot> workSnapshotFromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Text that does not parse, or a top-level array, gives nothing rather than an empty snapshot.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return workSnapshotFromObject(doc.object());
}

QJsonObject workSnapshotToObject(const WorkSnapshot& work) {
    QJsonArray rows;
    // The order is time, charCount, pre, text, byteCount, mode, missed; workSnapshotFromObject
    // reads the fields back by position.
    for (const CueRow& row : work.rows)
        rows.append(QJsonArray{row.time, row.charCount, row.pre, row.text, row.byteCount, row.mode,
                               row.missed});
    return QJsonObject{
        {QStringLiteral("version"), kFormatVersion},
        {QStringLiteral("memo"), work.memo},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("sendingView"), work.document.sendingView},
        {QStringLiteral("saveFileName"), work.document.SaveFileName},
        {QStringLiteral("lrcFileName"), work.document.lrcFileName},
        {QStringLiteral("saveFileStamp"),
         QJsonObject{{QStringLiteral("exists"), work.document.saveFileStamp.exists},
                     {QStringLiteral("size"), QString::number(work.document.saveFileStamp.size)},
                     {QStringLiteral("modifiedMs"),
                      QString::number(work.document.saveFileStamp.modifiedMs)}}},
    };
}

std::optional<WorkSnapshot> workSnapshotFromObject(const QJsonObject& root) {
    // Checked first, so a file from another format version never fills a partial snapshot.
    if (root.value(QStringLiteral("version")).toInt() != kFormatVersion)
        return std::nullopt;
    WorkSnapshot work;
    work.memo = root.value(QStringLiteral("memo")).toString();
    work.document.sendingView = root.value(QStringLiteral("sendingView")).toBool();
    work.document.SaveFileName = root.value(QStringLiteral("saveFileName")).toString();
    work.document.lrcFileName = root.value(QStringLiteral("lrcFileName")).toString();
    const QJsonObject stamp = root.value(QStringLiteral("saveFileStamp")).toObject();
    work.document.saveFileStamp.exists = stamp.value(QStringLiteral("exists")).toBool();
    // A missing or non-numeric string parses to 0 here.
    work.document.saveFileStamp.size = stamp.value(QStringLiteral("size")).toString().toLongLong();
    work.document.saveFileStamp.modifiedMs =
        stamp.value(QStringLiteral("modifiedMs")).toString().toLongLong();
    // A missing "rows" key reads as an empty array, which gives a snapshot with no rows.
    for (const QJsonValue& value : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray f = value.toArray();
        // A single row of the wrong size rejects the whole snapshot rather than being skipped.
        if (f.size() != 7)
            return std::nullopt;
        work.rows.push_back(CueRow{f[0].toString(), f[1].toString(), f[2].toString(),
                                   f[3].toString(), f[4].toString(), f[5].toString(),
                                   f[6].toBool()});
    }
    return work;
}

} // namespace lumicue
