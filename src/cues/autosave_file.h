#pragma once
// The autosave file: the unsaved work, written a few seconds after each change through the
// same safe write as a save, and read back at the next start. Work brought back after a crash
// rides along in it ("recovered") until the performer saves it or presses 破棄, so opening
// another file never lets it go.

#include "cues/work_snapshot.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumicue {

// "<folder>/autosave-<key>.json".
QString autosaveFilePath(const QString& folder, const QString& key);

struct AutosaveContent {
    std::optional<WorkSnapshot> work;      // the work in the window, when unsaved
    std::optional<WorkSnapshot> recovered; // brought back at a start, not yet saved or dropped
    // The show's setlist and its song now open: kept while a setlist is loaded, saved work or
    // not, so a restart finds the show where it was.
    QString setlistPath;
    int currentSong = -1;

    bool holdsWork() const {
        return (work && work->holdsWork()) || (recovered && recovered->holdsWork()) ||
               !setlistPath.isEmpty();
    }
};

struct AutosaveRead {
    enum class Status { Missing, Read, Broken };
    Status status = Status::Missing;
    AutosaveContent content;
};

// Creates the folder when needed; the message for the user on failure (the old file stays).
std::optional<QString> writeAutosave(const QString& path, const AutosaveContent& content);
std::optional<QString> writeAutosave(const QString& path, const WorkSnapshot& work);

// Broken: there is a file, but not one this version can read (damaged, cut short, newer).
AutosaveRead readAutosave(const QString& path);

// Moves a file that could not be read out of the way under a name of its own beside it,
// "autosave-<key>.unreadable-<yyyyMMdd-HHmmss>.json"; returns that name ("" when it could
// not be moved).
QString setAutosaveAside(const QString& path, const QDateTime& now);

void removeAutosave(const QString& path);

} // namespace lumicue
