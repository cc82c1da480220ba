// The performer's keys held during a send, under Wine: the suite types on Wine's X11 keyboard
// (xdotool), which Wine hands to its windows as keys of the keyboard, not injected ones. Letters
// typed before the hold reach the EDIT; letters typed while the backend holds the keys do not,
// and reach it, in order, once they are handed back.
// Prints READY1 (type "ab" now) and READY2 (type "cd" now); exits 0 when all held, else 1.

#include "platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

void pumpUntil(int ms, const std::function<bool()>& done) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    MSG msg;
    while (GetTickCount64() < end && !(done && done())) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

std::string textOf(HWND edit) {
    char buffer[256] = {};
    GetWindowTextA(edit, buffer, sizeof buffer - 1);
    return buffer;
}

int failed(const char* what, HWND edit) {
    std::printf("FAILED: %s (the EDIT holds \"%s\")\n", what, textOf(edit).c_str());
    return 1;
}

} // namespace

int main() {
    auto plat = lumicue::platform::createNativePlatform();
    HWND window = CreateWindowExW(0, L"STATIC", L"key hold probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  20, 20, 400, 160, nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 28,
                                window, nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    SetFocus(edit);
    pumpUntil(500, nullptr);

    std::printf("READY1\n");
    std::fflush(stdout);
    pumpUntil(10'000, [&] { return textOf(edit) == "ab"; });
    if (textOf(edit) != "ab")
        return failed("the keyboard's letters did not reach the EDIT", edit);

    const std::int64_t heldFrom = plat->monotonicMs();
    if (!plat->holdUserKeys())
        return failed("the keys could not be held", edit);
    std::printf("READY2\n");
    std::fflush(stdout);
    pumpUntil(3000, nullptr);
    if (textOf(edit) != "ab") {
        plat->handBackUserKeys(false);
        return failed("a held letter reached the EDIT", edit);
    }
    const std::size_t made = plat->handBackUserKeys(true);
    pumpUntil(3000, [&] { return textOf(edit) == "abcd"; });
    if (textOf(edit) != "abcd")
        return failed("the held letters did not come back in order", edit);
    // They were typed while held: the next send waits for the hands all the same.
    const auto last = plat->lastUserKeyMs();
    if (!last || *last < heldFrom)
        return failed("the held letters do not count as typed", edit);
    std::printf("held and handed back %zu key events\n", made);
    return 0;
}
