#include "platform/codepage.h"
#include "support/wine.h"

#include <QString>
#include <gtest/gtest.h>

using namespace lumicue::platform;

namespace {

std::u16string u16(const QString& s) {
    return s.toStdU16String();
}

struct CountCase {
    const char* what;
    QString text;
    std::size_t bytes;
};

void expectCounts(std::initializer_list<CountCase> cases) {
    for (const CountCase& c : cases)
        EXPECT_EQ(cp932ByteCount(u16(c.text)), c.bytes) << c.what;
}

} // namespace

// Expected byte counts come from Python's cp932 codec (errors="replace"), which agrees with
// Windows' code page 932 for these characters.
TEST(CodepageCp932Test, ByteCountsMatchWindowsCodePage932) {
    expectCounts({
        {"empty", "", 0},
        {"ASCII", "abc XYZ 0123!", 13},
        {"fullwidth tilde U+FF5E", "\uFF5E", 2},
        {"circled one", "①⑳", 4},
        {"half-width katakana", "ｱｲｳｰﾟ", 5},
        {"hiragana", "あいう", 6},
        {"kanji", "漢字", 4},
        {"eighth note", "♪", 2},
        {"NEC special", "㈱", 2},
        {"euro sign, not in cp932", "\u20AC", 1},
        {"a with macron, not in cp932", "\u0101", 1},
        {"lone high surrogate", QString(QChar(0xD83D)), 1},
    });
}

// Windows writes 〜 and − by best fit as their full-width look-alikes, two bytes each; a
// character outside the BMP is one character that 932 cannot hold.
TEST(CodepageCp932Test, ByteCountsOfBestFitAndNonBmpCharacters) {
    if (lumicue::testing::runningUnderWine())
        GTEST_SKIP() << "Wine's code page 932 has no best-fit entries (〜 U+301C and − U+2212 "
                        "become one default byte each) and writes a default byte for each "
                        "half of a surrogate pair; Windows' counts cannot be checked under Wine";
    expectCounts({
        {"wave dash U+301C", "\u301C", 2},
        {"minus sign U+2212", "\u2212", 2},
        {"emoji outside the BMP", "\U0001F600", 1},
        {"mixed lyric", "♪君の〜声が−聞こえるｱ!\U0001F3B5",
         2 + 2 + 2 + 2 + 2 + 2 + 2 + 2 + 2 + 2 + 2 + 1 + 1 + 1},
    });
}

TEST(CodepageCp932Test, DecodesAndReplacesInvalidBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        QString text;
    };
    const Case cases[] = {
        {"ASCII", "abc", "abc"},
        {"wave dash", "\x81\x60", "\uFF5E"},
        {"minus", "\x81\x7C", "\uFF0D"},
        {"circled one", "\x87\x40", "①"},
        {"half-width katakana", "\xB1\xB2", "ｱｲ"},
        {"kanji", "\x8A\xBF\x8E\x9A", "漢字"},
        // Python's cp932 agrees on these; it maps the unused single bytes 0x80, 0xA0 and
        // 0xFD..0xFF to private-use characters where iconv gives U+FFFD, so they are left out.
        {"invalid trail byte", "a\x81 b", "a\uFFFD b"},
        {"unassigned lead byte",
         "a\x85\x40"
         "b",
         "a\uFFFD@b"},
        {"truncated pair at end", "a\x82", "a\uFFFD"},
        {"line breaks kept", "a\r\nb", "a\r\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeCp932(c.bytes), u16(c.text)) << c.what;
}
