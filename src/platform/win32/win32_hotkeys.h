#pragma once
// Keys for the whole desktop on Windows: RegisterHotKey on a thread of its own, whose message
// loop receives WM_HOTKEY; the key never reaches the window in front.

#include "platform/platform.h"

#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace lumicue::platform::win32 {

class Hotkeys {
public:
    Hotkeys();
    ~Hotkeys();
    Hotkeys(const Hotkeys&) = delete;
    Hotkeys& operator=(const Hotkeys&) = delete;

    HotkeyGrab grab(int id, const HotkeyChord& chord);
    void release(int id);
    void setHandler(std::function<void(int)> handler);

private:
    struct Request;
    void run();
    // Runs on the hotkeys' thread, which owns every registration.
    HotkeyGrab call(int id, const HotkeyChord* chord);

    std::mutex mutex_;
    std::function<void(int)> handler_;
    unsigned long threadId_ = 0;
    std::thread thread_;
};

} // namespace lumicue::platform::win32
