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

} // namespace lumicue
