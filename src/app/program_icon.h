#pragma once

#include <QIcon>

namespace lumicue {

// The program's icon in every size built into the program (empty where none was built: the
// Windows build also carries it in its resource file).
QIcon programIcon();

} // namespace lumicue
