/*
 * Runs a test target window on a thread of its own with its own message loop. The constructor
 * starts the thread, which registers the frame class, creates the frame and a child EDIT,
 * optionally subclasses the EDIT into a one-line comment box, and then sets an event that the
 * constructor waits on for up to 10 seconds. Tests read the edit's text across threads with
 * WM_GETTEXT. In comment-box mode, Enter appends the line to a mutex-guarded list. WM_CLOSE leads
 * to WM_DESTROY, which posts quit and ends the thread's loop.
 */
#pragma once
// A real target for the Windows tests: another program's window (its own thread and input
// queue) holding a multi-line EDIT, with its text read back.
#include "platform/win32/win32_api.h"

#include "platform/platform.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace lumicue::win32test {

using lumicue::platform::WindowHandle;

// The cast relies on char16_t and wchar_t both being 16-bit units on Windows.
inline const wchar_t* wide(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}
inline WindowHandle handleOf(HWND h) {
    return reinterpret_cast<WindowHandle>(h);
}

inline std::u16string textOf(HWND window) {
    const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    // One extra unit leaves room for the terminator that WM_GETTEXT writes; for "abc" the length
    // is 3, the buffer is 4 and the reply is 3.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int got = static_cast<int>(
        SendMessageW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
    // The reply counts copied characters without the terminator, so this drops the null and any
    // unused space.
    text.resize(static_cast<std::size_t>(got));
    return text;
}

// Drains only the calling thread's queue and returns as soon as it is empty, without blocking.
inline void pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Another program's window on its own thread (its own input queue), as a real target is. As a
// comment box it holds one line that Enter posts and clears, as a streaming page's box does.
class TargetApp {
public:
    TargetApp(std::u16string title, bool visible = true, RECT place = {40, 40, 440, 240},
              bool commentBox = false)
        : title_(std::move(title)), visible_(visible), place_(place), commentBox_(commentBox) {
        // A manual-reset event, initially unset; threadMain sets it only after both windows exist.
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &TargetApp::threadMain, this, 0, nullptr);
        WaitForSingleObject(ready_, 10000);
    }
    ~TargetApp() {
        // Posting returns at once; the wait below is what lets the loop see the quit message and
        // the thread end.
        if (frame_ && IsWindow(frame_))
            PostMessageW(frame_, WM_CLOSE, 0, 0);
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    TargetApp(const TargetApp&) = delete;
    TargetApp& operator=(const TargetApp&) = delete;

    HWND frame() const { return frame_; }
    // What Enter posted from the comment box, in order.
    std::vector<std::u16string> posted() const {
        std::lock_guard lock(postedMutex_);
        return posted_;
    }
    WindowHandle handle() const { return handleOf(frame_); }
    std::u16string editText() const { return textOf(edit_); }
    // Waits (bounded) until the target has handled its input and shows the expected text.
    std::u16string waitForEditText(const std::u16string& expected, DWORD limitMs = 5000) const {
        const ULONGLONG until = GetTickCount64() + limitMs;
        std::u16string now = editText();
        while (now != expected && GetTickCount64() < until) {
            Sleep(20);
            now = editText();
        }
        return now;
    }
    void destroy() {
        // SendMessageW blocks until the target thread has handled the close, which destroys the
        // frame and posts quit.
        SendMessageW(frame_, WM_CLOSE, 0, 0);
        WaitForSingleObject(thread_, 10000);
    }

private:
    static LRESULT CALLBACK boxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TargetApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Enter records the field's text under the lock, empties the field and is swallowed before
        // the EDIT sees it.
        if (message == WM_KEYDOWN && wParam == VK_RETURN) {
            {
                std::lock_guard lock(self->postedMutex_);
                self->posted_.push_back(textOf(hwnd));
            }
            SetWindowTextW(hwnd, L"");
            return 0;
        }
        // Drops the carriage-return character that TranslateMessage makes from Enter, so the EDIT
        // never receives it.
        if (message == WM_CHAR && wParam == L'\r')
            return 0;
        return CallWindowProcW(self->editProc_, hwnd, message, wParam, lParam);
    }

    static LRESULT CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TargetApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        switch (message) {
        case WM_SETFOCUS:
            // self and edit_ are checked because WM_SIZE and WM_SETFOCUS can arrive during
            // CreateWindowExW, before GWLP_USERDATA or edit_ is set.
            if (self && self->edit_)
                SetFocus(self->edit_);
            return 0;
        case WM_SIZE:
            if (self && self->edit_)
                MoveWindow(self->edit_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_DESTROY:
            // Makes GetMessageW return 0, which ends threadMain's loop.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    static DWORD WINAPI threadMain(void* parameter) {
        auto* self = static_cast<TargetApp*>(parameter);
        static const wchar_t* className = L"LumicueTestTarget";
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = className;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&wc); // fails harmlessly once registered
        const RECT& r = self->place_;
        self->frame_ = CreateWindowExW(0, className, wide(self->title_), WS_OVERLAPPEDWINDOW,
                                       r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                                       nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(self->frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        RECT client;
        GetClientRect(self->frame_, &client);
        // The comment box is a single line that scrolls sideways; otherwise ES_WANTRETURN makes
        // Enter insert a newline in the multi-line edit.
        const DWORD style = self->commentBox_ ? WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL
                                              : WS_CHILD | WS_VISIBLE | ES_MULTILINE |
                                                    ES_WANTRETURN | ES_AUTOVSCROLL;
        self->edit_ = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, client.right, client.bottom,
                                      self->frame_, nullptr, wc.hInstance, nullptr);
        if (self->commentBox_) {
            // Set before the subclass is installed, so boxProc never reads a null self.
            SetWindowLongPtrW(self->edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            // The returned previous procedure is what boxProc forwards unhandled messages to.
            self->editProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                self->edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TargetApp::boxProc)));
        }
        if (self->visible_) {
            ShowWindow(self->frame_, SW_SHOW);
            UpdateWindow(self->frame_);
        }
        SetEvent(self->ready_);
        MSG msg;
        // A result of 0 (quit) or -1 (error) both end the loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return 0;
    }

    std::u16string title_;
    bool visible_;
    RECT place_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND frame_ = nullptr;
    HWND edit_ = nullptr;
    bool commentBox_ = false;
    WNDPROC editProc_ = nullptr;
    // Mutable so that const posted() can lock; it guards posted_, which the target thread writes
    // and the caller reads.
    mutable std::mutex postedMutex_;
    std::vector<std::u16string> posted_;
};

} // namespace lumicue::win32test
