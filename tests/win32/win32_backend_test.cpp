// The Windows backend against a real window, clipboard and keyboard (run under Wine here).
// Self-contained: the cross build has no GoogleTest. Prints PASS/FAIL/SKIP per case and
// exits non-zero when any case fails.
#include "platform/win32/win32_api.h"

#include <oleacc.h>

#include "lumicue_version.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "platform/win32/win32_platform.h"
#include "support/wine.h"
#include "win32_target.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using lumicue::platform::Platform;
using lumicue::platform::TopLevelWindow;
using lumicue::platform::WindowHandle;
namespace vk = lumicue::platform::vk;
using namespace lumicue::win32test;

namespace {

// ---- minimal harness ------------------------------------------------------------------

struct Skip {
    std::string reason;
};

int g_failures = 0;
std::vector<std::string> g_caseErrors;

std::string printable(const std::u16string& s) {
    std::ostringstream out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out << static_cast<char>(c);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out << buf;
        }
    }
    return out.str();
}
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char buf[8];
        std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        out += buf;
    }
    return out;
}
template <typename T> std::string printable(const T& v);
template <typename T> std::string printable(const std::optional<T>& v);
template <typename A, typename B> std::string printable(const std::pair<A, B>& p) {
    return "(" + printable(p.first) + ", " + printable(p.second) + ")";
}
template <typename T> std::string printable(const std::optional<T>& v) {
    return v ? printable(*v) : std::string("(nothing)");
}
template <typename T> std::string printable(const T& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond))                                                                               \
            g_caseErrors.push_back(std::string(__FILE__ ":") + std::to_string(__LINE__) +          \
                                   ": " #cond);                                                    \
    } while (0)

#define CHECK_EQ(actual, expected)                                                                 \
    do {                                                                                           \
        const auto& a_ = (actual);                                                                 \
        const auto& e_ = (expected);                                                               \
        if (!(a_ == e_))                                                                           \
            g_caseErrors.push_back(std::string(__FILE__ ":") + std::to_string(__LINE__) +          \
                                   ": " #actual " is \"" + printable(a_) + "\", expected \"" +     \
                                   printable(e_) + "\"");                                          \
    } while (0)

void runCase(const char* name, const std::function<void()>& body) {
    g_caseErrors.clear();
    try {
        body();
    } catch (const Skip& skip) {
        std::printf("SKIP %s: %s\n", name, skip.reason.c_str());
        std::fflush(stdout);
        return;
    } catch (const std::exception& e) {
        g_caseErrors.push_back(std::string("exception: ") + e.what());
    }
    if (g_caseErrors.empty()) {
        std::printf("PASS %s\n", name);
    } else {
        ++g_failures;
        std::printf("FAIL %s\n", name);
        for (const auto& e : g_caseErrors)
            std::printf("    %s\n", e.c_str());
    }
    std::fflush(stdout);
}

// ---- helpers --------------------------------------------------------------------------

std::u16string upper(std::u16string s) {
    CharUpperBuffW(reinterpret_cast<wchar_t*>(s.data()), static_cast<DWORD>(s.size()));
    return s;
}

std::optional<std::u16string> readClipboard() {
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::u16string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
            text = std::u16string(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Another program holding the clipboard open until released.
class ClipboardHolder {
public:
    ClipboardHolder() {
        opened_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &ClipboardHolder::threadMain, this, 0, nullptr);
        WaitForSingleObject(opened_, 10000);
    }
    ~ClipboardHolder() {
        release();
        CloseHandle(thread_);
        CloseHandle(opened_);
        CloseHandle(release_);
    }
    bool holding() const { return holding_; }
    void release() {
        SetEvent(release_);
        WaitForSingleObject(thread_, 10000);
    }

private:
    static DWORD WINAPI threadMain(void* parameter) {
        auto* self = static_cast<ClipboardHolder*>(parameter);
        HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        self->holding_ = OpenClipboard(window) != 0;
        SetEvent(self->opened_);
        WaitForSingleObject(self->release_, 30000);
        if (self->holding_)
            CloseClipboard();
        DestroyWindow(window);
        return 0;
    }

    HANDLE opened_ = nullptr;
    HANDLE release_ = nullptr;
    HANDLE thread_ = nullptr;
    bool holding_ = false;
};

// Counts the key events that get through to the real backend.
class KeyCountingPlatform {
public:
    explicit KeyCountingPlatform(Platform& real) : real_(real) {}
    Platform& real() { return real_; }
    void keyEvent(std::uint8_t key, bool release) {
        ++keyEvents;
        real_.keyEvent(key, release);
    }
    int keyEvents = 0;

private:
    Platform& real_;
};

// The manual send with Enter on and TAB off: clipboard, raise, foreground, pump, then the
// chord and Enter with their waits. A clipboard failure ends the send before any key.
std::optional<std::u16string> sendLine(KeyCountingPlatform& p, WindowHandle target,
                                       const std::u16string& text) {
    Platform& os = p.real();
    if (auto error = os.setClipboardText(text))
        return error;
    os.raiseWindow(target);
    os.setForegroundWindowEx(target);
    pumpMessages();
    os.sleep(500);
    p.keyEvent(vk::Control, false);
    os.sleep(100);
    p.keyEvent(vk::V, false);
    os.sleep(100);
    p.keyEvent(vk::V, true);
    os.sleep(100);
    p.keyEvent(vk::Control, true);
    pumpMessages();
    os.sleep(200);
    p.keyEvent(vk::Return, false);
    os.sleep(100);
    p.keyEvent(vk::Return, true);
    return std::nullopt;
}

std::vector<WindowHandle> matching(Platform& os, const std::u16string& filter) {
    std::vector<WindowHandle> found;
    for (const TopLevelWindow& w : os.enumerateWindows())
        if (upper(w.title).find(filter) != std::u16string::npos)
            found.push_back(w.handle);
    return found;
}

bool contains(const std::vector<WindowHandle>& v, WindowHandle h) {
    for (WindowHandle x : v)
        if (x == h)
            return true;
    return false;
}

bool isAbove(HWND upperWindow, HWND lowerWindow) {
    for (HWND w = GetWindow(upperWindow, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == lowerWindow)
            return true;
    return false;
}

std::u16string fromAscii(const char* s) {
    return std::u16string(s, s + std::char_traits<char>::length(s));
}

// ---- cases ----------------------------------------------------------------------------

void enumerationFindsTargetsByUpperCaseFilter(Platform& os) {
    TargetApp visible(u"Lumicue test - showroom ライブ配信");
    TargetApp hidden(u"ShowRoom hidden", /*visible=*/false);
    TargetApp other(u"Unrelated notepad");
    const std::vector<WindowHandle> found = matching(os, u"SHOWROOM");
    CHECK_EQ(found.size(), std::size_t{2});
    CHECK(contains(found, visible.handle()));
    CHECK(contains(found, hidden.handle()));
    CHECK(!contains(found, other.handle()));
    for (const TopLevelWindow& w : os.enumerateWindows()) {
        CHECK(!w.title.empty()); // untitled windows are never offered
        if (w.handle == visible.handle())
            CHECK_EQ(w.title, std::u16string(u"Lumicue test - showroom ライブ配信"));
    }
}

void windowExistsFollowsTheWindowsLife(Platform& os) {
    TargetApp target(u"showroom watchdog");
    CHECK(os.windowExists(target.handle()));
    const WindowHandle gone = target.handle();
    target.destroy();
    CHECK(!os.windowExists(gone));
    CHECK(!os.windowExists(0));
}

void raiseKeepsPlaceAndSize(Platform& os) {
    TargetApp below(u"showroom below", true, {50, 60, 450, 260});
    TargetApp above(u"showroom above", true, {80, 90, 480, 290});
    RECT before;
    GetWindowRect(below.frame(), &before);
    os.raiseWindow(below.handle());
    RECT after;
    GetWindowRect(below.frame(), &after);
    CHECK(isAbove(below.frame(), above.frame()));
    CHECK_EQ(after.left, before.left);
    CHECK_EQ(after.top, before.top);
    CHECK_EQ(after.right - after.left, before.right - before.left);
    CHECK_EQ(after.bottom - after.top, before.bottom - before.top);
    os.raiseWindow(0); // no target: nothing to act on, no crash
}

void foregroundSwitchesBetweenOtherThreadsWindows(Platform& os) {
    TargetApp first(u"showroom first");
    TargetApp second(u"showroom second");
    const TargetApp* steps[] = {&first, &second, &first};
    for (int i = 0; i < 3; ++i) {
        os.setForegroundWindowEx(steps[i]->handle());
        // Under Wine the X server's focus events follow a moment later; a send waits 500 ms
        // here too before its first key.
        for (int waited = 0; waited < 500; waited += 20) {
            pumpMessages();
            Sleep(20);
        }
        CHECK_EQ(std::make_pair(i, os.foregroundWindow()), std::make_pair(i, steps[i]->handle()));
    }
}

void deliversJapaneseLineIntoTheTarget(Platform& os) {
    TargetApp target(u"Lumicue 配信テスト showroom");
    TargetApp inFront(u"another program"); // shown last: holds the foreground when the send starts
    const std::vector<WindowHandle> found = matching(os, u"SHOWROOM");
    CHECK_EQ(found.size(), std::size_t{1});
    if (found.size() != 1)
        return;
    const std::u16string line = u"①きらめく夜空に　歌声を";
    KeyCountingPlatform counter(os);
    const auto error = sendLine(counter, found.front(), line);
    CHECK(!error.has_value());
    CHECK_EQ(os.foregroundWindow(), target.handle());
    CHECK_EQ(counter.keyEvents, 6);
    // Enter after the paste: the multi-line edit ends the line.
    CHECK_EQ(target.waitForEditText(line + u"\r\n"), line + u"\r\n");
    CHECK_EQ(readClipboard().value_or(u"<none>"), line);
    CHECK_EQ(inFront.editText(), std::u16string());
}

// What the window's thread and its accessible object answer, for a skip's reason.
std::string describeAccessibility(HWND edit) {
    std::ostringstream out;
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const BOOL gui = GetGUIThreadInfo(GetWindowThreadProcessId(edit, nullptr), &info);
    out << "GetGUIThreadInfo " << gui << ", focus " << (info.hwndFocus == edit ? "EDIT" : "other");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IDispatch* object = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(edit, static_cast<DWORD>(OBJID_CLIENT),
                                                  IID_IDispatch, reinterpret_cast<void**>(&object));
    out << ", AccessibleObjectFromWindow 0x" << std::hex << static_cast<unsigned long>(hr);
    if (object)
        object->Release();
    return out.str();
}

// Where the focus is inside the target, from its accessibility: the EDIT takes text and its
// text is read; a button and a list box of another window take none.
void focusOfTheTargetIsToldByItsAccessibility(Platform& os) {
    using lumicue::platform::FocusKind;
    TargetApp target(u"SHOWROOM focus");
    const HWND edit = FindWindowExW(target.frame(), nullptr, L"EDIT", nullptr);
    CHECK(edit != nullptr);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"前の行"));
    os.setForegroundWindowEx(target.handle());
    for (int waited = 0; waited < 500 && os.foregroundWindow() != target.handle(); waited += 20)
        Sleep(20);
    const auto inEdit = os.focusedElement(target.handle());
    if (inEdit.kind == FocusKind::Unknown)
        throw Skip{"the EDIT's accessibility told nothing: " + describeAccessibility(edit)};
    CHECK(inEdit.kind == FocusKind::TextField);
    CHECK_EQ(inEdit.text.value_or(u"<none>"), std::u16string(u"前の行"));
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"前の行♪"));
    CHECK_EQ(os.fieldText(target.handle()).value_or(u"<none>"), std::u16string(u"前の行♪"));
}

// The role the control's accessible object gives, for a skip's reason; -1 when none.
long accessibleRole(HWND control) {
    constexpr IID accessible = {
        0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), accessible,
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return -1;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    long answer = -1;
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4)
        answer = role.lVal;
    object->Release();
    return answer;
}

// A button and a list box of a window with the focus take no text: the paste would land nowhere.
void aFocusedButtonOrListIsNoTextField(Platform& os) {
    using lumicue::platform::FocusKind;
    const struct {
        const wchar_t* windowClass;
        FocusKind kind;
    } others[] = {{L"BUTTON", FocusKind::Button}, {L"LISTBOX", FocusKind::NotText}};
    std::string unknown;
    for (const auto& other : others) {
        const HWND frame = CreateWindowExW(0, L"STATIC", L"SHOWROOM other", WS_OVERLAPPEDWINDOW, 60,
                                           60, 300, 200, nullptr, nullptr, nullptr, nullptr);
        const HWND control =
            CreateWindowExW(0, other.windowClass, L"送信", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                            10, 120, 60, frame, nullptr, nullptr, nullptr);
        ShowWindow(frame, SW_SHOW);
        os.setForegroundWindowEx(handleOf(frame));
        SetFocus(control);
        pumpMessages();
        const auto answer = os.focusedElement(handleOf(frame));
        const std::u16string name(reinterpret_cast<const char16_t*>(other.windowClass));
        if (answer.kind == FocusKind::Unknown && lumicue::testing::runningUnderWine())
            unknown += printable(name) + " (role " + std::to_string(accessibleRole(control)) + ") ";
        else
            CHECK_EQ(std::make_pair(name, static_cast<int>(answer.kind)),
                     std::make_pair(name, static_cast<int>(other.kind)));
        CHECK(!answer.text.has_value());
        DestroyWindow(frame);
        pumpMessages();
    }
    if (!unknown.empty())
        throw Skip{"Wine's standard accessible objects give no role to tell by for " + unknown +
                   "(answered unknown: the send keeps the clipboard-read rule)"};
}

void clipboardRoundTrip(Platform& os) {
    const std::u16string cases[] = {
        u"",
        u"①歌詞の一行",
        u"line one\r\nline two\nthree",
        std::u16string(5000, u'あ'),
        u"emoji 😀 and 〜−",
    };
    for (const std::u16string& text : cases) {
        const auto error = os.setClipboardText(text);
        CHECK(!error.has_value());
        CHECK(IsClipboardFormatAvailable(CF_UNICODETEXT));
        CHECK_EQ(readClipboard().value_or(u"<none>"), text);
    }
}

// Reads are counted from the system's request for the promised text: a paste read is told
// from one that was not, a read before the first question makes later ones unknowable, and
// the text outlives the program that put it there.
void clipboardReadsAreCounted(Platform& os) {
    CHECK(!os.setClipboardText(u"一行目").has_value());
    CHECK_EQ(os.clipboardReadCount(), std::optional<std::uint64_t>(0));
    CHECK(!os.clipboardTaken());
    CHECK_EQ(readClipboard().value_or(u"<none>"), std::u16string(u"一行目"));
    CHECK_EQ(os.clipboardReadCount(), std::optional<std::uint64_t>(1));
    CHECK(os.clipboardTaken());

    // A clipboard manager took it at once: the paste's own read cannot be seen.
    CHECK(!os.setClipboardText(u"二行目").has_value());
    CHECK_EQ(readClipboard().value_or(u"<none>"), std::u16string(u"二行目"));
    CHECK(!os.clipboardReadCount().has_value());

    // Another program replaced it unread: taken, but not read.
    CHECK(!os.setClipboardText(u"三行目").has_value());
    CHECK_EQ(os.clipboardReadCount(), std::optional<std::uint64_t>(0));
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    CHECK(os.clipboardTaken());
    CHECK_EQ(os.clipboardReadCount(), std::optional<std::uint64_t>(0));

    {
        auto leaving = lumicue::platform::createNativePlatform();
        CHECK(!leaving->setClipboardText(u"残る行").has_value());
    }
    CHECK_EQ(readClipboard().value_or(u"<none>"), std::u16string(u"残る行"));
}

void busyClipboardStopsTheSendBeforeAnyKey(Platform& os) {
    TargetApp target(u"showroom busy clipboard");
    CHECK(!os.setClipboardText(u"before").has_value());
    ClipboardHolder holder;
    if (!holder.holding())
        throw Skip{"the helper thread could not open the clipboard"};
    KeyCountingPlatform counter(os);
    const auto error = sendLine(counter, target.handle(), u"①届かない行");
    CHECK(error.has_value());
    if (error) {
        CHECK(error->rfind(u"クリップボードを開けません: ", 0) == 0);
        CHECK(error->size() > std::u16string(u"クリップボードを開けません: ").size());
        std::printf("    (error text: %s)\n", printable(*error).c_str());
    }
    CHECK_EQ(counter.keyEvents, 0);
    holder.release();
    CHECK_EQ(readClipboard().value_or(u"<none>"), std::u16string(u"before"));
    CHECK_EQ(target.editText(), std::u16string());
    // Once the other program lets go, sending works again.
    CHECK(!os.setClipboardText(u"after").has_value());
    CHECK_EQ(readClipboard().value_or(u"<none>"), std::u16string(u"after"));
}

void titleTextFromOwnVersionResource(Platform& os) {
    const auto info = os.versionInfo();
    CHECK_EQ(info.productName, fromAscii(LUMICUE_PRODUCT_NAME));
    CHECK_EQ(info.fileVersion, fromAscii(LUMICUE_FILE_VERSION));
    CHECK_EQ(info.legalCopyright, fromAscii(LUMICUE_LEGAL_COPYRIGHT));
    const std::u16string title =
        info.productName + u" Ver." + info.fileVersion + u" " + info.legalCopyright;
    CHECK(title.rfind(u"Lumicue Ver.2.0.35.0 ", 0) == 0);
    CHECK(title.size() > info.legalCopyright.size() &&
          title.compare(title.size() - info.legalCopyright.size(), std::u16string::npos,
                        info.legalCopyright) == 0);
}

void versionValuesMissingAreEmpty(Platform& os) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::u16string plain =
        std::u16string(reinterpret_cast<const char16_t*>(folder)) + u"lumicue-no-version.txt";
    HANDLE file = CreateFileW(wide(plain), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "not a program", 13, &written, nullptr);
    CloseHandle(file);
    const std::u16string paths[] = {plain, plain + u".does-not-exist"};
    for (const std::u16string& path : paths) {
        const auto info = lumicue::platform::win32::readVersionInfo(path);
        CHECK_EQ(info.productName, std::u16string());
        CHECK_EQ(info.fileVersion, std::u16string());
        CHECK_EQ(info.legalCopyright, std::u16string());
    }
    DeleteFileW(wide(plain));
    const std::u16string program = os.programPath();
    CHECK(upper(program).find(u"WIN32_BACKEND_TEST.EXE") != std::u16string::npos);
    CHECK(program.size() > 3 && program[1] == u':' && program[2] == u'\\');
    CHECK(!os.userName().empty());
}

void codePage932Counts(Platform&) {
    // Expected values from Python's cp932 codec.
    const struct {
        std::u16string text;
        std::size_t bytes;
    } cases[] = {
        {u"", 0}, {u"abc", 3}, {u"あいう", 6}, {u"①⑳", 4}, {u"ｱｲｳ", 3}, {u"髙", 2}, {u"Ünicode", 7},
    };
    for (const auto& c : cases)
        CHECK_EQ(std::make_pair(c.text, lumicue::platform::cp932ByteCount(c.text)),
                 std::make_pair(c.text, c.bytes));
}

// Readings come from the performance counter: they step by single milliseconds, and each lies
// between two counter readings taken around it. GetTickCount64 steps by 10-16 ms on Windows.
void monotonicClockHasMillisecondSteps(Platform& os) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    auto counterMs = [&frequency] {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    };
    std::int64_t previous = os.monotonicMs();
    std::int64_t smallestStep = -1;
    int backwards = 0;
    int outside = 0;
    for (int steps = 0; steps < 300;) {
        const double before = counterMs();
        const std::int64_t reading = os.monotonicMs();
        const double after = counterMs();
        if (reading < previous)
            ++backwards;
        if (static_cast<double>(reading) < before - 1.0 ||
            static_cast<double>(reading) > after + 1.0)
            ++outside;
        if (reading != previous) {
            const std::int64_t step = reading - previous;
            if (smallestStep < 0 || step < smallestStep)
                smallestStep = step;
            ++steps;
        }
        previous = reading;
    }
    CHECK_EQ(backwards, 0);
    CHECK_EQ(outside, 0);
    CHECK_EQ(smallestStep, std::int64_t{1});
}

// Windows writes these two through its best-fit table (0x8160, 0x817C); Wine's table lacks
// them and writes one "?" each.
void codePage932BestFitCounts(Platform&) {
    const std::size_t bytes = lumicue::platform::cp932ByteCount(u"〜−");
    if (lumicue::testing::runningUnderWine() && bytes != 4)
        throw Skip{"Wine has no best-fit entries for U+301C/U+2212 (counted " +
                   std::to_string(bytes) + ")"};
    CHECK_EQ(bytes, std::size_t{4});
}

void codePage932Decoding(Platform&) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\x82\xa0\x82\xa2", u"あい"},
        {"\x87\x40\x87\x53", u"①⑳"},
        {"\xb1", u"ｱ"},
        {"\x81\x60", u"～"},
        {"a\x82", u"a\uFFFD"},      // cut after a lead byte
        {"\x85\x40z", u"\uFFFD@z"}, // unassigned pair: one replacement, trail read again
    };
    for (const auto& c : cases)
        CHECK_EQ(std::make_pair(c.bytes, lumicue::platform::decodeCp932(c.bytes)),
                 std::make_pair(c.bytes, c.text));
}

void ansiDecoding(Platform&) {
    CHECK_EQ(lumicue::platform::decodeAnsi("plain ascii"), std::u16string(u"plain ascii"));
    if (GetACP() != 932)
        throw Skip{"ANSI code page is " + std::to_string(GetACP()) +
                   ", not 932 (ASCII part checked)"};
    CHECK_EQ(lumicue::platform::decodeAnsi("\x89\xcc\x8e\x8c\x87\x40"), std::u16string(u"歌詞①"));
}

// A key for the whole desktop: registered, pressed once, told apart from one another program
// holds already.
void hotkeyIsRegisteredAndReceived(Platform& os) {
    std::atomic<int> pressed{0};
    std::atomic<int> lastId{0};
    os.setHotkeyHandler([&](int id) {
        lastId = id;
        ++pressed;
    });
    // Another program's key: here this thread's own registration.
    CHECK(RegisterHotKey(nullptr, 77, MOD_NOREPEAT, VK_F9) != 0);
    const lumicue::platform::HotkeyChord f8{0x01000037}, f9{0x01000038};
    CHECK(os.grabHotkey(3, f8) == lumicue::platform::HotkeyGrab::Grabbed);
    CHECK(os.grabHotkey(4, f9) == lumicue::platform::HotkeyGrab::HeldElsewhere);
    keybd_event(VK_F8, 0, 0, 0);
    keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
    for (int i = 0; i < 200 && pressed == 0; ++i)
        Sleep(10);
    CHECK_EQ(pressed.load(), 1);
    CHECK_EQ(lastId.load(), 3);
    // Let go: no more presses.
    os.releaseHotkey(3);
    keybd_event(VK_F8, 0, 0, 0);
    keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
    Sleep(300);
    CHECK_EQ(pressed.load(), 1);
    UnregisterHotKey(nullptr, 77);
    os.setHotkeyHandler(nullptr);
}

} // namespace

int main() {
    SetConsoleOutputCP(CP_UTF8);
    auto os = lumicue::platform::createNativePlatform();
    const struct {
        const char* name;
        void (*run)(Platform&);
    } cases[] = {
        {"enumeration finds targets by the upper-case filter",
         enumerationFindsTargetsByUpperCaseFilter},
        {"windowExists follows the window's life", windowExistsFollowsTheWindowsLife},
        {"raise keeps place and size", raiseKeepsPlaceAndSize},
        {"foreground switches between other threads' windows",
         foregroundSwitchesBetweenOtherThreadsWindows},
        {"delivers a Japanese line into the target", deliversJapaneseLineIntoTheTarget},
        {"the focus inside the target is told by its accessibility",
         focusOfTheTargetIsToldByItsAccessibility},
        {"a focused button or list is no text field", aFocusedButtonOrListIsNoTextField},
        {"clipboard round trip", clipboardRoundTrip},
        {"busy clipboard stops the send before any key", busyClipboardStopsTheSendBeforeAnyKey},
        {"clipboard reads are counted", clipboardReadsAreCounted},
        {"title text from the own version resource", titleTextFromOwnVersionResource},
        {"missing version values are empty", versionValuesMissingAreEmpty},
        {"code page 932 byte counts", codePage932Counts},
        {"code page 932 best-fit counts", codePage932BestFitCounts},
        {"code page 932 decoding", codePage932Decoding},
        {"ANSI decoding", ansiDecoding},
        {"monotonic clock has millisecond steps", monotonicClockHasMillisecondSteps},
        {"a hotkey is registered and received", hotkeyIsRegisteredAndReceived},
    };
    for (const auto& c : cases)
        runCase(c.name, [&] { c.run(*os); });
    std::printf("%d case(s) failed\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
