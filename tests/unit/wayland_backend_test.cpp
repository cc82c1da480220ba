// The Wayland backend's decisions that need no compositor: the route from the announced
// globals, the keys of the paste chord in the user's keymap, the chord by app_id, and which
// clipboard reads count.

#include "platform/backend_choice.h"
#include "platform/paste_chord.h"
#include "platform/platform.h"
#include "platform/wayland/clipboard_reads.h"
#include "platform/wayland/descriptor_io.h"
#include "platform/wayland/wayland_keymap.h"
#include "platform/wayland/wayland_route.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

using namespace lumicue::platform;
using namespace lumicue::platform::wayland;

namespace {

const std::vector<std::string> kSway = {"wl_compositor",
                                        "wl_seat",
                                        "xdg_wm_base",
                                        "zwlr_foreign_toplevel_manager_v1",
                                        "zwlr_data_control_manager_v1",
                                        "zwp_virtual_keyboard_manager_v1",
                                        "zwlr_layer_shell_v1"};
const std::vector<std::string> kKwin = {"wl_compositor",
                                        "wl_seat",
                                        "xdg_wm_base",
                                        "org_kde_plasma_window_management",
                                        "org_kde_kwin_fake_input",
                                        "zwlr_data_control_manager_v1",
                                        "org_kde_kwin_keystate"};
const std::vector<std::string> kMutter = {
    "wl_compositor", "wl_seat",
    "xdg_wm_base",   "zwp_primary_selection_device_manager_v1",
    "gtk_shell1",    "zwp_text_input_manager_v3"};

std::vector<std::string> without(std::vector<std::string> globals, const std::string& name) {
    std::erase(globals, name);
    return globals;
}

std::vector<std::string> with(std::vector<std::string> globals, const std::string& name) {
    globals.push_back(name);
    return globals;
}

} // namespace

TEST(WaylandRoute, ChosenFromTheAnnouncedGlobals) {
    const Route wlroots{WindowSource::ForeignToplevel, KeySource::VirtualKeyboard};
    const Route kde{WindowSource::PlasmaWindows, KeySource::FakeInput};
    struct Case {
        const char* what;
        std::vector<std::string> globals;
        Route route;
        const char* name;
    };
    const Case cases[] = {
        {"sway", kSway, wlroots, "wlroots"},
        {"KWin", kKwin, kde, "KDE"},
        {"mutter offers neither", kMutter, {}, "none"},
        {"nothing at all", {}, {}, "none"},
        {"wlroots without data-control",
         without(kSway, "zwlr_data_control_manager_v1"),
         {},
         "none"},
        {"KWin without data-control", without(kKwin, "zwlr_data_control_manager_v1"), {}, "none"},
        {"wlroots without a seat", without(kSway, "wl_seat"), {}, "none"},
        {"windows but no keys", without(kSway, "zwp_virtual_keyboard_manager_v1"), {}, "none"},
        {"keys but no windows", without(kSway, "zwlr_foreign_toplevel_manager_v1"), {}, "none"},
        {"KWin whose .desktop entry lacks fake input",
         without(kKwin, "org_kde_kwin_fake_input"),
         {},
         "none"},
        // A compositor with parts of both uses what it has, wlroots' parts first.
        {"foreign-toplevel with fake input",
         with(without(kSway, "zwp_virtual_keyboard_manager_v1"), "org_kde_kwin_fake_input"),
         {WindowSource::ForeignToplevel, KeySource::FakeInput},
         "wlroots+KDE"},
        {"everything",
         with(with(kSway, "org_kde_plasma_window_management"), "org_kde_kwin_fake_input"), wlroots,
         "wlroots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Route route = chooseRoute(c.globals);
        EXPECT_EQ(route, c.route);
        EXPECT_EQ(route.complete(), c.route.windows != WindowSource::None);
        EXPECT_EQ(routeName(route), c.name);
    }
}

TEST(WaylandKeymap, ChordKeysAreLookedUpInTheUsersLayout) {
    // xkb keycodes (evdev + 8): 37 left Ctrl, 50 left Shift, 23 Tab, 36 Return, 55 the key
    // right of C on a US board, 60 the key right of M (Dvorak's V).
    struct Case {
        const char* layout;
        const char* variant;
        std::uint32_t keysym;
        std::uint32_t keycode;
    };
    const Case cases[] = {
        {"us", nullptr, XKB_KEY_v, 55},
        {"us", nullptr, XKB_KEY_Control_L, 37},
        {"us", nullptr, XKB_KEY_Shift_L, 50},
        {"us", nullptr, XKB_KEY_Tab, 23},
        {"us", nullptr, XKB_KEY_Return, 36},
        {"us", nullptr, XKB_KEY_V, 55}, // only shifted: the same key
        {"us", "dvorak", XKB_KEY_v, 60},
        {"us", "dvorak", XKB_KEY_Control_L, 37},
        {"fr", nullptr, XKB_KEY_v, 55},
        {"de", nullptr, XKB_KEY_v, 55},
        {"jp", nullptr, XKB_KEY_v, 55},
        {"jp", nullptr, XKB_KEY_Return, 36},
        {"us", nullptr, XKB_KEY_Greek_alpha, 0}, // not on the board at all
        {"ru", nullptr, XKB_KEY_v, 0},           // a layout without Latin letters
        {"ru,us", nullptr, XKB_KEY_v, 55},       // found in the second layout
        {"us,ru", "dvorak,", XKB_KEY_v, 60},     // the first layout wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + (c.variant ? c.variant : ""));
        const KeymapPtr keymap = keymapFromNames(c.layout, c.variant);
        ASSERT_TRUE(keymap) << "xkb-data missing?";
        EXPECT_EQ(keycodeForKeysym(keymap.get(), 0, c.keysym), c.keycode);
    }
}

TEST(WaylandKeymap, ALayoutOtherThanTheFirstIsSearchedFirstWhenActive) {
    const KeymapPtr keymap = keymapFromNames("us,us", ",dvorak");
    ASSERT_TRUE(keymap);
    EXPECT_EQ(keycodeForKeysym(keymap.get(), 0, XKB_KEY_v), 55u);
    EXPECT_EQ(keycodeForKeysym(keymap.get(), 1, XKB_KEY_v), 60u);
    EXPECT_EQ(keycodeForKeysym(keymap.get(), 7, XKB_KEY_v), 55u); // no such layout: any
    EXPECT_EQ(keycodeForKeysym(nullptr, 0, XKB_KEY_v), 0u);
}

TEST(WaylandKeymap, TheTextACompositorSendsRoundTrips) {
    // The user's keymap comes as text and is uploaded again as text to the virtual keyboard.
    const KeymapPtr dvorak = keymapFromNames("us", "dvorak");
    ASSERT_TRUE(dvorak);
    const std::string text = keymapText(dvorak.get());
    const KeymapPtr again = keymapFromText(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(keycodeForKeysym(again.get(), 0, XKB_KEY_v), 60u);
    EXPECT_FALSE(keymapFromText("xkb_keymap { this is no keymap"));
    EXPECT_FALSE(keymapFromText(""));
}

TEST(WaylandPasteChord, TerminalsAreToldByAppIdAndShareTheX11Table) {
    struct Case {
        const char* appId;
        PasteChord chord;
    };
    const Case cases[] = {
        {"foot", PasteChord::ControlShiftV},
        {"footclient", PasteChord::ControlShiftV},
        {"Alacritty", PasteChord::ControlShiftV},
        {"kitty", PasteChord::ControlShiftV},
        {"org.gnome.Console", PasteChord::ControlShiftV},
        {"org.gnome.Terminal", PasteChord::ControlShiftV},
        {"org.kde.konsole", PasteChord::ControlShiftV},
        {"chromium", PasteChord::ControlV},
        {"firefox", PasteChord::ControlV},
        {"", PasteChord::ControlV},
        {"XTerm", PasteChord::ControlV}, // an X11 class is no app_id
        {"Foot", PasteChord::ControlV},  // app_ids are matched exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(pasteChordForAppId(c.appId), c.chord) << c.appId;
    // The X11 side of the same table is unchanged, and an app_id is no X11 class.
    EXPECT_EQ(pasteChordForClass("XTerm"), PasteChord::ShiftInsertPrimary);
    EXPECT_EQ(pasteChordForClass("Alacritty"), PasteChord::ControlShiftV);
    EXPECT_EQ(pasteChordForClass("foot"), PasteChord::ControlV);
    EXPECT_EQ(pasteChordForClass(""), PasteChord::ControlV);
}

TEST(WaylandClipboard, OnlyReadsOfTheLatestSourceCountAfterTheChord) {
    // A step is one event the compositor passes on; the count and "taken" are checked after
    // each. A line is delivered when the count grew after the chord.
    enum Event { NewSource, ReadCurrent, ReadOld, CancelCurrent, CancelOld };
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::uint64_t count;
        bool taken;
    };
    const Case cases[] = {
        {"nothing set yet", {}, 0, true},
        {"set, not read", {NewSource}, 0, false},
        {"read once by the target", {NewSource, ReadCurrent}, 1, true},
        {"Chromium reads twice", {NewSource, ReadCurrent, ReadCurrent}, 2, true},
        {"a late read of the line before", {NewSource, NewSource, ReadOld}, 0, false},
        {"the old source cancelled", {NewSource, NewSource, CancelOld}, 0, false},
        {"a clipboard manager took over", {NewSource, CancelCurrent}, 0, true},
        {"a new line starts again at 0", {NewSource, ReadCurrent, NewSource}, 0, false},
        {"taken back by a new line", {NewSource, CancelCurrent, NewSource}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardReads reads;
        std::uint64_t current = 0, old = 0;
        for (Event e : c.events) {
            switch (e) {
            case NewSource:
                old = current;
                current = reads.newSource();
                break;
            case ReadCurrent:
                reads.read(current);
                break;
            case ReadOld:
                reads.read(old);
                break;
            case CancelCurrent:
                reads.cancelled(current);
                break;
            case CancelOld:
                reads.cancelled(old);
                break;
            }
        }
        EXPECT_EQ(reads.count(), c.count);
        EXPECT_EQ(reads.taken(), c.taken);
    }
}

TEST(BackendChoice, WaylandIsTriedInItsSessionOrWhenAskedFor) {
    struct Case {
        BackendKind requested;
        bool waylandSession;
        bool tried;
    };
    const Case cases[] = {
        {BackendKind::Auto, true, true},    {BackendKind::Auto, false, false},
        {BackendKind::Wayland, true, true}, {BackendKind::Wayland, false, true},
        {BackendKind::X11, true, false},    {BackendKind::X11, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shouldTryWayland(c.requested, c.waylandSession), c.tried)
            << int(c.requested) << " session " << c.waylandSession;
    EXPECT_EQ(parseBackendName("wayland"), BackendKind::Wayland);
    EXPECT_EQ(parseBackendName("X11"), BackendKind::X11);
    EXPECT_EQ(parseBackendName("Auto"), BackendKind::Auto);
    EXPECT_EQ(parseBackendName("xwayland"), std::nullopt);
    EXPECT_EQ(parseBackendName(""), std::nullopt);
}

TEST(BackendChoice, TheUserIsToldWhenWaylandWindowsAreOutOfReach) {
    const std::u16string gnome = backendNotice(BackendKind::Auto, WaylandOutcome::NoRoute);
    // Says what is impossible there and what still works.
    EXPECT_NE(gnome.find(u"GNOME"), std::u16string::npos);
    EXPECT_NE(gnome.find(u"送信先に選ぶことができません"), std::u16string::npos);
    EXPECT_NE(gnome.find(u"XWayland"), std::u16string::npos);
    EXPECT_NE(gnome.find(u"X11 バックエンド"), std::u16string::npos);
    EXPECT_EQ(backendNotice(BackendKind::Wayland, WaylandOutcome::NoRoute), gnome);

    EXPECT_TRUE(backendNotice(BackendKind::Auto, WaylandOutcome::Ready).empty());
    EXPECT_TRUE(backendNotice(BackendKind::Auto, WaylandOutcome::NotTried).empty());
    EXPECT_TRUE(backendNotice(BackendKind::X11, WaylandOutcome::NotTried).empty());
    // No compositor: worth a word only when Wayland was asked for.
    EXPECT_TRUE(backendNotice(BackendKind::Auto, WaylandOutcome::NoCompositor).empty());
    EXPECT_FALSE(backendNotice(BackendKind::Wayland, WaylandOutcome::NoCompositor).empty());
}

TEST(WaylandClipboard, TheTextReachesItsReaderAndAReaderThatLeftDoesNotEndTheProgram) {
    // A long text goes from a thread of its own: the reader drains the pipe meanwhile.
    for (const std::size_t size : {std::size_t(24), std::size_t(200000)}) {
        SCOPED_TRACE(size);
        std::string text;
        while (text.size() < size)
            text += "♪① こんにちは〜";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        writeAndClose(fds[1], text);
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        EXPECT_EQ(got, text);
    }
    // The reader closed its end first: the write fails with EPIPE and SIGPIPE, whose default
    // would end the program, is neither delivered nor left pending.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    writeAndClose(fds[1], "♪② 読まれない");
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(WaylandKeymap, AKeymapPassedAsAFileIsReadBackWhole) {
    const KeymapPtr keymap = keymapFromNames("us", "dvorak");
    ASSERT_TRUE(keymap);
    const std::string text = keymapText(keymap.get());
    const int fd = keymapFile(text);
    ASSERT_GE(fd, 0);
    // The compositor's size counts the terminating NUL, which the text read back leaves out.
    EXPECT_EQ(readKeymap(fd, static_cast<std::uint32_t>(text.size() + 1)), text);
    EXPECT_EQ(readKeymap(-1, 100), "");
}
