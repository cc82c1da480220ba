#pragma once
// A file that holds a secret (the remote control's token) is readable by its owner alone.

#include <QString>

namespace lumicue {

// Before a safe write of path: an existing file loses every permission but its owner's (the
// write keeps a file's permissions); a missing one is created empty with only those, so the
// write's new file starts with them. True when the file was created here (remove it again if
// the write then fails). A file system without permissions (FAT) is left as it is.
bool prepareOwnerOnlyFile(const QString& path);

} // namespace lumicue
