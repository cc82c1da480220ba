// The X11 backend's text and key helpers: what goes into a selection property and which key
// the server is asked to press.

#include "platform/hotkey_keys.h"
#include "platform/platform.h"
#include "platform/x11/x11_hotkeys.h"
#include "platform/x11/x11_text.h"

#include <gtest/gtest.h>
#include <optional>

using namespace lumicue::platform;
using namespace lumicue::platform::x11;

TEST(X11Text, Utf8RoundTripAndRepairs) {
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"♪① こんにちは",
         "\xE2\x99\xAA\xE2\x91\xA0 \xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
        {u"é\n〜", "\xC3\xA9\n\xE3\x80\x9C"},
        {u"😀", "\xF0\x9F\x98\x80"}, // a surrogate pair is one four-byte character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf8(c.text), c.utf8);
        EXPECT_EQ(fromUtf8(c.utf8), c.text);
    }
    // A lone surrogate cannot be encoded: it becomes U+FFFD instead of invalid bytes.
    EXPECT_EQ(toUtf8(u"a\xD83D"
                     "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(toUtf8(u"\xDE00"), "\xEF\xBF\xBD");
}

TEST(X11Text, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong '/'
        {"a\xE3\x81", u"a\uFFFD"},     // cut off at the end
        {"\xE3\x81"
         "b",
         u"\uFFFD"
         "b"},                                   // cut off by an ASCII byte, which survives
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\x80x", u"\uFFFDx"},                             // a stray continuation byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromUtf8(c.bytes), c.text) << "bytes of case " << &c - cases;
}

TEST(X11Text, Latin1OnlyForTextItCanHoldWhole) {
    struct Case {
        std::u16string text;
        std::optional<std::string> latin1;
    };
    const Case cases[] = {
        {u"", std::string()},      {u"café ÿ\n", std::string("caf\xE9 \xFF\n")},
        {u"café ♪", std::nullopt}, // one character outside is enough to refuse
        {u"ｶﾌｪ", std::nullopt},    // half-width katakana is not Latin-1 either
        {u"😀", std::nullopt},      // nor a surrogate pair
        {u"\u0100", std::nullopt}, // the first character past it
    };
    for (const Case& c : cases)
        EXPECT_EQ(toLatin1(c.text), c.latin1) << "case " << &c - cases;
    EXPECT_EQ(fromLatin1("caf\xE9"), u"café");
}

TEST(X11Keys, TerminalsGetTheirOwnPasteChord) {
    constexpr std::uint32_t controlL = 0xFFE3, shiftL = 0xFFE1, v = 0x76, insert = 0xFF63;
    struct Case {
        const char* windowClass;
        PasteChord chord;
        std::vector<std::uint32_t> control, letterV;
    };
    const Case cases[] = {
        {"Chromium", PasteChord::ControlV, {controlL}, {v}},
        {"Mousepad", PasteChord::ControlV, {controlL}, {v}},
        {"", PasteChord::ControlV, {controlL}, {v}},
        {"xterm", PasteChord::ControlV, {controlL}, {v}}, // the instance half, not the class
        {"XTerm", PasteChord::ShiftInsertPrimary, {shiftL}, {insert}},
        {"UXTerm", PasteChord::ShiftInsertPrimary, {shiftL}, {insert}},
        {"URxvt", PasteChord::ShiftInsertPrimary, {shiftL}, {insert}},
        {"Gnome-terminal", PasteChord::ControlShiftV, {controlL, shiftL}, {v}},
        {"konsole", PasteChord::ControlShiftV, {controlL, shiftL}, {v}},
        {"Xfce4-terminal", PasteChord::ControlShiftV, {controlL, shiftL}, {v}},
        {"Alacritty", PasteChord::ControlShiftV, {controlL, shiftL}, {v}},
        {"kitty", PasteChord::ControlShiftV, {controlL, shiftL}, {v}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowClass);
        EXPECT_EQ(pasteChordForClass(c.windowClass), c.chord);
        EXPECT_EQ(keysymsForVirtualKey(vk::Control, c.chord), c.control);
        EXPECT_EQ(keysymsForVirtualKey(vk::V, c.chord), c.letterV);
        // TAB and Enter are the same keys whatever the window.
        EXPECT_EQ(keysymsForVirtualKey(vk::Tab, c.chord), std::vector<std::uint32_t>{0xFF09});
        EXPECT_EQ(keysymsForVirtualKey(vk::Return, c.chord), std::vector<std::uint32_t>{0xFF0D});
        EXPECT_TRUE(keysymsForVirtualKey(0x41, c.chord).empty());
    }
}

// A line counts delivered once the target read the clipboard as often as one paste does: twice in
// Chromium's family (its browser process at the chord, the page when it pastes), else once.
// Firefox reads only when the page pastes, once or, with a paste handler, twice.
TEST(X11Keys, ChromiumWindowsReadTwicePerPaste) {
    struct Case {
        const char* windowClass;
        int reads;
    };
    const Case cases[] = {
        {"Chromium", 2},       {"chromium", 2},
        {"Google-chrome", 2},  {"Brave-browser", 2},
        {"Microsoft-edge", 2}, {"Vivaldi-stable", 2},
        {"firefox-esr", 1},    {"firefox", 1},
        {"Mousepad", 1},       {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readsPerPasteForClass(c.windowClass), c.reads) << c.windowClass;
}

TEST(X11Keys, VirtualKeysMapToUnshiftedKeycodes) {
    // A small keyboard map, two keysyms per keycode, starting at keycode 8.
    const std::vector<std::uint32_t> map = {
        0x0056, 0x0000, // 8: V only, as a shifted-looking single entry in the first column
        0x0000, 0x0076, // 9: v only in the second column
        0x0076, 0x0056, // 10: v unshifted
        0xFF09, 0xFE20, // 11: Tab, ISO_Left_Tab
        0xFFE3, 0x0000, // 12: Control_L
        0xFF0D, 0x0000, // 13: Return
    };
    struct Case {
        std::uint8_t virtualKey;
        std::uint8_t keycode;
    };
    const Case cases[] = {
        {vk::V, 10},      {vk::Tab, 11}, {vk::Control, 12},
        {vk::Return, 13}, {0x41, 0}, // a key the program never sends
    };
    for (const Case& c : cases)
        EXPECT_EQ(keycodeForKeysym(map, 2, 8, keysymForVirtualKey(c.virtualKey)), c.keycode)
            << "virtual key " << int(c.virtualKey);

    // Only a shifted place: taken rather than nothing. Not mapped at all: 0.
    const std::vector<std::uint32_t> shiftedOnly = {0x0000, 0x0076};
    EXPECT_EQ(keycodeForKeysym(shiftedOnly, 2, 30, 0x0076), 30);
    EXPECT_EQ(keycodeForKeysym(shiftedOnly, 2, 30, 0xFF0D), 0);
}

TEST(X11Hotkeys, GrabMasksCoverTheLocksAndOurOwnCtrl) {
    using lumicue::platform::x11::grabMasks;
    constexpr std::uint16_t shift = 1, lock = 2, control = 4, alt = 8, numLock = 16;
    struct Case {
        std::uint16_t chord;
        std::uint16_t extra;
        std::vector<std::uint16_t> masks;
    };
    const Case cases[] = {
        // F8: with any lock, and the same with our paste chord's Ctrl held.
        {0,
         control,
         {0, lock, numLock, lock | numLock, control, control | lock, control | numLock,
          control | lock | numLock}},
        // Ctrl+Alt+1 holds Ctrl already: nothing to add.
        {control | alt,
         control,
         {control | alt, control | alt | lock, control | alt | numLock,
          control | alt | lock | numLock}},
        {shift, 0, {shift, shift | lock, shift | numLock, shift | lock | numLock}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grabMasks(c.chord, numLock, c.extra), c.masks) << c.chord;
}

TEST(X11Hotkeys, KeysymsOfQtKeys) {
    using lumicue::platform::x11KeysymForKey;
    const std::pair<std::uint32_t, std::optional<std::uint32_t>> cases[] = {
        {0x01000037, 0xffc5}, // F8
        {0x01000030, 0xffbe}, // F1
        {0x01000052, 0xffe0}, // F35
        {'A', 'a'},           // letters by their lower-case keysym
        {'Z', 'z'},
        {'1', '1'},
        {' ', ' '},
        {'!', '!'},
        {0x01000017, 0xff56},       // PgDown
        {0x01000016, 0xff55},       // PgUp
        {0x01000005, 0xff8d},       // keypad Enter
        {0x01000083, 0x1008ff17},   // media next
        {0x01000020, std::nullopt}, // Shift alone is no hotkey
        {0x3042, std::nullopt},     // あ: no key of its own
    };
    for (const auto& [qt, keysym] : cases)
        EXPECT_EQ(x11KeysymForKey(qt), keysym) << std::hex << qt;
}
