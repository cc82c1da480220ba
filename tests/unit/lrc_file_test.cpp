// LRC files: fixtures as users have them, the encodings, writing and reading back.
#include "cues/lrc_file.h"
#include "cues/script_format.h"
#include "support/print_qstring.h"
#include "support/test_data.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// Fixtures live under lrc/ in the test data directory.
QString lrcPath(const char* name) {
    return testDataPath(QStringLiteral("lrc/") + name);
}

// Each imported row is written as "time|text", with the time in parentheses when the row has a
// mode, so such a row stands out in a comparison.
QStringList rowsOf(const QString& scriptText) {
    QStringList out;
    for (const CueRow& row : importScript(scriptText, 45))
        out << (row.mode.isEmpty() ? row.time : QStringLiteral("(%1)").arg(row.time)) + u'|' +
                   row.text;
    return out;
}

// A read error becomes a non-fatal failure and an empty result, so the fixture loops go on to the
// next file instead of stopping.
ScriptFileText readOrFail(const QString& path, TextEncoding encoding) {
    auto result = readScriptOrLrcFile(path, encoding);
    if (auto* error = std::get_if<ReadError>(&result)) {
        ADD_FAILURE() << path.toStdString() << ": " << error->message.toStdString();
        return {};
    }
    return std::get<ScriptFileText>(std::move(result));
}

// A file that cannot be opened yields empty bytes, so a missing output simply fails the
// comparison.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Built once on first use; each fixture name is paired with the rows its conversion must import
// to.
const std::vector<std::pair<const char*, QStringList>>& fixtures() {
    static const std::vector<std::pair<const char*, QStringList>> all = {
        {"plain.lrc",
         {"00:12.00|夜空に光る 星のかけら", "00:17.20|ひとつ拾って", "00:24.00|君に届けたい"}},
        {"offset.lrc", {"00:00.00|はじまり", "00:11.50|夜空に光る", "00:16.70|ひとつ拾って"}},
        {"chorus.lrc",
         {"00:10.00|Aメロ", "00:30.00|サビ きらめいて", "01:00.00|Bメロ",
          "01:30.00|サビ きらめいて", "02:10.50|サビ きらめいて"}},
        {"word_timing.lrc", {"00:19.20|夜空に 光る", "00:22.00|Twinkle star"}},
        {"crlf_bom.lrc", {"00:12.00|夜空に光る", "00:17.20|ひとつ拾って"}},
    };
    return all;
}

} // namespace

TEST(LrcFileTest, FixturesReadAsLrcWhateverTheDialogChose) {
    for (const auto& [name, rows] : fixtures()) {
        // UTF-8 is taken before the dialog's choice, which stays "UNICODE" by default.
        const ScriptFileText read = readOrFail(lrcPath(name), TextEncoding::Utf16LE);
        // ASSERT rather than EXPECT, because the next line dereferences read.lrc; the .lrc name is
        // what makes the read convert.
        ASSERT_TRUE(read.lrc.has_value()) << name;
        EXPECT_EQ(read.text, read.lrc->text) << name;
        EXPECT_EQ(rowsOf(read.text), rows) << name;
    }
}

TEST(LrcFileTest, ByteOrderMarkThenUtf8ThenTheFallback) {
    // The explicit length of 12 covers the ten characters of the tag and the two bytes after it.
    const QByteArray sjis("[00:01.00]\x89\xCC", 12); // 歌 in code page 932, invalid UTF-8
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding fallback;
        QString text; // null: a read error
    };
    // The UTF-16 literals carry an explicit length of 8: two mark bytes and three characters of
    // two bytes each. Without it, their NUL bytes would end the string early.
    const Case cases[] = {
        {"UTF-8 without a mark", "[00:01.00]\xE6\xAD\x8C", TextEncoding::ShiftJis, "[00:01.00]歌"},
        {"UTF-8 mark", "\xEF\xBB\xBF[00:01.00]\xE6\xAD\x8C", TextEncoding::ShiftJis,
         "[00:01.00]歌"},
        {"UTF-16LE mark", QByteArray("\xFF\xFE[\0a\0]\0", 8), TextEncoding::Utf8, "[a]"},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\0[\0a\0]", 8), TextEncoding::Utf8, "[a]"},
        {"not UTF-8: the dialog's Shift_JIS", sjis, TextEncoding::ShiftJis, "[00:01.00]歌"},
        {"not UTF-8: the dialog's UTF8 refuses", sjis, TextEncoding::Utf8, {}},
        {"not UTF-8: the tool's default refuses", sjis, TextEncoding::ByteOrderMarkElseUtf8, {}},
    };
    for (const Case& c : cases) {
        const auto result = decodeLrcBytes(c.bytes, c.fallback);
        // A null expected text means the case must fail to decode; continue skips the value
        // checks.
        if (c.text.isNull()) {
            EXPECT_TRUE(std::holds_alternative<ReadError>(result)) << c.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.name;
        EXPECT_EQ(std::get<QString>(result), c.text) << c.name;
    }
}

TEST(LrcFileTest, OnlyLrcNamesAreConverted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = fileBytes(lrcPath("plain.lrc"));
    // The same plain.lrc bytes are written under three names. The extension is matched without
    // regard to case, and only the .txt copy is read as a plain script.
    for (const char* name : {"UPPER.LRC", "mixed.Lrc", "plain.txt"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        const ScriptFileText read = readOrFail(path, TextEncoding::Utf8);
        const bool lrc = !path.endsWith(QLatin1String(".txt"));
        EXPECT_EQ(read.lrc.has_value(), lrc) << name;
        // Read as a plain script the ID tags become rows of their own.
        EXPECT_EQ(rowsOf(read.text).size(), lrc ? 3 : 10) << name;
    }
}

TEST(LrcFileTest, WrittenFileReadsBackTheSameRows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& [name, rows] : fixtures()) {
        const ScriptFileText first = readOrFail(lrcPath(name), TextEncoding::Utf8);
        const QString out = dir.filePath(QStringLiteral("out.lrc"));
        // Each fixture is written to the same out.lrc, overwriting the previous one, from the rows
        // the import made of its converted text.
        const LrcWriteResult written = writeLrcFile(out, importScript(first.text, 45));
        ASSERT_FALSE(written.error.has_value()) << name;
        EXPECT_EQ(written.leftOut, 0) << name;
        const QByteArray bytes = fileBytes(out);
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << name;
        EXPECT_TRUE(bytes.startsWith("[00:") && bytes.endsWith("\r\n")) << name;
        // Reading back with the UTF-16LE choice still gives the rows, because the written file has
        // no mark and is taken as UTF-8 first.
        EXPECT_EQ(rowsOf(readOrFail(out, TextEncoding::Utf16LE).text), rows) << name;
    }
}

TEST(LrcFileTest, RowsLrcCannotHoldAreCountedAndAListOfNoneIsNotWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("song.lrc"));
    // Of the four lines only [00:05.00] fits LRC. The untimed line, the parenthesised row and the
    // out-of-range 99:99.99 make leftOut 3.
    const std::vector<CueRow> mixed =
        importScript(QStringLiteral("前説\n[00:05.00]歌\n(00:06.00)表示\n[99:99.99]@\n"), 45);
    const LrcWriteResult written = writeLrcFile(path, mixed);
    ASSERT_FALSE(written.error.has_value());
    EXPECT_EQ(written.leftOut, 3);
    EXPECT_EQ(fileBytes(path), QByteArray("[00:05.00]\xE6\xAD\x8C\r\n"));
    EXPECT_TRUE(lrcLeftOutMessage(written.leftOut).contains(u'3'));
    EXPECT_TRUE(lrcLeftOutMessage(0).isEmpty());

    // With no row LRC can hold, the write reports an error, still counts both rows as left out,
    // and leaves the earlier file's bytes in place.
    const std::vector<CueRow> untimed = importScript(QStringLiteral("前説\n(00:06.00)表示\n"), 45);
    const LrcWriteResult refused = writeLrcFile(path, untimed);
    EXPECT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.leftOut, 2);
    EXPECT_EQ(fileBytes(path), QByteArray("[00:05.00]\xE6\xAD\x8C\r\n"));
}
