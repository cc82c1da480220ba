// Drives the packaged program from outside, as a user would: waits for its main window, checks
// the Japanese captions in a grab of the screen, prints the window's place, and closes it with
// WM_CLOSE (the close button's message).
//
// Usage: window_tool <title prefix> <timeout ms> [screenshot.bmp] [caption places file]
//        window_tool <title prefix> <timeout ms> --keep   (waits for the window, leaves it open)
//        window_tool <title prefix> <timeout ms> --click X Y   (a left click at X Y of the frame)
//        window_tool <title prefix> <timeout ms> --enter       (the Enter key, window in front)
//        window_tool --target <title> <lines file> <timeout ms>
//            a comment box: a window with one edit field, where Enter posts the line and empties
//            the field; the lines posted so far are in the file (UTF-8, one a line). Runs until
//            the timeout.
// Prints "place LEFT TOP RIGHT BOTTOM" and "caption I cells=N distinct=D"; exit 0 when the
// window was found, the captions passed and the window closed; 1 otherwise.
#include "platform/win32/win32_api.h"

#include <shellapi.h>

#include "glyph_cells.h"
#include "win32_target.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Search {
    std::wstring prefix;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND hwnd, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t title[512] = {};
    GetWindowTextW(hwnd, title, 512);
    if (IsWindowVisible(hwnd) && std::wstring(title).rfind(search->prefix, 0) == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND waitForWindow(const std::wstring& prefix, DWORD limitMs) {
    const ULONGLONG until = GetTickCount64() + limitMs;
    for (;;) {
        Search search{prefix};
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount64() > until)
            return search.found;
        Sleep(100);
    }
}

// The window's screen pixels as gray values, and a 24-bit BMP of them when asked.
std::vector<std::uint8_t> grab(const RECT& r, const std::wstring& bmpPath) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Only the part on the screen: under Wine a copy that reaches past the screen's edge (a
    // window at -4 with its invisible border) copies nothing at all.
    const RECT desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT visible{};
    if (IntersectRect(&visible, &r, &desktop))
        BitBlt(memory, visible.left - r.left, visible.top - r.top, visible.right - visible.left,
               visible.bottom - visible.top, screen, visible.left, visible.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(w) * h * 4);
    GetDIBits(memory, bitmap, 0, h, bgra.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    std::vector<std::uint8_t> gray(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < gray.size(); ++i)
        gray[i] =
            std::uint8_t((bgra[i * 4] * 29 + bgra[i * 4 + 1] * 150 + bgra[i * 4 + 2] * 77) >> 8);

    if (!bmpPath.empty()) {
        const int stride = (w * 3 + 3) & ~3;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        file.bfSize = file.bfOffBits + DWORD(stride * h);
        BITMAPINFOHEADER header = info.bmiHeader;
        header.biBitCount = 24;
        header.biSizeImage = DWORD(stride * h);
        if (FILE* f = _wfopen(bmpPath.c_str(), L"wb")) {
            std::fwrite(&file, sizeof file, 1, f);
            std::fwrite(&header, sizeof header, 1, f);
            std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        row[x * 3 + c] = bgra[(static_cast<std::size_t>(y) * w + x) * 4 + c];
                std::fwrite(row.data(), 1, row.size(), f);
            }
            std::fclose(f);
        }
    }
    return gray;
}

// Each line of the places file: x y width height glyphs, relative to the window's frame.
bool captionsDrawn(const std::vector<std::uint8_t>& gray, int width, const std::wstring& places) {
    FILE* f = _wfopen(places.c_str(), L"r");
    if (!f) {
        std::printf("no caption places file\n");
        return false;
    }
    bool ok = true;
    int x, y, w, h, glyphs, index = 0;
    while (std::fscanf(f, "%d %d %d %d %d", &x, &y, &w, &h, &glyphs) == 5) {
        std::vector<std::uint8_t> part(static_cast<std::size_t>(w) * h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                part[static_cast<std::size_t>(row) * w + col] =
                    gray[static_cast<std::size_t>(y + row) * width + x + col];
        const auto cells = lumicue::win32test::glyphCells(part.data(), w, h);
        const bool good = cells.count >= glyphs - 1 &&
                          cells.distinct >= std::min(glyphs, cells.count) - 1 &&
                          cells.distinct >= 2;
        std::printf("caption %d cells=%d distinct=%d %s\n", index++, cells.count, cells.distinct,
                    good ? "ok" : "NOT DRAWN");
        ok = ok && good;
    }
    std::fclose(f);
    return ok && index > 0;
}

void sendInputs(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(300);
}

void click(HWND window, int x, int y) {
    SetForegroundWindow(window);
    Sleep(300);
    RECT r;
    GetWindowRect(window, &r);
    SetCursorPos(r.left + x, r.top + y);
    Sleep(100);
    INPUT down{}, up{};
    down.type = up.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    sendInputs({down, up});
}

void pressEnter(HWND window) {
    SetForegroundWindow(window);
    Sleep(300);
    INPUT down{}, up{};
    down.type = up.type = INPUT_KEYBOARD;
    down.ki.wVk = up.ki.wVk = VK_RETURN;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    sendInputs({down, up});
}

int runTarget(const std::wstring& title, const std::wstring& linesPath, DWORD limitMs) {
    const std::u16string title16(title.begin(), title.end());
    lumicue::win32test::TargetApp target(title16, true, {40, 40, 440, 240}, /*commentBox=*/true);
    std::size_t written = 0;
    const ULONGLONG until = GetTickCount64() + limitMs;
    while (GetTickCount64() < until && IsWindow(target.frame())) {
        const auto lines = target.posted();
        if (lines.size() != written) {
            FILE* f = _wfopen(linesPath.c_str(), L"wb");
            if (!f)
                return 1;
            for (const std::u16string& line : lines) {
                const std::wstring wideLine(line.begin(), line.end());
                const int bytes = WideCharToMultiByte(CP_UTF8, 0, wideLine.c_str(), -1, nullptr, 0,
                                                      nullptr, nullptr);
                std::string utf8(static_cast<std::size_t>(bytes), '\0');
                WideCharToMultiByte(CP_UTF8, 0, wideLine.c_str(), -1, utf8.data(), bytes, nullptr,
                                    nullptr);
                std::fprintf(f, "%s\n", utf8.c_str());
            }
            std::fclose(f);
            written = lines.size();
        }
        Sleep(100);
    }
    return 0;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 5 && std::wcscmp(argv[1], L"--target") == 0)
        return runTarget(argv[2], argv[3], DWORD(_wtoi(argv[4])));
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: window_tool <title prefix> <timeout ms> [shot.bmp] [places]\n");
        return 2;
    }
    const HWND window = waitForWindow(argv[1], DWORD(_wtoi(argv[2])));
    if (!window) {
        std::printf("no window\n");
        return 1;
    }
    if (argc >= 4 && std::wcscmp(argv[3], L"--keep") == 0)
        return 0;
    if (argc == 6 && std::wcscmp(argv[3], L"--click") == 0) {
        click(window, _wtoi(argv[4]), _wtoi(argv[5]));
        return 0;
    }
    if (argc == 4 && std::wcscmp(argv[3], L"--enter") == 0) {
        pressEnter(window);
        return 0;
    }
    SetForegroundWindow(window);
    Sleep(1500); // its first paints and the font loading
    RECT r;
    GetWindowRect(window, &r);
    std::printf("place %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    bool ok = true;
    if (argc >= 4) {
        const auto gray = grab(r, argv[3]);
        if (argc >= 5)
            ok = captionsDrawn(gray, r.right - r.left, argv[4]);
    }
    std::fflush(stdout);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const ULONGLONG until = GetTickCount64() + 15000;
    while (IsWindow(window) && GetTickCount64() < until)
        Sleep(100);
    if (IsWindow(window)) {
        std::printf("window did not close\n");
        return 1;
    }
    return ok ? 0 : 1;
}
