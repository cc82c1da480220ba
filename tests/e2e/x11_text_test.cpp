// The X11 backend's text and key helpers: what goes into a selection property and which key
// the server is asked to press.

#include "platform/platform.h"
#include "platform/x11/x11_text.h"

#include <gtest/gtest.h>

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

TEST(X11Text, Latin1KeepsWhatItCanAndMarksTheRest) {
    EXPECT_EQ(toLatin1(u"café ♪😀"), "caf\xE9 ??");
    EXPECT_EQ(fromLatin1("caf\xE9"), u"café");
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
