#pragma once
// A hotkey's key, given in Qt's key numbering, in each system's own: X11 keysyms and Windows
// virtual-key codes. Plain tables, no Qt.

#include <cstdint>
#include <optional>

namespace lumicue::platform {

// The keysym of the key (letters as their lower-case keysym, Latin-1 punctuation as itself,
// function, cursor, editing, keypad Enter and media keys); nothing for a key without one.
std::optional<std::uint32_t> x11KeysymForKey(std::uint32_t qtKey);

// The virtual-key code of the key (letters, digits, F1–F24, cursor, editing and media keys);
// nothing for a key Windows gives no code of its own.
std::optional<std::uint8_t> windowsVirtualKeyForKey(std::uint32_t qtKey);

} // namespace lumicue::platform
