#pragma once
// One user on one desktop: the key of the autosave file and of the single-instance lock, so
// that separate desktops of one user (and tests on private X servers) keep one program each.

#include <QString>

namespace lumicue {

// The desktop this process shows on: the Wayland or X display on Linux, the session on
// Windows; "" when none is known.
QString currentDisplayName();

// "taro-_0": user and display, with every character that a file or socket name could trip
// over made "_".
QString sessionKey(const QString& userName, const QString& displayName);

// The folder for the program's own state (autosave, lock): the platform's state or data
// folder for applications, followed by "lumicue".
QString stateFolder();

// The folder of the single-instance lock and hand-over socket, which only this user can
// enter: "$XDG_RUNTIME_DIR/lumicue" when the system gives a runtime folder of the user's own,
// else the state folder, else "/tmp/lumicue-<uid>" when the others are too long for a
// socket's name; each made 0700 and checked to be the user's own, never a shared folder.
// "" when none can be had.
QString instanceFolder();

// Creates the folder (mode 0700) when missing and checks that it is a folder of this user's
// that nobody else may enter, making it so when it is ours. False when it is another's, a
// link, or cannot be made.
bool makePrivateFolder(const QString& path);

// The socket names of the system end near 108 bytes; a folder this long or longer leaves no
// room for a socket in it.
inline constexpr int kSocketFolderMaxBytes = 80;

} // namespace lumicue
