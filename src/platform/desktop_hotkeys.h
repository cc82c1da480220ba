#pragma once
// Keys for the whole desktop, taken on a thread of their own so that a press is taken while the
// UI thread is busy and never reaches the window in front. Each native backend implements the
// class (x11/x11_hotkeys.cpp, win32/win32_hotkeys.cpp); one of them is in a build.

#include "platform/platform.h"

#include <functional>
#include <memory>
#include <utility>

namespace lumicue::platform {

class DesktopHotkeys {
public:
    // Without the desktop's keyboard (no display) every grab answers NotPossible.
    DesktopHotkeys();
    ~DesktopHotkeys();
    DesktopHotkeys(const DesktopHotkeys&) = delete;
    DesktopHotkeys& operator=(const DesktopHotkeys&) = delete;

    HotkeyGrab grab(int id, const HotkeyChord& chord);
    void release(int id);
    // Called on the hotkeys' thread with the id of the chord pressed.
    void setHandler(std::function<void(int)> handler);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A backend's hotkey calls, with the hotkeys made at the first use: a performer without hotkeys
// needs no thread (nor a connection) for them.
class HotkeysOnFirstUse {
public:
    HotkeyGrab grab(int id, const HotkeyChord& chord) { return made().grab(id, chord); }
    void release(int id) {
        if (hotkeys_)
            hotkeys_->release(id);
    }
    void setHandler(std::function<void(int)> handler) { made().setHandler(std::move(handler)); }
    void reset() { hotkeys_.reset(); }

private:
    DesktopHotkeys& made() {
        if (!hotkeys_)
            hotkeys_ = std::make_unique<DesktopHotkeys>();
        return *hotkeys_;
    }
    std::unique_ptr<DesktopHotkeys> hotkeys_;
};

} // namespace lumicue::platform
