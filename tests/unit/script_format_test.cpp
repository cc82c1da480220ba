#include "cues/script_format.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// One line as the import treats it: parse, then the recompute that trims the text.
CueRow importOne(const QString& line) {
    const ParsedLine parsed = parseScriptLine(line);
    CueRow row{parsed.time, {}, {}, parsed.text, {}, parsed.mode};
    int countIndex = 1;
    recomputeRow(row, 45, countIndex);
    return row;
}

} // namespace

TEST(ScriptFormatTest, ParseTable) {
    struct Case {
        const char* line;
        const char* time;
        const char* mode;
        const char* text;
    };
    const Case cases[] = {
        {"[00:10]abc", "00:10.00", "", "abc"},
        {"[01:02.50] abc", "01:02.50", "", "abc"},
        {"(00:10)abc", "00:10.00", "表示", "abc"},
        {"(00:10.25)abc", "00:10.25", "表示", "abc"},
        {"[00:10][00:12.50]abc", "00:12.50", "", "abc"},
        {"[00:10](00:12)abc", "00:12.00", "表示", "abc"},
        {"[00:10][00:20]abc", "00:10.00", "", "[00:20]abc"},
        {"(00:05)[00:06]abc", "00:05.00", "表示", "[00:06]abc"},
        {"[0:10]abc", "", "", "[0:10]abc"},
        {"[00:10 ]abc", "", "", "[00:10 ]abc"},
        {"[00:10]", "00:10.00", "", ""},
        {"[99:99.99]@", "99:99.99", "", "@"},
        // All four shapes, each once, in order: the last gives the time.
        {"[00:01][00:02.00](00:03)(00:04.50)x", "00:04.50", "表示", "x"},
        {"[00:10.50][00:11]abc", "00:10.50", "", "[00:11]abc"},
        {"[01:75]abc", "01:75.00", "", "abc"},
        {"abc", "", "", "abc"},
        {"", "", "", ""},
        {"  [00:10]  abc  ", "00:10.00", "", "abc"},
        {"\t[00:10]abc\t", "00:10.00", "", "abc"},
        // Ideographic spaces: before the tag they are trimmed, inside the text kept as ASCII.
        {"\u3000\u3000[00:10]\u3000歌\u3000詞\u3000", "00:10.00", "", "歌 詞"},
        // Full-width brackets, digits and colon are not tags.
        {"［00:10］abc", "", "", "［00:10］abc"},
        {"[００:１０]abc", "", "", "[００:１０]abc"},
        {"（00:10）abc", "", "", "（00:10）abc"},
        {"[00：10]abc", "", "", "[00：10]abc"},
        {"[00:10)abc", "", "", "[00:10)abc"},
        {"[00:10.5]abc", "", "", "[00:10.5]abc"},
        {"x[00:10]abc", "", "", "x[00:10]abc"},
        {"[ab:cd]abc", "", "", "[ab:cd]abc"},
        {"×", "", "", "×"},
    };
    for (const Case& c : cases) {
        const CueRow row = importOne(QString::fromUtf8(c.line));
        EXPECT_EQ(row.time, QString::fromUtf8(c.time)) << c.line;
        EXPECT_EQ(row.mode, QString::fromUtf8(c.mode)) << c.line;
        EXPECT_EQ(row.text, QString::fromUtf8(c.text)) << c.line;
    }
}

TEST(ScriptFormatTest, LineBreaks) {
    struct Case {
        const char* what;
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"one line", "a", {"a"}},
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"LF", "a\nb", {"a", "b"}},
        {"CR", "a\rb", {"a", "b"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty middle line", "a\n\nb", {"a", "", "b"}},
        {"final break opens no line", "a\nb\n", {"a", "b"}},
        {"final CR LF", "a\r\n", {"a"}},
        {"two final breaks", "a\nb\n\n", {"a", "b", ""}},
        {"two final CR LF", "a\r\n\r\n", {"a", ""}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"only a break", "\n", {""}},
        // What the memo's document can only show as a new line ends a line everywhere.
        {"line separator", "a\u2028b", {"a", "b"}},
        {"paragraph separator", "a\u2029b\u2029", {"a", "b"}},
        {"frame marks", "a\uFDD0b\uFDD1c", {"a", "b", "c"}},
        {"separator then LF is two breaks", "a\u2029\nb", {"a", "", "b"}},
        {"other marks stay text", "a\u0085b\u000Bc\uFDD2d", {"a\u0085b\u000Bc\uFDD2d"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitScriptLines(c.text), c.lines) << c.what;
        // The memo holds normalised text; it must split into the same lines.
        EXPECT_EQ(splitScriptLines(normalizeLineBreaks(c.text)), c.lines) << c.what;
        EXPECT_EQ(importScript(c.text, 45).size(), static_cast<std::size_t>(c.lines.size()))
            << c.what;
    }
    EXPECT_EQ(normalizeLineBreaks("a\r\nb\rc\nd\r\n\r\n"), "a\nb\nc\nd\n\n");
    EXPECT_EQ(normalizeLineBreaks("a\u2028b\u2029c\uFDD0d\uFDD1\u00A0"), "a\nb\nc\nd\n\u00A0");
}

TEST(ScriptFormatTest, ImportNumbersTimedRowsAndWrapsMarks) {
    QString script;
    for (int i = 0; i < 25; ++i)
        script += QStringLiteral("[00:%1]line %1\n").arg(i, 2, 10, QChar(u'0'));
    const auto rows = importScript(script, 45);
    ASSERT_EQ(rows.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        const int mark = i < 20 ? i + 1 : i - 19;
        EXPECT_EQ(rows[i].pre, QString(QChar(char16_t(0x2460 + mark - 1)))) << i;
        EXPECT_EQ(rows[i].text, QStringLiteral("line %1").arg(i, 2, 10, QChar(u'0')));
    }
    EXPECT_EQ(rows[19].pre, "⑳");
    EXPECT_EQ(rows[24].pre, "⑤");

    // Untagged rows take no mark; every import starts again at ①.
    const auto mixed = importScript("[00:01]a\nb\n(00:02)c\n", 45);
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(mixed[0].pre, "①");
    EXPECT_EQ(mixed[1].pre, "");
    EXPECT_EQ(mixed[2].pre, "②");
    EXPECT_EQ(mixed[2].mode, "表示");
}

TEST(ScriptFormatTest, ImportAppliesLineLimit) {
    const QString longLine = QString(46, QChar(u'あ'));
    const auto rows = importScript("[00:01]" + longLine + "\n" + longLine.left(45), 45);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].charCount, "×46");
    EXPECT_EQ(rows[0].byteCount, "92");
    EXPECT_EQ(rows[1].charCount, "45");
}
