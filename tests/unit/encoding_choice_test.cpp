// The encoding a file is read in, and the refusal of a reading that would be mojibake.

#include "cues/encoding_choice.h"
#include "cues/memo_file.h"
#include "support/test_data.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

QByteArray fixture(const char* name) {
    QFile f(testDataPath(QStringLiteral("scripts/") + QString::fromLatin1(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(EncodingChoiceTest, ByteOrderMarkThenUtf8ThenTheChoiceAndMojibakeIsRefused) {
    struct Case {
        const char* file;
        int chosen;           // 0 UNICODE, 1 UTF8, 2 SHIFT-JIS
        const char* label;    // nullptr: refused
        const char* proposed; // the encoding the refusal names ("" when none fits)
    };
    const Case cases[] = {
        // A mark decides, whatever was chosen.
        {"lyrics_utf8_bom.txt", 2, "UTF8（BOM）", nullptr},
        {"lyrics_utf16le_bom.txt", 2, "UNICODE（BOM）", nullptr},
        {"lyrics_utf16be_bom.txt", 1, "UTF-16BE（BOM）", nullptr},
        // Valid UTF-8 with more than ASCII is UTF-8, whatever was chosen (an even length
        // used to be read as UTF-16).
        {"lyrics_utf8.txt", 0, "UTF8（自動判定）", nullptr},
        {"lyrics_utf8.txt", 2, "UTF8（自動判定）", nullptr},
        // Otherwise the choice stands when it reads cleanly.
        {"lyrics_cp932.txt", 2, "SHIFT-JIS", nullptr},
        {"lyrics_utf16le.txt", 0, "UNICODE", nullptr},
        // And is refused, naming the one that fits, when it would be mojibake.
        {"lyrics_cp932.txt", 0, nullptr, "SHIFT-JIS"},
        {"lyrics_cp932.txt", 1, nullptr, "SHIFT-JIS"},
        {"lyrics_utf16le.txt", 2, nullptr, "UNICODE"},
        {"lyrics_utf16le.txt", 1, nullptr, "UNICODE"},
        {"cp932_invalid_bytes.txt", 2, nullptr, ""},
        {"utf8_invalid.txt", 1, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " chosen " + std::to_string(c.chosen));
        const QByteArray bytes = fixture(c.file);
        ASSERT_FALSE(bytes.isEmpty());
        const auto result = decodeWithChoice(bytes, c.chosen);
        if (c.label) {
            ASSERT_TRUE(std::holds_alternative<ChosenDecoding>(result))
                << std::get<ReadError>(result).message.toStdString();
            const auto& read = std::get<ChosenDecoding>(result);
            EXPECT_EQ(read.encodingLabel, QString::fromUtf8(c.label));
            // (Code page 932 has its own tilde and minus: the words are compared.)
            const QString first = read.text.section(u'\n', 0, 0);
            EXPECT_TRUE(first.startsWith(QStringLiteral("[00:10]")) &&
                        first.contains(QStringLiteral("君の声")))
                << first.toStdString();
            EXPECT_FALSE(holdsMojibakeSign(read.text));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ReadError>(result));
        const QString message = std::get<ReadError>(result).message;
        EXPECT_TRUE(message.contains(QStringLiteral("文字化け"))) << message.toStdString();
        if (*c.proposed)
            EXPECT_TRUE(message.contains(QStringLiteral("「%1」を選んで").arg(c.proposed)))
                << message.toStdString();
        else
            EXPECT_TRUE(message.contains(QStringLiteral("どれで読んでも")))
                << message.toStdString();
    }
}

TEST(EncodingChoiceTest, PlainAsciiReadsAsTextEvenWhenUnicodeIsChosen) {
    const auto result = decodeWithChoice("[00:01]abc\r\n[00:02]def\r\n", 0);
    ASSERT_TRUE(std::holds_alternative<ChosenDecoding>(result));
    EXPECT_EQ(std::get<ChosenDecoding>(result).text,
              QStringLiteral("[00:01]abc\r\n[00:02]def\r\n"));
}

TEST(EncodingChoiceTest, MojibakeSigns) {
    EXPECT_FALSE(holdsMojibakeSign(QStringLiteral("a\tb\r\nあ〜")));
    for (char16_t c : {u'\0', u'\x01', u'\x1b', u'\x7f', u'\x85', u'\xFFFD'})
        EXPECT_TRUE(holdsMojibakeSign(QString(QChar(c)))) << int(c);
}

TEST(MemoLrcTest, LrcIsToldFromAScriptByItsTagsAtTheTopOrItsWordTags) {
    struct Case {
        const char* text;
        bool lrc;
    };
    const Case cases[] = {
        {"[ti:Song]\n[00:01.00]a\n", true},
        {"\n  [ar:Singer]\n[00:01.00]a\n", true},
        {"[offset:+200]\n[00:01.00]a\n", true},
        {"[00:01.00]<00:01.00>a <00:01.50>b\n", true},
        {"[00:01.00]a\n[00:02.00]b\n", false},
        {"(00:01)a\n[ti:late]\n", false}, // a tag below the top is the script's own text
        {"a <b> c\n", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looksLikeLrc(QString::fromUtf8(c.text)), c.lrc) << c.text;
}
