/*
 * Keeps a hidden message-only window on its own thread that owns the clipboard through delayed
 * rendering. setText hands the text to that thread synchronously, and the thread empties the
 * clipboard and promises CF_UNICODETEXT without data. Each WM_RENDERFORMAT then renders the text
 * and counts one read. readCount and taken inspect that count and ownership under the mutex. The
 * constructor waits until the window exists, and the destructor closes it and joins the thread.
 */
#include "platform/win32/win32_api.h"

#include "platform/win32/clipboard_owner.h"

#include "platform/win32/win32_platform.h"

#include <cstring>
#include <future>
#include <mutex>
#include <thread>

namespace lumicue::platform::win32 {

namespace {

constexpr UINT kSetTextMessage = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"LumicueClipboardOwner";

// Lives on the caller's stack; SendMessageW blocks until the owner thread has handled it, so the
// pointer stays valid.
struct SetTextRequest {
    const std::u16string* text;
    std::optional<std::u16string> error;
};

std::u16string asText(DWORD code) {
    const std::string digits = std::to_string(code);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string failure(const std::u16string& what, DWORD code) {
    const std::u16string reason = systemErrorText(code);
    // Falls back to "error N" when the system has no text for the code.
    return what + u": " + (reason.empty() ? u"error " + asText(code) : reason);
}

HGLOBAL renderText(const std::u16string& text) {
    // For three characters this is (3 + 1) * 2 = 8 bytes, counting the terminating NUL.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return nullptr;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, text.c_str(), bytes); // the text and its terminating NUL
    GlobalUnlock(memory);
    // Returned unlocked; the caller frees it unless SetClipboardData accepts it.
    return memory;
}

} // namespace

// window and createError are written by the owner thread before the promise is set; text, reads,
// ours and countable are guarded by mutex.
struct ClipboardOwner::State {
    HWND window = nullptr;
    // Why the window could not be made; written before the constructor goes on.
    DWORD createError = 0;
    std::thread thread;

    std::mutex mutex;
    std::u16string text;
    std::uint64_t reads = 0;
    bool ours = false;
    // Decided at the first question after a set: were reads still to be seen then?
    std::optional<bool> countable;

    // On the owner thread.
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case kSetTextMessage:
            // lParam is the request of the setText caller, which is still blocked in SendMessageW.
            setText(*reinterpret_cast<SetTextRequest*>(lParam));
            return 0;
        case WM_RENDERFORMAT:
            // Inside this message the clipboard is already open for the reader.
            if (wParam == CF_UNICODETEXT)
                render();
            return 0;
        case WM_RENDERALLFORMATS:
            // We are going away: leave the text for whoever pastes next.
            if (OpenClipboard(window)) {
                if (GetClipboardOwner() == window)
                    render();
                CloseClipboard();
            }
            return 0;
        case WM_DESTROYCLIPBOARD: {
            std::lock_guard lock(mutex);
            ours = false;
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    void setText(SetTextRequest& request) {
        if (!OpenClipboard(window)) {
            request.error = failure(u"クリップボードを開けません", GetLastError());
            return;
        }
        if (!EmptyClipboard()) {
            request.error = failure(u"クリップボードを空にできません", GetLastError());
        } else {
            {
                std::lock_guard lock(mutex);
                text = *request.text;
                reads = 0;
                ours = true;
                // The next readCount decides afresh whether this text's reads can be counted.
                countable.reset();
            }
            // A delayed-render SetClipboardData returns null even on success, so only a nonzero
            // last error marks a failure.
            SetLastError(0);
            // No data: a promise the system redeems with WM_RENDERFORMAT at the first read.
            if (!SetClipboardData(CF_UNICODETEXT, nullptr) && GetLastError() != 0) {
                request.error = failure(u"クリップボードに書き込めません", GetLastError());
                std::lock_guard lock(mutex);
                ours = false;
            }
        }
        CloseClipboard();
    }

    void render() {
        std::lock_guard lock(mutex);
        if (HGLOBAL memory = renderText(text)) {
            // Counts a read only once the clipboard has taken the memory; otherwise it is freed
            // here.
            if (SetClipboardData(CF_UNICODETEXT, memory))
                ++reads;
            else
                GlobalFree(memory);
        }
    }

    void run(std::promise<HWND>& ready) {
        // Static, so the class is registered once per process; if that fails the atom stays 0 and
        // every later instance fails too.
        static const ATOM windowClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &State::windowProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = kWindowClass;
            return RegisterClassW(&wc);
        }();
        // HWND_MESSAGE makes a message-only window; this is passed on for windowProc to pick up.
        HWND created = windowClass
                           ? CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, GetModuleHandleW(nullptr), this)
                           : nullptr;
        if (!created)
            createError = GetLastError();
        // Releases the constructor's wait; ready lives on its stack and must not be touched after
        // this.
        ready.set_value(created);
        if (!created)
            return;
        MSG msg;
        // Ends on WM_QUIT, posted from WM_DESTROY, or when GetMessageW fails.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // Stores the State pointer at WM_NCCREATE; messages arriving before it go to
        // DefWindowProcW.
        if (message == WM_NCCREATE) {
            auto* self =
                static_cast<State*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            self->window = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        return self ? self->handle(message, wParam, lParam)
                    : DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

ClipboardOwner::ClipboardOwner() : state_(std::make_unique<State>()) {
    std::promise<HWND> ready;
    std::future<HWND> window = ready.get_future();
    // Capturing ready by reference holds only because the constructor waits below.
    state_->thread = std::thread([this, &ready] { state_->run(ready); });
    window.wait();
}

ClipboardOwner::~ClipboardOwner() {
    // DefWindowProcW turns WM_CLOSE into WM_DESTROY and the quit message; without a window the
    // thread has already returned.
    if (state_->window)
        PostMessageW(state_->window, WM_CLOSE, 0, 0);
    state_->thread.join();
}

std::optional<std::u16string> ClipboardOwner::setText(const std::u16string& text) {
    if (!state_->window)
        return failure(u"クリップボードを開けません", state_->createError);
    SetTextRequest request{&text, std::nullopt};
    SendMessageW(state_->window, kSetTextMessage, 0, reinterpret_cast<LPARAM>(&request));
    return request.error;
}

std::optional<std::uint64_t> ClipboardOwner::readCount() {
    std::lock_guard lock(state_->mutex);
    // Set, then ask: reads is 0, so counting starts and later calls show 1, 2 and so on. If a read
    // came before the first question, this returns nullopt until the next set.
    if (!state_->countable)
        state_->countable = state_->reads == 0;
    if (!*state_->countable)
        return std::nullopt;
    return state_->reads;
}

bool ClipboardOwner::taken() {
    std::lock_guard lock(state_->mutex);
    // Taken once anyone has pasted it or another owner has replaced it.
    return state_->reads > 0 || !state_->ours;
}

} // namespace lumicue::platform::win32
