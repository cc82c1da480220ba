#include "platform/win32/win32_api.h"

#include "platform/win32/win32_platform.h"

#include "platform/desktop_hotkeys.h"
#include "platform/win32/clipboard_owner.h"
#include "platform/win32/key_hook.h"
#include "platform/win32/msaa_focus.h"

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace lumicue::platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

const wchar_t* wide(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

std::u16string fromWide(const wchar_t* s, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(s), length);
}

HWND toHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

BOOL CALLBACK collectWindow(HWND hwnd, LPARAM parameter) {
    auto* windows = reinterpret_cast<std::vector<TopLevelWindow>*>(parameter);
    const int length = GetWindowTextLengthW(hwnd);
    if (length > 0) {
        std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
        // The title may have shrunk since its length was asked: keep what was copied.
        const int copied = GetWindowTextW(hwnd, buffer.data(), length + 1);
        if (copied > 0)
            windows->push_back({reinterpret_cast<WindowHandle>(hwnd),
                                fromWide(buffer.data(), static_cast<std::size_t>(copied))});
    }
    return TRUE;
}

class Win32Platform : public Platform {
public:
    std::vector<TopLevelWindow> enumerateWindows() override {
        std::vector<TopLevelWindow> windows;
        EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    bool windowExists(WindowHandle window) override {
        WINDOWINFO info;
        std::memset(&info, 0, sizeof info);
        info.cbSize = 60;
        static_assert(sizeof(WINDOWINFO) == 60);
        return GetWindowInfo(toHwnd(window), &info) != 0;
    }

    void raiseWindow(WindowHandle window) override {
        SetWindowPos(toHwnd(window), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }

    WindowHandle foregroundWindow() override {
        return reinterpret_cast<WindowHandle>(GetForegroundWindow());
    }

    void setForegroundWindowEx(WindowHandle window) override {
        // Windows hands the foreground only to a thread that shares input with the current
        // foreground thread; results are ignored, a refused switch goes unnoticed.
        const HWND foreground = GetForegroundWindow();
        const DWORD foregroundThread = GetWindowThreadProcessId(foreground, nullptr);
        const DWORD ownThread = GetCurrentThreadId();
        AttachThreadInput(ownThread, foregroundThread, TRUE);
        SetForegroundWindow(toHwnd(window));
        AttachThreadInput(ownThread, foregroundThread, FALSE);
    }

    WindowIdentity windowIdentity(WindowHandle window) override {
        if (!IsWindow(toHwnd(window)))
            return {};
        WindowIdentity identity;
        DWORD pid = 0;
        GetWindowThreadProcessId(toHwnd(window), &pid);
        identity.processId = pid;
        wchar_t name[256];
        const int length = GetClassNameW(toHwnd(window), name, 256);
        if (length > 0)
            identity.windowClass = fromWide(name, static_cast<std::size_t>(length));
        return identity;
    }

    WindowDescription describeWindow(WindowHandle window) override {
        RECT rect;
        if (!IsWindow(toHwnd(window)) || !GetWindowRect(toHwnd(window), &rect))
            return {};
        return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, -1};
    }

    std::vector<WindowHandle> windowsByRecentUse() override {
        // EnumWindows walks the top-level windows in z-order, the one in front first.
        std::vector<WindowHandle> order;
        EnumWindows(
            [](HWND hwnd, LPARAM parameter) -> BOOL {
                reinterpret_cast<std::vector<WindowHandle>*>(parameter)->push_back(
                    reinterpret_cast<WindowHandle>(hwnd));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&order));
        return order;
    }

    void stepAside(WindowHandle window) override {
        const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
        SetWindowPos(toHwnd(window), HWND_NOTOPMOST, 0, 0, 0, 0, keep);
        SetWindowPos(toHwnd(window), HWND_BOTTOM, 0, 0, 0, 0, keep);
    }

    void comeBack(WindowHandle window) override {
        SetWindowPos(toHwnd(window), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }

    bool keyboardFreeFor(WindowHandle window) override {
        const HWND target = toHwnd(window);
        const HWND foreground = GetForegroundWindow();
        if (!target || foreground != target)
            return false;
        // A menu, a drag or a mouse capture of the foreground thread would take the keys.
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        // Without an answer there is nothing against it beyond the foreground check.
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info))
            return true;
        const DWORD busy = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE | GUI_INMOVESIZE;
        if (info.flags & busy)
            return false;
        const auto inTarget = [target](HWND w) {
            return w == target || IsChild(target, w) || GetAncestor(w, GA_ROOT) == target;
        };
        if (info.hwndCapture && !inTarget(info.hwndCapture))
            return false;
        return !info.hwndFocus || inTarget(info.hwndFocus);
    }

    std::optional<std::u16string> setClipboardText(const std::u16string& text) override {
        return clipboard_.setText(text);
    }

    std::optional<std::uint64_t> clipboardReadCount() override { return clipboard_.readCount(); }

    bool clipboardTaken() override { return clipboard_.taken(); }

    void keyEvent(std::uint8_t virtualKey, bool release) override {
        ownKeysDown_.set(virtualKey, !release);
        if (keys_.working() && !keys_.ledger().beforeOwnKey(virtualKey, release, monotonicMs()))
            return;
        keybd_event(virtualKey, 0, release ? KEYEVENTF_KEYUP : 0, win32::kOwnKeyMark);
    }

    bool holdUserKeys() override {
        // LUMICUE_HOLD_KEYS=0 lets every key through as before.
        const char* off = std::getenv("LUMICUE_HOLD_KEYS");
        return !(off && std::strcmp(off, "0") == 0) && keys_.hold();
    }

    std::size_t handBackUserKeys(bool replay) override {
        if (!keys_.working())
            return 0;
        if (!replay) {
            keys_.endHold();
            return 0;
        }
        std::bitset<256> down;
        std::size_t made = 0;
        const auto make = [&](const std::vector<KeptKey>& keys) {
            std::vector<INPUT> inputs;
            for (const KeptKey& key : keys) {
                if (key.code >= down.size() || down.test(key.code) != key.release)
                    continue;
                down.set(key.code, !key.release);
                INPUT input{};
                input.type = INPUT_KEYBOARD;
                input.ki.wVk = static_cast<WORD>(key.code);
                input.ki.wScan = static_cast<WORD>(key.scan);
                input.ki.dwFlags = (key.release ? KEYEVENTF_KEYUP : 0) |
                                   (key.extended ? KEYEVENTF_EXTENDEDKEY : 0);
                input.ki.dwExtraInfo = win32::kOwnKeyMark;
                inputs.push_back(input);
            }
            if (!inputs.empty())
                made += SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        };
        // Made while the hook still keeps, so a key typed meanwhile cannot overtake them.
        make(keys_.takeHeld());
        make(keys_.endHold());
        // A key still down is let go after its press.
        std::vector<KeptKey> up;
        for (unsigned code = 0; code < down.size(); ++code)
            if (down.test(code))
                up.push_back({code, 0, false, true});
        make(up);
        return made;
    }

    std::optional<std::int64_t> lastUserKeyMs() override {
        return keys_.working() ? keys_.ledger().lastUserKey() : std::nullopt;
    }

    bool userKeyHeld() override {
        if (keys_.working() && keys_.ledger().userKeyHeld())
            return true;
        // A key held since before the hook was set sends no event.
        for (int key = 0x08; key <= 0xFE; ++key) {
            if (!(GetAsyncKeyState(key) & 0x8000))
                continue;
            // Our own Ctrl shows as the left or right one too.
            const int generic = key == VK_LCONTROL || key == VK_RCONTROL ? VK_CONTROL
                                : key == VK_LSHIFT || key == VK_RSHIFT   ? VK_SHIFT
                                : key == VK_LMENU || key == VK_RMENU     ? VK_MENU
                                                                         : key;
            if (!ownKeysDown_.test(static_cast<std::size_t>(key)) &&
                !ownKeysDown_.test(static_cast<std::size_t>(generic)))
                return true;
        }
        return false;
    }

    void sleep(int milliseconds) override {
        Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
    }

    // The performance counter, not GetTickCount64: that one moves in 10-16 ms steps, too
    // coarse for the clock's 100 ms ticks and the send stamps.
    std::int64_t monotonicMs() override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // Whole seconds and the remainder apart, so the product cannot overflow.
        const std::int64_t seconds = now.QuadPart / counterFrequency_;
        const std::int64_t rest = now.QuadPart % counterFrequency_;
        return seconds * 1000 + rest * 1000 / counterFrequency_;
    }

    std::u16string userName() override { return currentUserName(); }

    std::u16string programPath() override {
        std::vector<wchar_t> buffer(MAX_PATH);
        for (;;) {
            const DWORD length =
                GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0)
                return {};
            if (length < buffer.size())
                return fromWide(buffer.data(), length);
            buffer.resize(buffer.size() * 2); // truncated: long path
        }
    }

    VersionInfo versionInfo() override { return win32::readVersionInfo(programPath()); }

    FocusedElement focusedElement(WindowHandle window) override {
        return win32::msaaFocusedElement(window);
    }
    std::optional<std::u16string> fieldText(WindowHandle window) override {
        return win32::msaaFieldText(window);
    }
    bool focusField(WindowHandle window) override { return win32::msaaFocusField(window); }

    HotkeyGrab grabHotkey(int id, const HotkeyChord& chord) override {
        return hotkeys_.grab(id, chord);
    }
    void releaseHotkey(int id) override { hotkeys_.release(id); }
    void setHotkeyHandler(std::function<void(int)> handler) override {
        hotkeys_.setHandler(std::move(handler));
    }

private:
    HotkeysOnFirstUse hotkeys_;

    // Virtual keys our own events hold down now.
    std::bitset<256> ownKeysDown_;
    win32::ClipboardOwner clipboard_;
    // Fixed at boot; never 0 on XP and later.
    std::int64_t counterFrequency_ = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<std::int64_t>(frequency.QuadPart);
    }();
    // After the counter's frequency: the hook's thread reads the clock.
    win32::KeyHook keys_{[this] { return monotonicMs(); }};
};

} // namespace

namespace win32 {

std::u16string systemErrorText(unsigned long code) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::u16string text;
    if (length > 0 && message)
        text = fromWide(message, length);
    if (message)
        LocalFree(message);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
        text.pop_back();
    return text;
}

VersionInfo readVersionInfo(const std::u16string& path) {
    VersionInfo info;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide(path), &ignored);
    if (size == 0)
        return info;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(wide(path), 0, size, block.data()))
        return info;
    auto query = [&block](const wchar_t* key) -> std::u16string {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), key, &value, &length) || !value || length == 0)
            return {};
        const auto* chars = static_cast<const wchar_t*>(value);
        return fromWide(chars, wcsnlen(chars, length));
    };
    info.productName = query(L"\\StringFileInfo\\041103A4\\ProductName");
    info.fileVersion = query(L"\\StringFileInfo\\041103A4\\FileVersion");
    info.legalCopyright = query(L"\\StringFileInfo\\041103A4\\LegalCopyright");
    return info;
}

} // namespace win32

std::u16string currentUserName() {
    wchar_t buffer[256];
    DWORD size = 256;
    if (!GetUserNameW(buffer, &size))
        return {};
    return fromWide(buffer, std::wcslen(buffer));
}

std::unique_ptr<Platform> createNativePlatform() {
    return std::make_unique<Win32Platform>();
}

} // namespace lumicue::platform
