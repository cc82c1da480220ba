#include "platform/win32/win32_api.h"

#include "platform/win32/key_hook.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace lumicue::platform::win32 {
namespace {

// A hook procedure has no context of its own; one hook per process.
std::atomic<KeyHook*> installed{nullptr};
// True: the key is swallowed, no window sees it.
std::function<bool(const KBDLLHOOKSTRUCT&, bool)> onKey;

LRESULT CALLBACK keyboardProc(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && onKey) {
        const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
        if (onKey(*reinterpret_cast<const KBDLLHOOKSTRUCT*>(data), release))
            return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

} // namespace

KeyHook::KeyHook(std::function<std::int64_t()> clock) : clock_(std::move(clock)) {
    KeyHook* none = nullptr;
    if (!installed.compare_exchange_strong(none, this))
        return;
    onKey = [this](const KBDLLHOOKSTRUCT& key, bool release) {
        // Keys programs inject (ours, a remote desktop's) are never kept.
        if (!(key.flags & LLKHF_INJECTED) &&
            kept_.take({key.vkCode, key.scanCode, (key.flags & LLKHF_EXTENDED) != 0, release},
                       clock_()))
            return true;
        std::vector<unsigned> letGo;
        ledger_.takeEvent(key.vkCode, release, key.dwExtraInfo == kOwnKeyMark, clock_(), letGo);
        for (const unsigned vk : letGo)
            keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, kOwnKeyMark);
        return false;
    };
    std::mutex mutex;
    std::condition_variable ready;
    bool started = false;
    thread_ = std::thread([&] {
        // The hook is called on the thread that set it, from its message loop.
        const HHOOK hook =
            SetWindowsHookExW(WH_KEYBOARD_LL, keyboardProc, GetModuleHandleW(nullptr), 0);
        {
            std::lock_guard lock(mutex);
            working_ = hook != nullptr;
            threadId_ = GetCurrentThreadId();
            started = true;
        }
        ready.notify_all();
        if (!hook)
            return;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        }
        UnhookWindowsHookEx(hook);
    });
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return started; });
}

bool KeyHook::hold() {
    if (!working_ || kept_.keeping())
        return false;
    kept_.begin(clock_());
    return true;
}

std::vector<KeptKey> KeyHook::endHold() {
    std::vector<KeptKey> rest = kept_.end();
    if (const auto last = kept_.lastKept())
        ledger_.noteUserKey(*last);
    return rest;
}

KeyHook::~KeyHook() {
    if (thread_.joinable()) {
        if (working_)
            PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    KeyHook* self = this;
    if (installed.compare_exchange_strong(self, nullptr))
        onKey = nullptr;
}

} // namespace lumicue::platform::win32
