#pragma once
// Pieces of the Windows backend that its tests reach directly.

#include "platform/platform.h"

#include <string>

namespace lumicue::platform::win32 {

// ProductName, FileVersion and LegalCopyright from the string block 041103A4 (Japanese,
// code page 932) of a file's version resource; a missing resource or value gives "".
VersionInfo readVersionInfo(const std::u16string& path);

// The system's text for an error code (GetLastError), without the trailing line break.
std::u16string systemErrorText(unsigned long code);

} // namespace lumicue::platform::win32
