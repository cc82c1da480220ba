#pragma once
// The autosave file: the unsaved work, written a few seconds after each change through the
// same safe write as a save, and read back at the next start.

#include "cues/work_snapshot.h"

#include <QString>
#include <optional>

namespace lumicue {

// "<folder>/autosave-<key>.json".
QString autosaveFilePath(const QString& folder, const QString& key);

// Creates the folder when needed; the message for the user on failure.
std::optional<QString> writeAutosave(const QString& path, const WorkSnapshot& work);

// The work in the file; nothing when there is no file or it is not one of ours.
std::optional<WorkSnapshot> readAutosave(const QString& path);

void removeAutosave(const QString& path);

} // namespace lumicue
