// The X11 backend against a real X server: lines delivered by Lumicue's injection sequence
// arrive in a real Qt program, the clipboard is served while the sender sleeps, and a send to a
// closed target puts no key into the window that took its place.

#include "delivery/injection.h"
#include "platform/platform.h"
#include "platform/x11/x11_text.h"
#include "support/recorded_lines.h"
#include "support/x_keyboard.h"
#include "support/x_session.h"

#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::XSession;
using namespace std::chrono_literals;

namespace {

// Reads and takes the CLIPBOARD selection as another X client would.
class SelectionClient {
public:
    SelectionClient() {
        c_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        clipboard_ = atom("CLIPBOARD");
        xcb_flush(c_);
    }
    ~SelectionClient() { xcb_disconnect(c_); }

    xcb_atom_t atom(const std::string& name) {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
            nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }

    std::string atomName(xcb_atom_t a) {
        auto* r = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr);
        std::string name =
            r ? std::string(xcb_get_atom_name_name(r),
                            static_cast<std::size_t>(xcb_get_atom_name_name_length(r)))
              : std::string();
        std::free(r);
        return name;
    }

    struct Answer {
        std::string type;
        std::string bytes;
        std::vector<std::string> atoms; // for ATOM answers
    };

    // Converts the selection to the target; nothing when the owner refused.
    std::optional<Answer> read(const std::string& target) {
        const xcb_atom_t property = atom("LUMICUE_TEST_SELECTION");
        xcb_convert_selection(c_, window_, clipboard_, atom(target), property, XCB_CURRENT_TIME);
        xcb_flush(c_);
        xcb_selection_notify_event_t notify{};
        if (!waitForEvent(XCB_SELECTION_NOTIFY, &notify, sizeof notify))
            return std::nullopt;
        if (notify.property == XCB_ATOM_NONE)
            return std::nullopt;
        auto* r =
            xcb_get_property_reply(c_,
                                   xcb_get_property(c_, 1, window_, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                   nullptr);
        if (!r)
            return std::nullopt;
        Answer answer;
        answer.type = atomName(r->type);
        answer.bytes.assign(static_cast<const char*>(xcb_get_property_value(r)),
                            static_cast<std::size_t>(xcb_get_property_value_length(r)));
        if (r->type == XCB_ATOM_ATOM) {
            auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                answer.atoms.push_back(atomName(atoms[i]));
        }
        std::free(r);
        return answer;
    }

    // Takes the selection away from its owner, as a copy in another program does.
    void takeClipboard() {
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    std::size_t maxRequestBytes() { return xcb_get_maximum_request_length(c_) * 4u; }

private:
    bool waitForEvent(std::uint8_t type, void* out, std::size_t size) {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const bool match = (e->response_type & 0x7F) == type;
                if (match)
                    std::memcpy(out, e, size);
                std::free(e);
                if (match)
                    return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_atom_t clipboard_;
};

// What a target program recorded, one entry per line.
using lumicue::testing::recorded;

class X11Session : public ::testing::Test {
protected:
    void startServer(bool windowManager) {
        if (auto why = session_.start())
            GTEST_SKIP() << "no X server could be started: " << *why;
        if (windowManager) {
            auto why = session_.startWindowManager();
            ASSERT_FALSE(why) << *why;
        }
        platform_ = createNativePlatform();
    }

    std::string recordPath(const std::string& name) {
        const auto dir =
            std::filesystem::temp_directory_path() / ("lumicue-e2e-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        dirs_.push_back(dir);
        return (dir / name).string();
    }

    struct Target {
        pid_t pid = 0;
        WindowHandle window = 0;
        std::string record;
    };

    // Starts a target program and finds its window by its title, as the choice dialog does;
    // then waits until it is on screen (without a manager a window is listed before it maps).
    Target startTarget(const std::u16string& title, bool recordEdits = false,
                       bool recordKeys = false) {
        Target t;
        t.record = recordPath(std::to_string(targets_++) + ".txt");
        std::vector<std::string> argv = {LUMICUE_E2E_TARGET,
                                         QString::fromStdU16String(title).toStdString(), t.record};
        if (recordEdits)
            argv.push_back("--edits");
        if (recordKeys)
            argv.push_back("--keys");
        t.pid = session_.launch(argv);
        XSession::waitFor(
            [&] {
                for (const TopLevelWindow& w : platform_->enumerateWindows())
                    if (w.title == title)
                        t.window = w.handle;
                return t.window != 0 && XSession::viewable(t.window);
            },
            15s);
        return t;
    }

    // For failure messages: what the backend lists.
    std::string listing() {
        std::string out = "listed windows:";
        for (const TopLevelWindow& w : platform_->enumerateWindows())
            out += " [" + std::to_string(w.handle) + " " +
                   QString::fromStdU16String(w.title).toStdString() + "]";
        return out;
    }

    bool waitForeground(WindowHandle window) {
        return XSession::waitFor([&] { return platform_->foregroundWindow() == window; }, 5s);
    }

    static std::vector<std::string> waitRecorded(const Target& t, std::size_t count) {
        XSession::waitFor([&] { return recorded(t.record).size() >= count; }, 5s);
        return recorded(t.record);
    }

    void TearDown() override {
        platform_.reset();
        for (const auto& dir : dirs_)
            std::filesystem::remove_all(dir);
    }

    XSession session_;
    std::unique_ptr<Platform> platform_;
    std::vector<std::filesystem::path> dirs_;
    int targets_ = 0;
};

InjectionHooks keys(bool tab, bool enter) {
    InjectionHooks hooks;
    hooks.tabChecked = [tab] { return tab; };
    hooks.enterChecked = [enter] { return enter; };
    return hooks;
}

const std::u16string targetTitle = u"Lumicue showroom 受信テスト";
const QString line = QStringLiteral("♪① こんにちは");
const std::string lineUtf8 = "♪① こんにちは";

// With and without a window manager: EWMH hints in one case, the plain window tree and the
// input focus in the other.
class Delivery : public X11Session, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { startServer(GetParam()); }
};

TEST_P(Delivery, LinesArriveInTheTargetWithTabAndEnterAsSet) {
    const Target target = startTarget(targetTitle);
    ASSERT_NE(target.window, 0u) << listing();
    EXPECT_TRUE(platform_->windowExists(target.window));

    // Manual send, Enter only (the start-up setting).
    InjectionResult first =
        injectText(*platform_, target.window, line, kSendTextWaits, keys(false, true));
    EXPECT_TRUE(first.delivered()) << first.reason.toStdString();
    EXPECT_EQ(platform_->foregroundWindow(), target.window);

    // The repeat of the same line, from the clock's shorter waits, with TAB and Enter.
    InjectionResult second =
        injectText(*platform_, target.window, line + ".", kSendTextTimeWaits, keys(true, true));
    EXPECT_TRUE(second.delivered()) << second.reason.toStdString();

    // The paste was requested while the sender slept in its waits; a clipboard owner that
    // only answers between those waits would leave the line empty when Enter comes.
    const std::vector<std::string> expected = {"LINE " + lineUtf8, "TAB", "LINE " + lineUtf8 + "."};
    EXPECT_EQ(waitRecorded(target, 3), expected);
}

INSTANTIATE_TEST_SUITE_P(X11, Delivery, ::testing::Values(true, false), [](const auto& info) {
    return info.param ? "WithWindowManager" : "WithoutWindowManager";
});

class X11WithWindowManager : public X11Session {
protected:
    void SetUp() override { startServer(true); }
};

TEST_F(X11WithWindowManager, ForegroundFollowsTheChosenWindowAmongSeveral) {
    const Target target = startTarget(targetTitle);
    const Target other = startTarget(u"端末 bystander");
    ASSERT_NE(target.window, 0u) << listing();
    ASSERT_NE(other.window, 0u) << listing();
    EXPECT_NE(target.window, other.window);

    for (WindowHandle w : {target.window, other.window, target.window}) {
        platform_->raiseWindow(w);
        platform_->setForegroundWindowEx(w);
        EXPECT_TRUE(waitForeground(w))
            << "foreground " << platform_->foregroundWindow() << " instead of " << w;
    }
    // Each window is listed once, with its whole title.
    int listed = 0;
    for (const TopLevelWindow& w : platform_->enumerateWindows())
        listed += w.title == targetTitle || w.title == u"端末 bystander";
    EXPECT_EQ(listed, 2);
}

// What tells two browser windows on one page apart in the choice: the backend says where each
// window stands and which was in front last (titles play no part in either).
TEST_F(X11WithWindowManager, SameTitledWindowsAreDescribedAndOrderedByLastUse) {
    const Target older = startTarget(targetTitle);
    const Target newer = startTarget(u"second window");
    ASSERT_NE(older.window, 0u) << listing();
    ASSERT_NE(newer.window, 0u) << listing();

    const auto rank = [&](const std::vector<WindowHandle>& order, WindowHandle w) {
        return std::find(order.begin(), order.end(), w) - order.begin();
    };
    for (WindowHandle front : {older.window, newer.window, older.window}) {
        const WindowHandle back = front == older.window ? newer.window : older.window;
        platform_->raiseWindow(front);
        platform_->setForegroundWindowEx(front);
        ASSERT_TRUE(waitForeground(front));
        std::vector<WindowHandle> order;
        EXPECT_TRUE(XSession::waitFor(
            [&] {
                order = platform_->windowsByRecentUse();
                return rank(order, front) < rank(order, back) &&
                       rank(order, back) < static_cast<std::ptrdiff_t>(order.size());
            },
            5s))
            << "front " << front << " not listed before " << back;
    }

    for (WindowHandle w : {older.window, newer.window}) {
        const WindowDescription place = platform_->describeWindow(w);
        EXPECT_GT(place.width, 0);
        EXPECT_GT(place.height, 0);
        EXPECT_EQ(std::make_pair(place.x, place.y), XSession::rootPosition(w));
        EXPECT_EQ(place.desktop, 0); // the manager's first workspace
    }
    EXPECT_EQ(platform_->describeWindow(0).width, 0);
}

TEST_F(X11WithWindowManager, SendToAClosedTargetPutsNoKeyIntoTheWindowInFront) {
    Target target = startTarget(targetTitle);
    const Target bystander = startTarget(u"端末 bystander", /*recordEdits=*/true);
    ASSERT_NE(target.window, 0u) << listing();
    ASSERT_NE(bystander.window, 0u) << listing();

    session_.stop(target.pid);
    ASSERT_TRUE(XSession::waitFor([&] { return !platform_->windowExists(target.window); }, 5s));
    platform_->setForegroundWindowEx(bystander.window);
    ASSERT_TRUE(waitForeground(bystander.window));

    InjectionResult result =
        injectText(*platform_, target.window, line, kSendTextTimeWaits, keys(true, true));
    EXPECT_FALSE(result.delivered());
    EXPECT_EQ(result.outcome, InjectionOutcome::TargetNotInFront);

    // Give a stray paste or key time to land before looking.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(recorded(bystander.record), std::vector<std::string>());
}

// Terminals paste with chords of their own: Ctrl+V would reach the shell as a control
// character. Each terminal runs `cat` into a file, which then holds exactly the lines pasted.
// A terminal that is not installed here is skipped.
struct Terminal {
    const char* program;
    // Arguments after the program: %T stands for the title, the command follows.
    std::vector<std::string> arguments;
};

class TerminalPaste : public X11Session, public ::testing::WithParamInterface<Terminal> {
protected:
    void SetUp() override {
        if (!XSession::installed(GetParam().program))
            GTEST_SKIP() << GetParam().program << " is not installed";
        startServer(true);
    }
};

TEST_P(TerminalPaste, LinesArriveAsTextWithoutControlCharacters) {
    ASSERT_FALSE(session_.startSessionBus());
    const std::string title = std::string("SHOWROOM ") + GetParam().program;
    const std::string record = recordPath("terminal.txt");
    std::vector<std::string> argv = {"env", "LC_ALL=C.UTF-8", GetParam().program};
    for (std::string a : GetParam().arguments) {
        if (const std::size_t at = a.find("%T"); at != std::string::npos)
            a.replace(at, 2, title);
        argv.push_back(a);
    }
    for (const char* a : {"sh", "-c", "stty -echo; exec cat > \"$0\""})
        argv.push_back(a);
    argv.push_back(record);
    session_.launch(argv);

    WindowHandle window = 0;
    const std::u16string wanted = QString::fromStdString(title).toStdU16String();
    XSession::waitFor(
        [&] {
            for (const TopLevelWindow& w : platform_->enumerateWindows())
                if (w.title.find(wanted) != std::u16string::npos)
                    window = w.handle;
            return window != 0 && XSession::viewable(window);
        },
        30s);
    ASSERT_NE(window, 0u) << listing();
    std::this_thread::sleep_for(1s); // the shell command starts behind the window

    // One line at a time, as a performer presses: a terminal slow to draw (kitty and alacritty
    // on a software renderer) reads the clipboard only when it gets to the keys.
    const QString lines[] = {line, QStringLiteral("plain ascii"), QStringLiteral("café")};
    std::vector<std::string> expected;
    for (const QString& text : lines) {
        const InjectionResult r =
            injectText(*platform_, window, text, kSendTextWaits, keys(false, true));
        EXPECT_TRUE(r.delivered()) << r.reason.toStdString();
        expected.push_back(text.toStdString());
        XSession::waitFor([&] { return recorded(record).size() >= expected.size(); }, 10s);
    }
    EXPECT_EQ(recorded(record), expected);
}

INSTANTIATE_TEST_SUITE_P(
    X11, TerminalPaste,
    ::testing::Values(Terminal{"xterm", {"-u8", "-T", "%T", "-e"}},
                      Terminal{"urxvt", {"-title", "%T", "-e"}},
                      Terminal{"gnome-terminal", {"--title", "%T", "--wait", "--"}},
                      Terminal{"konsole", {"-p", "tabtitle=%T", "-e"}},
                      Terminal{"xfce4-terminal", {"--disable-server", "-T", "%T", "-x"}},
                      Terminal{"alacritty", {"-t", "%T", "-e"}}, Terminal{"kitty", {"-T", "%T"}}),
    [](const auto& info) {
        std::string name = info.param.program;
        std::erase(name, '-');
        return name;
    });

class X11ServerOnly : public X11Session {
protected:
    void SetUp() override { startServer(false); }
};

// The user's keys are learnt from the server's raw events: a tap too short for any look is
// seen, our own keys are not the user's, and the user's key lets go of our Ctrl at once, so the
// rest of that chord is not made.
TEST_F(X11ServerOnly, TheUsersKeysAreLearntFromEventsAndLetGoOfOurCtrl) {
    constexpr std::uint32_t kControlL = 0xffe3, kLetterV = 0x76, kLetterY = 0x79;
    // Another program's keys through XTest, as a test driver or a remote desktop types them.
    lumicue::e2e::Keyboard other;
    ASSERT_NE(other.code(kLetterY), 0);

    // Ours: held, and never taken for the user's.
    platform_->keyEvent(vk::Control, false);
    ASSERT_TRUE(XSession::waitFor([&] { return other.down(kControlL); }, 5s));
    for (int look = 0; look < 15; ++look) {
        EXPECT_FALSE(platform_->userKeyHeld());
        EXPECT_FALSE(platform_->lastUserKeyMs());
        std::this_thread::sleep_for(20ms);
    }

    // The user's letter, while our Ctrl is down.
    const std::int64_t before = platform_->monotonicMs();
    other.key(kLetterY, true);
    ASSERT_TRUE(
        XSession::waitFor([&] { return platform_->lastUserKeyMs().value_or(0) >= before; }, 5s));
    EXPECT_TRUE(platform_->userKeyHeld());
    EXPECT_TRUE(XSession::waitFor([&] { return !other.down(kControlL); }, 5s))
        << "our Ctrl still down under the user's letter";
    platform_->keyEvent(vk::V, false);
    for (int look = 0; look < 10; ++look) {
        EXPECT_FALSE(other.down(kLetterV)) << "V of a broken chord made";
        std::this_thread::sleep_for(20ms);
    }
    platform_->keyEvent(vk::V, true);
    platform_->keyEvent(vk::Control, true);
    other.key(kLetterY, false);
    ASSERT_TRUE(XSession::waitFor([&] { return !platform_->userKeyHeld(); }, 5s));

    // A whole tap between two looks.
    const std::int64_t lastTap = *platform_->lastUserKeyMs();
    std::this_thread::sleep_for(30ms);
    other.key(kLetterY, true);
    other.key(kLetterY, false);
    EXPECT_TRUE(
        XSession::waitFor([&] { return platform_->lastUserKeyMs().value_or(0) > lastTap; }, 5s));
    // The press may be seen before its release is: the release must follow.
    EXPECT_TRUE(XSession::waitFor([&] { return !platform_->userKeyHeld(); }, 5s));

    // The next chord is whole again.
    platform_->keyEvent(vk::Control, false);
    platform_->keyEvent(vk::V, false);
    EXPECT_TRUE(
        XSession::waitFor([&] { return other.down(kLetterV) && other.down(kControlL); }, 5s));
    platform_->keyEvent(vk::V, true);
    platform_->keyEvent(vk::Control, true);
    EXPECT_TRUE(
        XSession::waitFor([&] { return !other.down(kLetterV) && !other.down(kControlL); }, 5s));
}

TEST_F(X11ServerOnly, ClipboardOffersTheTextInEveryTextTarget) {
    SelectionClient client;
    // STRING (Latin-1) only for a text it holds whole: a '?' for every Japanese character would
    // paste garbage, while a refusal sends the requester on to UTF8_STRING.
    struct Case {
        std::u16string text;
        bool latin1;
    };
    const Case cases[] = {{u"♪① こんにちは café 😀", false}, {u"café au lait", true}};
    for (const Case& c : cases) {
        ASSERT_EQ(platform_->setClipboardText(c.text), std::nullopt);
        const std::string utf8 = QString::fromStdU16String(c.text).toStdString();
        struct Target {
            const char* target;
            const char* type;
        };
        for (const Target& t : {Target{"UTF8_STRING", "UTF8_STRING"},
                                Target{"text/plain;charset=utf-8", "text/plain;charset=utf-8"},
                                Target{"TEXT", "UTF8_STRING"}}) {
            auto answer = client.read(t.target);
            ASSERT_TRUE(answer) << t.target << " refused";
            EXPECT_EQ(answer->type, t.type) << t.target;
            EXPECT_EQ(answer->bytes, utf8) << t.target;
        }
        auto string = client.read("STRING");
        EXPECT_EQ(bool(string), c.latin1);
        if (string && c.latin1) {
            EXPECT_EQ(string->type, "STRING");
            EXPECT_EQ(string->bytes, QString::fromStdU16String(c.text).toLatin1().toStdString());
        }
        auto targets = client.read("TARGETS");
        ASSERT_TRUE(targets);
        for (const char* t : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "TEXT"})
            EXPECT_NE(std::find(targets->atoms.begin(), targets->atoms.end(), t),
                      targets->atoms.end())
                << t;
        EXPECT_EQ(std::count(targets->atoms.begin(), targets->atoms.end(), "STRING"),
                  c.latin1 ? 1 : 0);
    }
    EXPECT_FALSE(client.read("image/png")) << "a target we do not offer must be refused";

    // The next text replaces the last one; an empty text is a text too.
    ASSERT_EQ(platform_->setClipboardText(u""), std::nullopt);
    auto empty = client.read("UTF8_STRING");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bytes, "");
}

// The target exits and a new window is given its id (the test client reuses the id itself):
// the backend has seen the first window end and tells the new one apart by its owner.
TEST_F(X11ServerOnly, AReusedWindowIdIsNotTheWatchedWindow) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* pidAtom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
    ASSERT_TRUE(pidAtom);
    const xcb_window_t id = xcb_generate_id(c);
    auto create = [&](std::uint32_t pid, std::string_view wmClass) {
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
    };
    create(4100, std::string_view("chromium\0Chromium\0", 18));
    const WindowIdentity chosen = platform_->windowIdentity(id);
    EXPECT_EQ(chosen, (WindowIdentity{4100, u"Chromium"}));
    platform_->watchWindow(id);
    EXPECT_TRUE(platform_->windowExists(id));

    xcb_destroy_window(c, id);
    create(4200, std::string_view("xterm\0XTerm\0", 12));
    EXPECT_FALSE(platform_->windowExists(id)) << "the watched window has ended";
    EXPECT_EQ(platform_->windowIdentity(id), (WindowIdentity{4200, u"XTerm"}));

    // Choosing the new window watches it afresh.
    platform_->watchWindow(id);
    EXPECT_TRUE(platform_->windowExists(id));
    std::free(pidAtom);
    xcb_disconnect(c); // the server ends the client's windows
    EXPECT_TRUE(XSession::waitFor([&] { return !platform_->windowExists(id); }, 2s));
    EXPECT_EQ(platform_->windowIdentity(id), WindowIdentity{});
}

TEST_F(X11ServerOnly, ClipboardIsTakenBackAndOversizedTextsAreRefused) {
    SelectionClient client;
    ASSERT_EQ(platform_->setClipboardText(u"一行目"), std::nullopt);
    // Another program copies something; the next send takes the clipboard back.
    client.takeClipboard();
    ASSERT_EQ(platform_->setClipboardText(u"二行目"), std::nullopt);
    auto back = client.read("UTF8_STRING");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, "二行目");

    // A text of a megabyte still goes in one piece.
    const std::u16string big(1 << 20, u'あ');
    ASSERT_EQ(platform_->setClipboardText(big), std::nullopt);
    auto bigAnswer = client.read("UTF8_STRING");
    ASSERT_TRUE(bigAnswer);
    EXPECT_EQ(bigAnswer->bytes.size(), 3u << 20);

    // More than one request can carry is refused with a reason; the last text stays.
    const std::u16string huge(client.maxRequestBytes() + 1, u'a');
    auto error = platform_->setClipboardText(huge);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    auto still = client.read("UTF8_STRING");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->bytes.size(), 3u << 20);
}

TEST_F(X11ServerOnly, LosingTheServerIsReportedAndShutdownDoesNotHang) {
    ASSERT_EQ(platform_->setClipboardText(u"一行目"), std::nullopt);
    session_.stopServer();
    auto error = platform_->setClipboardText(u"二行目");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(platform_->enumerateWindows().empty());
    EXPECT_FALSE(platform_->windowExists(1));
    platform_.reset(); // joins the clipboard thread; a hang here fails by the test's timeout
}

TEST(X11NoServer, EveryOperationFailsQuietlyAndTheClipboardSaysWhy) {
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    unsetenv("DISPLAY");
    {
        auto platform = createNativePlatform();
        auto error = platform->setClipboardText(u"x");
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(u"DISPLAY"), std::u16string::npos);
        EXPECT_TRUE(platform->enumerateWindows().empty());
        EXPECT_FALSE(platform->windowExists(1));
        EXPECT_EQ(platform->foregroundWindow(), 0u);
        platform->raiseWindow(1);
        platform->setForegroundWindowEx(1);
        platform->keyEvent(vk::Return, false);
        // The identity parts need no server.
        EXPECT_FALSE(platform->programPath().empty());
        EXPECT_EQ(platform->versionInfo().productName, u"Lumicue");
    }
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace

constexpr std::uint32_t kF8 = 0xffc5, kF9 = 0xffc6, kControl = 0xffe3, kNumLock = 0xff7f,
                        kOne = '1', kAlt = 0xffe9;

TEST_F(X11ServerOnly, HotkeysAreTakenFromTheWindowInFrontAndPressedOnce) {
    const Target target = startTarget(u"Hotkey target", false, true);
    ASSERT_NE(target.window, 0u) << listing();
    platform_->setForegroundWindowEx(target.window);
    ASSERT_TRUE(waitForeground(target.window));

    e2e::Keyboard performer;
    e2e::Keyboard otherProgram;
    ASSERT_TRUE(otherProgram.grab(kF9, 0));

    std::mutex mutex;
    std::vector<int> presses;
    platform_->setHotkeyHandler([&](int id) {
        std::lock_guard lock(mutex);
        presses.push_back(id);
    });
    const auto count = [&] {
        std::lock_guard lock(mutex);
        return presses.size();
    };
    EXPECT_EQ(platform_->grabHotkey(1, {0x01000037}), HotkeyGrab::Grabbed);       // F8
    EXPECT_EQ(platform_->grabHotkey(2, {0x01000038}), HotkeyGrab::HeldElsewhere); // F9
    EXPECT_EQ(platform_->grabHotkey(3, {'1', false, true, true, false}), HotkeyGrab::Grabbed);
    EXPECT_EQ(platform_->grabHotkey(4, {0x3042}), HotkeyGrab::UnknownKey);

    performer.tap(kF8);
    ASSERT_TRUE(XSession::waitFor([&] { return count() == 1; }, 5s));
    // Inside our own paste chord's Ctrl, and with Num Lock on: still ours.
    performer.key(kControl, true);
    performer.tap(kF8);
    performer.key(kControl, false);
    ASSERT_TRUE(XSession::waitFor([&] { return count() == 2; }, 5s));
    performer.tap(kNumLock);
    performer.tap(kF8);
    ASSERT_TRUE(XSession::waitFor([&] { return count() == 3; }, 5s));
    performer.tap(kNumLock);
    // Held long enough for the server's auto-repeat: one press.
    performer.key(kControl, true);
    performer.key(kAlt, true);
    performer.key(kOne, true);
    std::this_thread::sleep_for(900ms);
    performer.key(kOne, false);
    performer.key(kAlt, false);
    performer.key(kControl, false);
    ASSERT_TRUE(XSession::waitFor([&] { return count() == 4; }, 5s));

    // A key typed afterwards reaches the target: everything before it was taken.
    performer.tap('x');
    const auto keys = [&] {
        std::vector<std::string> k;
        for (const std::string& entry : recorded(target.record))
            if (entry.rfind("KEY ", 0) == 0)
                k.push_back(entry);
        return k;
    };
    ASSERT_TRUE(XSession::waitFor([&] { return !keys().empty() && keys().back() == "KEY X"; }, 5s))
        << (keys().empty() ? std::string("nothing recorded") : keys().back());
    for (const std::string& k : keys())
        EXPECT_TRUE(k.find("F8") == std::string::npos && k.find("Alt+1") == std::string::npos) << k;
    std::this_thread::sleep_for(200ms);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(presses, (std::vector<int>{1, 1, 1, 3}));
    }

    // Let go: the key reaches the window in front again.
    platform_->releaseHotkey(1);
    performer.tap(kF8);
    EXPECT_TRUE(
        XSession::waitFor([&] { return !keys().empty() && keys().back() == "KEY F8"; }, 5s));
    EXPECT_EQ(count(), 4u);
}
