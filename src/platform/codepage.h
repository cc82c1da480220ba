#pragma once
// Code page conversions through the system's own converter (iconv on Linux,
// MultiByteToWideChar/WideCharToMultiByte on Windows). No hand-written tables.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumicue::platform {

// Bytes the text takes in code page 932; a character it cannot represent counts one byte.
std::size_t cp932ByteCount(std::u16string_view text);

// Decodes code page 932 bytes; invalid bytes become U+FFFD.
std::u16string decodeCp932(std::string_view bytes);

// Decodes bytes in the system's ANSI code page (UTF-8 on Linux, the active code page on
// Windows); invalid bytes become U+FFFD.
std::u16string decodeAnsi(std::string_view bytes);

} // namespace lumicue::platform
