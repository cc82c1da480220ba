#pragma once
// The performer's work at one moment: the memo, the cue list and what saving would write to.
// Undo steps and the autosave file both hold one.

#include "cues/cue_row.h"
#include "cues/script_document.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace lumicue {

struct WorkSnapshot {
    QString memo;
    std::vector<CueRow> rows;
    // The files behind the work and its page: undo brings back the name with its stamp.
    ScriptDocument document;
    // The show's setlist ("" for none) and its song now open (-1 for none), so that undo
    // marks the song the work belonged to; the autosave keeps them on their own.
    QString setlistPath;
    int currentSong = -1;

    // Something that would be lost if it were dropped.
    bool holdsWork() const { return !memo.isEmpty() || !rows.empty(); }
    // 保存 is offered for any script, read or typed: a first save asks for a name.
    bool saveEnabled() const;
    // The page shown: 0 preparation (the memo), 1 sending (the list).
    int page() const { return document.page(); }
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
