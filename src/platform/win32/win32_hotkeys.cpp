#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32/win32_hotkeys.h"

#include "platform/hotkey_keys.h"

#include <condition_variable>
#include <set>

namespace lumicue::platform::win32 {

namespace {

constexpr UINT kCall = WM_APP + 1;
// The chord again with the Ctrl our own paste chord may hold has an id of its own.
constexpr int kWithControl = 0x4000;

UINT modifiersOf(const HotkeyChord& chord) {
    UINT mods = MOD_NOREPEAT; // a held key is one press
    if (chord.shift)
        mods |= MOD_SHIFT;
    if (chord.control)
        mods |= MOD_CONTROL;
    if (chord.alt)
        mods |= MOD_ALT;
    if (chord.meta)
        mods |= MOD_WIN;
    return mods;
}

} // namespace

struct Hotkeys::Request {
    int id = 0;
    const HotkeyChord* chord = nullptr; // null: release
    HotkeyGrab answer = HotkeyGrab::NotPossible;
    bool done = false;
    std::mutex mutex;
    std::condition_variable cv;
};

Hotkeys::Hotkeys() {
    std::mutex mutex;
    std::condition_variable ready;
    bool started = false;
    thread_ = std::thread([&] {
        MSG msg;
        // Makes the thread's message queue before anyone posts to it.
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        {
            std::lock_guard lock(mutex);
            threadId_ = GetCurrentThreadId();
            started = true;
        }
        ready.notify_all();
        run();
    });
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return started; });
}

Hotkeys::~Hotkeys() {
    if (thread_.joinable()) {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
}

void Hotkeys::run() {
    std::set<int> registered;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_HOTKEY) {
            const int id = static_cast<int>(msg.wParam) & ~kWithControl;
            std::function<void(int)> call;
            {
                std::lock_guard lock(mutex_);
                call = handler_;
            }
            if (call)
                call(id);
        } else if (msg.message == kCall) {
            auto* request = reinterpret_cast<Request*>(msg.lParam);
            if (registered.erase(request->id)) {
                UnregisterHotKey(nullptr, request->id);
                UnregisterHotKey(nullptr, request->id | kWithControl);
            }
            HotkeyGrab answer = HotkeyGrab::Grabbed;
            if (request->chord) {
                const std::optional<std::uint8_t> vk = windowsVirtualKeyForKey(request->chord->key);
                const UINT mods = modifiersOf(*request->chord);
                if (!vk) {
                    answer = HotkeyGrab::UnknownKey;
                } else if (!RegisterHotKey(nullptr, request->id, mods, *vk)) {
                    answer = GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED
                                 ? HotkeyGrab::HeldElsewhere
                                 : HotkeyGrab::UnknownKey;
                } else {
                    registered.insert(request->id);
                    // Another program's Ctrl+key is its own business.
                    if (!(mods & MOD_CONTROL))
                        RegisterHotKey(nullptr, request->id | kWithControl, mods | MOD_CONTROL,
                                       *vk);
                }
            }
            {
                std::lock_guard lock(request->mutex);
                request->answer = answer;
                request->done = true;
            }
            request->cv.notify_all();
        }
    }
    for (int id : registered) {
        UnregisterHotKey(nullptr, id);
        UnregisterHotKey(nullptr, id | kWithControl);
    }
}

HotkeyGrab Hotkeys::call(int id, const HotkeyChord* chord) {
    if (id <= 0 || id >= kWithControl)
        return HotkeyGrab::UnknownKey;
    Request request;
    request.id = id;
    request.chord = chord;
    if (!PostThreadMessageW(threadId_, kCall, 0, reinterpret_cast<LPARAM>(&request)))
        return HotkeyGrab::NotPossible;
    std::unique_lock lock(request.mutex);
    request.cv.wait(lock, [&] { return request.done; });
    return request.answer;
}

HotkeyGrab Hotkeys::grab(int id, const HotkeyChord& chord) {
    return call(id, &chord);
}

void Hotkeys::release(int id) {
    call(id, nullptr);
}

void Hotkeys::setHandler(std::function<void(int)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

} // namespace lumicue::platform::win32
