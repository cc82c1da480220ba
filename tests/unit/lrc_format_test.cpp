/*
 * Checks convertLrcToScript, which turns LRC text into script text, and formatLrcText, which
 * writes cue rows back out as LRC, mostly by comparing the rows importScript makes of the result.
 * The conversion table covers ID tags, offsets, repeated and spaced leading tags, time parsing and
 * rounding, removal of word timing and inline tags, trimming and line endings. Further tests check
 * the source line and notes kept for each script line, the rows the writer leaves out, a
 * write-and-read-back round trip, recognition of ID tags and .lrc names, and where checkLrcScript
 * places its findings.
 */
#include "cues/lrc_check.h"
#include "cues/lrc_format.h"
#include "cues/script_format.h"
#include "support/print_qstring.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// "time|text" for every row the import makes of the converted script; "(time)" marks a
// display-only row, which the conversion must never give.
QStringList importedRows(const QString& scriptText) {
    QStringList out;
    for (const CueRow& row : importScript(scriptText, 45)) {
        const QString time = row.mode.isEmpty() ? row.time : QStringLiteral("(%1)").arg(row.time);
        out << time + u'|' + row.text;
    }
    return out;
}

// Converting and then importing checks what the cue list finally holds, rather than the
// intermediate script text.
QStringList rowsOfLrc(const QString& lrc) {
    return importedRows(convertLrcToScript(lrc).text);
}

} // namespace

// Rounding is half up to hundredths and may carry: 23.456 becomes 23.46, 23.454 becomes 23.45,
// 24.455 becomes 24.46, and 0:59.999 carries to 01:00.00. 59:59.995 would round up to an hour and
// is dropped, while 59:59.994 stays as 59:59.99.
TEST(LrcFormatTest, ConversionTable) {
    struct Case {
        const char* name;
        const char* lrc;
        std::vector<const char*> rows;
    };
    // The offset in milliseconds is subtracted: +500 takes 10.00 to 9.50, and -250 takes it to
    // 10.25. With +1500, both 1.00 and 0.50 stop at 0.00 and keep their file order, while 3.00
    // becomes 1.50.
    const Case cases[] = {
        {"ID tags give no row",
         "[ti:夜空のうた]\n[ar:星野ミク]\n[al:はじまり]\n[au:作詞 山田]\n[by:lrc作者]\n"
         "[length: 3:45]\n[re:editor]\n[ve:1.0]\n[#:comment]\n[la:ja]\n[00:12.00]夜空に光る",
         {"00:12.00|夜空に光る"}},
        {"positive offset comes sooner", "[offset:+500]\n[00:10.00]星", {"00:09.50|星"}},
        {"negative offset comes later", "[offset:-250]\n[00:10.00]星", {"00:10.25|星"}},
        {"offset with blanks and no sign", "[offset: 1000 ]\n[00:10.00]星", {"00:09.00|星"}},
        {"offset after the lyrics applies too", "[00:10.00]星\n[offset:1000]", {"00:09.00|星"}},
        {"offset stops at the start, file order kept",
         "[offset:+1500]\n[00:01.00]一\n[00:00.50]二\n[00:03.00]三",
         {"00:00.00|一", "00:00.00|二", "00:01.50|三"}},
        {"offset that is no number is ignored",
         "[offset:abc]\n[offset:1.5]\n[00:10.00]星",
         {"00:10.00|星"}},
        {"empty offset means none", "[offset:]\n[00:10.00]星", {"00:10.00|星"}},
        {"repeated chorus: a row per leading tag, in time order",
         "[00:15.80][01:20.10]サビ　きらめいて\n[00:20.00]Aメロ",
         {"00:15.80|サビ きらめいて", "00:20.00|Aメロ", "01:20.10|サビ きらめいて"}},
        {"blanks between and inside leading tags",
         "[00:15.80] [ 01:20.10 ]  サビ",
         {"00:15.80|サビ", "01:20.10|サビ"}},
        {"equal times keep file order",
         "[00:10.00]一\n[00:05.00][00:10.00]二\n[00:10.00]三",
         {"00:05.00|二", "00:10.00|一", "00:10.00|二", "00:10.00|三"}},
        {"one minute digit, three fraction digits, rounding to hundredths",
         "[1:02.00]a\n[00:23.456]b\n[00:23.454]c\n[00:24.455]d\n[00:25.5]e\n[00:26]f\n[00:27.]g",
         {"00:23.45|c", "00:23.46|b", "00:24.46|d", "00:25.50|e", "00:26.00|f", "00:27.00|g",
          "01:02.00|a"}},
        {"seconds past 59 and rounding carry into the minute",
         "[0:75.00]a\n[00:59.999]b\n[12:59.996]c",
         {"01:00.00|b", "01:15.00|a", "13:00.00|c"}},
        {"an hour or later gives no row",
         "[59:59.994]a\n[59:59.995]b\n[123:00.00]c\n[60:00]d",
         {"59:59.99|a"}},
        {"not time tags: no row",
         "[00:23.4567]a\n[00:1.00]b\n[００:１０]c\n(00:10)d\n[00:10:16]e\n<00:10.00>f",
         {}},
        {"word timing removed",
         "[00:19.20]<00:19.20>夜<00:19.60>空<00:20.00>\n[00:21.00]<00:21.00>Hello <00:21.50>world",
         {"00:19.20|夜空", "00:21.00|Hello world"}},
        {"time tags inside the line removed, the first one timed",
         "[00:10.00]夜空[00:12.00]の歌[ 0:13 ]",
         {"00:10.00|夜空の歌"}},
        {"tags joined by a removal are removed too",
         "[00:10.00]a<0<00:01.00>0:02.00>b",
         {"00:10.00|ab"}},
        {"trimmed as the import trims",
         "\u3000 [00:10.00]\u3000歌\u3000詞\u3000\t",
         {"00:10.00|歌 詞"}},
        {"untimed and empty lines give no row",
         "歌詞だけの行\n\n[00:10.00]\n[00:11.00]   <00:11.50>\n[00:12.00]x",
         {"00:12.00|x"}},
        {"text that looks like a display tag stays text in write mode",
         "[00:10.00](00:12)ラ\n[00:11.00] (00:12.50)ラ",
         {"00:10.00|(00:12)ラ", "00:11.00|(00:12.50)ラ"}},
        {"brackets that are no time stay in the text",
         "[00:10.00][Chorus]ラララ\n[00:11.00][ti:x]",
         {"00:10.00|[Chorus]ラララ", "00:11.00|[ti:x]"}},
        {"CR LF and lone CR",
         "[00:01.00]a\r\n[00:02.00]b\r[00:03.00]c\r\n",
         {"00:01.00|a", "00:02.00|b", "00:03.00|c"}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const char* r : c.rows)
            expected << QString::fromUtf8(r);
        EXPECT_EQ(rowsOfLrc(QString::fromUtf8(c.lrc)), expected) << c.name;
    }
}

// Input lines count from 1. The b line is the third, so both of its rows map back to 3, while a
// maps to 7. The ID tag and the empty fifth line give no note; the bad offset, the untimed line
// and the late time give one each.
TEST(LrcFormatTest, ScriptLinesCarryTheirSourceLineAndTheNotesSayWhatWasDropped) {
    const LrcScript script = convertLrcToScript(
        QStringLiteral("[ti:t]\n[offset:+x]\n[00:20.00][00:05.00]b\nplain\n\n[75:00.00]late\n"
                       "[00:10.00]a"));
    // The converted script ends every line with LF, while formatLrcText writes CRLF.
    EXPECT_EQ(script.text, QStringLiteral("[00:05.00]b\n[00:10.00]a\n[00:20.00]b\n"));
    EXPECT_EQ(script.sourceLines, (std::vector<int>{3, 7, 3}));
    ASSERT_EQ(script.notes.size(), 3u);
    EXPECT_EQ(script.notes[0].line, 2);
    EXPECT_EQ(script.notes[0].issue, LrcIssue::OffsetNotNumber);
    EXPECT_TRUE(script.notes[0].message.contains(QStringLiteral("'+x'")));
    EXPECT_EQ(script.notes[1].line, 4);
    EXPECT_EQ(script.notes[1].issue, LrcIssue::NoTime);
    EXPECT_EQ(script.notes[2].line, 6);
    EXPECT_EQ(script.notes[2].issue, LrcIssue::TimeTooLate);
}

// Two of the eight rows fit. The other six have no time, a display mode, empty text, a minute of
// 75, seconds of 75, or 99:99.99. Text that looks like a display tag is written as it is.
TEST(LrcFormatTest, FormatWritesTimedWriteModeRowsAndCountsTheRest) {
    auto row = [](const char* time, const char* text, const char* mode = "") {
        return CueRow{QString::fromUtf8(time), {}, {},
                      QString::fromUtf8(text), {}, QString::fromUtf8(mode)};
    };
    const std::vector<CueRow> rows = {
        row("00:10.00", "夜空に"),     row("", "時間なし"),  row("00:12.00", "表示だけ", "表示"),
        row("01:02.50", "(00:12)ラ"),  row("00:13.00", ""),  row("75:00.00", "一時間過ぎ"),
        row("00:75.00", "秒が60以上"), row("99:99.99", "@"),
    };
    const LrcText lrc = formatLrcText(rows);
    EXPECT_EQ(lrc.text, QStringLiteral("[00:10.00]夜空に\r\n[01:02.50](00:12)ラ\r\n"));
    EXPECT_EQ(lrc.leftOut, 6);
}

// The ID and offset tags give no rows and the first line gives two, so there are six rows. An
// offset of -120 moves 1.234 seconds to 1.354, ending at 00:01.35. The written text has no offset
// tag, so its rows must match the already shifted ones.
TEST(LrcFormatTest, WrittenRowsReadBackTheSame) {
    const QString lrc = QStringLiteral("[ti:x]\n[offset:-120]\n[00:01.234][00:40.00] サビ　(1)\n"
                                       "[00:02.00](00:12)ラ<00:02.50>ラ\n[00:03.00][Chorus]\n"
                                       "[00:04.00]@\n[00:59.00]  end  ");
    const std::vector<CueRow> first = importScript(convertLrcToScript(lrc).text, 45);
    ASSERT_EQ(first.size(), 6u);
    const LrcText written = formatLrcText(first);
    EXPECT_EQ(written.leftOut, 0);
    EXPECT_EQ(importedRows(convertLrcToScript(written.text).text),
              importedRows(convertLrcToScript(lrc).text));
}

// ID tags may have leading blanks, including U+3000, and blanks inside the brackets. They need a
// colon, a closing bracket and the start of the line. The .lrc extension matches in any case, but
// only as the last extension.
TEST(LrcFormatTest, TagAndFileNameRecognition) {
    for (const char* yes : {"[ti:夜空]", " [offset:+500]", "\u3000[#:memo]", "[ ar : x ]abc"})
        EXPECT_TRUE(startsWithLrcIdTag(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"[00:10]x", "[Chorus]", "[ti x]", "x[ti:y]", "[ti:open", "[1a:b]"})
        EXPECT_FALSE(startsWithLrcIdTag(QString::fromUtf8(no))) << no;
    for (const char* yes : {"song.lrc", "/a/b/SONG.LRC", "c:\\歌\\x.Lrc"})
        EXPECT_TRUE(isLrcFileName(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"song.txt", "song.lrc.txt", "lrc", "song.lr"})
        EXPECT_FALSE(isLrcFileName(QString::fromUtf8(no))) << no;
}

// With limit 7 the eight-character text is over the limit, reported once on the third line
// although that line gives two rows. The tag left in text, the untimed line and the 61-minute time
// are each reported on their own input line.
TEST(LrcFormatTest, CheckFindingsStandOnTheLrcLines) {
    const LrcScript lrc = convertLrcToScript(
        QStringLiteral("[ti:x]\n[offset:abc]\n[00:30.00][00:10.00]abcdefgh\nplain\n"
                       "[00:20.00](00:12)\n[61:00.00]late\n"));
    std::vector<std::pair<int, ScriptIssue>> found;
    for (const ScriptWarning& w : checkLrcScript(lrc, 7)) {
        EXPECT_FALSE(w.message.isEmpty());
        found.emplace_back(w.line, w.issue);
    }
    using I = ScriptIssue;
    const std::vector<std::pair<int, ScriptIssue>> expected = {
        {2, I::LrcOffsetIgnored}, {3, I::OverLimit},      {4, I::LrcNoTime},
        {5, I::TagInText},        {6, I::LrcTimeTooLate},
    };
    EXPECT_EQ(found, expected);
}
