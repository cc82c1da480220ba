#pragma once
// Keys for the whole desktop on X11: passive grabs on the root window, on a connection and
// thread of their own, so a press is taken while the UI thread is busy and never reaches the
// window in front.

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace lumicue::platform::x11 {

// The modifier masks to grab a chord with: its own, and the same with every combination of
// the locks (Caps Lock, Num Lock) and of extra (a modifier our own paste chord may hold).
// extraMods already in the chord's own add nothing.
std::vector<std::uint16_t> grabMasks(std::uint16_t chordMods, std::uint16_t numLockMask,
                                     std::uint16_t extraMods);

class Hotkeys {
public:
    // Connects to the display of DISPLAY; without one every grab answers NotPossible.
    Hotkeys();
    ~Hotkeys();
    Hotkeys(const Hotkeys&) = delete;
    Hotkeys& operator=(const Hotkeys&) = delete;

    HotkeyGrab grab(int id, const HotkeyChord& chord);
    void release(int id);
    void setHandler(std::function<void(int)> handler);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace lumicue::platform::x11
