#include "platform/win32/win32_api.h"

#include "platform/desktop_hotkeys.h"
#include "platform/hotkey_keys.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace lumicue::platform {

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

struct Request {
    int id = 0;
    const HotkeyChord* chord = nullptr; // null: release
    HotkeyGrab answer = HotkeyGrab::NotPossible;
    bool done = false;
    std::mutex mutex;
    std::condition_variable cv;
};

} // namespace

// RegisterHotKey on a thread of its own, whose message loop receives WM_HOTKEY.
struct DesktopHotkeys::State {
    std::mutex mutex;
    std::function<void(int)> handler;
    DWORD threadId = 0;
    std::thread thread;

    void run();
    // Runs on the hotkeys' thread, which owns every registration.
    HotkeyGrab call(int id, const HotkeyChord* chord);
};

DesktopHotkeys::DesktopHotkeys() : state_(std::make_unique<State>()) {
    State& s = *state_;
    std::mutex mutex;
    std::condition_variable ready;
    bool started = false;
    s.thread = std::thread([&] {
        MSG msg;
        // Makes the thread's message queue before anyone posts to it.
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        {
            std::lock_guard lock(mutex);
            s.threadId = GetCurrentThreadId();
            started = true;
        }
        ready.notify_all();
        s.run();
    });
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return started; });
}

DesktopHotkeys::~DesktopHotkeys() {
    State& s = *state_;
    if (s.thread.joinable()) {
        PostThreadMessageW(s.threadId, WM_QUIT, 0, 0);
        s.thread.join();
    }
}

void DesktopHotkeys::State::run() {
    std::set<int> registered;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_HOTKEY) {
            const int id = static_cast<int>(msg.wParam) & ~kWithControl;
            std::function<void(int)> call;
            {
                std::lock_guard lock(mutex);
                call = handler;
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

HotkeyGrab DesktopHotkeys::State::call(int id, const HotkeyChord* chord) {
    if (id <= 0 || id >= kWithControl)
        return HotkeyGrab::UnknownKey;
    Request request;
    request.id = id;
    request.chord = chord;
    if (!PostThreadMessageW(threadId, kCall, 0, reinterpret_cast<LPARAM>(&request)))
        return HotkeyGrab::NotPossible;
    std::unique_lock lock(request.mutex);
    request.cv.wait(lock, [&] { return request.done; });
    return request.answer;
}

HotkeyGrab DesktopHotkeys::grab(int id, const HotkeyChord& chord) {
    return state_->call(id, &chord);
}

void DesktopHotkeys::release(int id) {
    state_->call(id, nullptr);
}

void DesktopHotkeys::setHandler(std::function<void(int)> handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

} // namespace lumicue::platform
