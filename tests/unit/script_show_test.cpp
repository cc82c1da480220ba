// lumicue-script show, run as the performer runs it.

#include "support/file_bytes.h"
#include "support/script_tool_run.h"
#include "support/test_data.h"
#include "support/wine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using lumicue::testing::writeBytes;

// Prepends the subcommand, so each case lists only the options and file it passes to show.
ToolResult runShow(const QStringList& args) {
    return runScriptTool(QStringList{"show"} + args);
}

QString scriptPath(const char* name) {
    return testDataPath(QStringLiteral("scripts/") + name);
}

// Fields, TAB-separated, as the command prints them.
QByteArray line(std::initializer_list<const char*> fields) {
    // Joins the fields with TAB and ends the row with a newline, so line({"a", "1"}) gives
    // "a\t1\n" and an empty field leaves two TABs side by side.
    QList<QByteArray> parts;
    for (const char* f : fields)
        parts.append(QByteArray(f));
    return parts.join('\t') + "\n";
}

// Builds the four expected rows of the lyrics scripts. Only the first row's text and fifth field
// vary, so each encoding case can supply its own reading of 〜 and −.
QByteArray lyricsRows(const char* firstText, const char* firstBytes) {
    return line({"00:10.00", "6", "①", firstText, firstBytes, ""}) +
           line({"00:12.50", "6", "②", "ｱｲｳ 表示", "8", "表示"}) +
           line({"", "0", "", "", "0", ""}) + line({"", "5", "", "plain", "5", ""});
}

// Windows writes 〜 and − in code page 932 by best fit, two bytes each; Wine's code page 932
// has no best-fit entries and writes one default byte for each.
const QByteArray kLyricsRows =
    lyricsRows("〜君の声−①", lumicue::testing::runningUnderWine() ? "10" : "12");
// Read from code page 932, they are the full-width forms, two bytes everywhere.
const QByteArray kLyricsRowsFromCp932 = lyricsRows("～君の声－①", "12");

} // namespace

TEST(ScriptShowTest, PrintsSixFieldsPerRowInEveryEncoding) {
    struct Case {
        QStringList args;
        QByteArray out;
    };
    // With --limit 5, the two rows whose second field is 6 gain a ×, while the row with 5 stays
    // unmarked, so a value equal to the limit passes. A limit of abc is still accepted with status
    // 0.
    const Case cases[] = {
        {{scriptPath("lyrics_utf8.txt")}, kLyricsRows},
        {{scriptPath("lyrics_utf8_bom.txt")}, kLyricsRows},
        {{scriptPath("lyrics_utf16le_bom.txt")}, kLyricsRows},
        {{scriptPath("lyrics_utf16be_bom.txt")}, kLyricsRows},
        {{"--encoding", "unicode", scriptPath("lyrics_utf16le.txt")}, kLyricsRows},
        {{"--encoding", "utf8", scriptPath("lyrics_utf8.txt")}, kLyricsRows},
        {{"--encoding=shift-jis", scriptPath("lyrics_cp932.txt")}, kLyricsRowsFromCp932},
        {{"--limit", "5", scriptPath("lyrics_utf8.txt")},
         QByteArray(kLyricsRows)
             .replace("00:10.00\t6", "00:10.00\t×6")
             .replace("00:12.50\t6", "00:12.50\t×6")},
        {{"--limit", "abc", scriptPath("lf_two_final_breaks_utf8.txt")},
         line({"", "1", "", "a", "1", ""}) + line({"", "1", "", "b", "1", ""}) +
             line({"", "0", "", "", "0", ""})},
    };
    // Each case must exit 0 with nothing on stderr. The trace names the arguments of a failing
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = runShow(c.args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST(ScriptShowTest, EscapesBackslashAndTabInsideFields) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("esc.txt");
    // The text is a, backslash, b, TAB, c: five characters. show doubles the backslash and writes
    // TAB as \t, so the row keeps exactly six TAB-separated fields while both counts stay 5.
    ASSERT_TRUE(writeBytes(path, "[00:01]a\\b\tc\r\n"));
    const ToolResult r = runShow({path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, line({"00:01.00", "5", "①", "a\\\\b\\tc", "5", ""}));
}

TEST(ScriptShowTest, UnreadableOrInvalidInputFailsWithOneLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Input that cannot be read or decoded exits 1: a missing file, a directory, invalid UTF-8, or
    // Shift_JIS forced through utf8. An unknown encoding, --limit without a value, and no
    // arguments at all exit 2.
    const Case cases[] = {
        {{dir.filePath("missing.txt")}, 1},
        {{dir.path()}, 1},
        {{scriptPath("utf8_invalid.txt")}, 1},
        {{"--encoding", "utf8", scriptPath("lyrics_cp932.txt")}, 1},
        {{"--encoding", "latin1", scriptPath("lyrics_utf8.txt")}, 2},
        {{"--limit"}, 2},
        {{}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = runShow(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.isEmpty());
        // Exactly one newline that is also the last byte means stderr holds a single complete
        // line.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith('\n'));
    }
}
