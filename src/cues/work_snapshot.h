#pragma once
// The performer's work at one moment: the memo, the cue list and what saving would write to.
// Undo steps and the autosave file both hold one.

#include "cues/cue_row.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace lumicue {

struct WorkSnapshot {
    QString memo;
    std::vector<CueRow> rows;
    bool sendingView = false;
    QString saveFileName;
    QString lrcFileName;
    bool saveEnabled = false;

    // Something that would be lost if it were dropped.
    bool holdsWork() const { return !memo.isEmpty() || !rows.empty(); }
    bool operator==(const WorkSnapshot& other) const;
};

// The autosave file's content: JSON, versioned, with every row's fields.
QByteArray workSnapshotToJson(const WorkSnapshot& work);
// Nothing for a file that is not one of ours (damaged, another version, not JSON).
std::optional<WorkSnapshot> workSnapshotFromJson(const QByteArray& json);

// The same as one JSON object, to be kept inside another.
QJsonObject workSnapshotToObject(const WorkSnapshot& work);
std::optional<WorkSnapshot> workSnapshotFromObject(const QJsonObject& root);

} // namespace lumicue
