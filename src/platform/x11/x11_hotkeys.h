#pragma once
// Keys for the whole desktop on X11 (DesktopHotkeys): passive grabs on the root window, on a
// connection and thread of their own.

#include "platform/desktop_hotkeys.h"

#include <cstdint>
#include <vector>

namespace lumicue::platform::x11 {

// The modifier masks to grab a chord with: its own, and the same with every combination of
// the locks (Caps Lock, Num Lock) and of extra (a modifier our own paste chord may hold).
// extraMods already in the chord's own add nothing.
std::vector<std::uint16_t> grabMasks(std::uint16_t chordMods, std::uint16_t numLockMask,
                                     std::uint16_t extraMods);

} // namespace lumicue::platform::x11
