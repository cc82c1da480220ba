// lumicue-script with LRC files: shown, checked on their own lines, converted both ways.
#include "support/file_bytes.h"
#include "support/print_qstring.h"
#include "support/script_tool_run.h"
#include "support/test_data.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString lrcPath(const char* name) {
    return testDataPath(QStringLiteral("lrc/") + name);
}

using lumicue::testing::writeBytes;

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(LrcToolTest, ShowPrintsTheRowsOfTheConvertedLrc) {
    const ToolResult r = runScriptTool({QStringLiteral("show"), lrcPath("chorus.lrc")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outText(), QStringLiteral("00:10.00\t3\t①\tAメロ\t5\t\n"
                                          "00:30.00\t8\t②\tサビ きらめいて\t15\t\n"
                                          "01:00.00\t3\t③\tBメロ\t5\t\n"
                                          "01:30.00\t8\t④\tサビ きらめいて\t15\t\n"
                                          "02:10.50\t8\t⑤\tサビ きらめいて\t15\t\n"));
}

TEST(LrcToolTest, CheckReportsOnTheLinesOfTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray lrc = "[ti:x]\n[offset:soon]\n[00:20.00][00:05.00]abcdefgh\nplain\n";
    struct Case {
        const char* name;
        const char* limit;
        QStringList expectedLines; // "LINE: start of the message"
    };
    const Case cases[] = {
        // Read as LRC: findings on the LRC lines, once for a line given two rows.
        {"song.lrc", "7", {"2: offset 'soon'", "3: text has 8 characters", "4: line has no time"}},
        // Read as a plain script: the ID tags at the top would be sent.
        {"song.txt", "45", {"1: LRC tag [ti:x]", "2: LRC tag [offset:soon]", "3: tag [00:05.00]"}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(writeBytes(path, lrc));
        const ToolResult r = runScriptTool(
            {QStringLiteral("check"), QStringLiteral("--limit"), QString::fromUtf8(c.limit), path});
        EXPECT_EQ(r.exitCode, 1) << c.name << r.err.toStdString();
        const QStringList lines = r.outText().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.expectedLines.size()) << c.name << r.out.toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(path + u':' + c.expectedLines[i]))
                << lines[i].toStdString();
    }
    EXPECT_TRUE(runScriptTool({QStringLiteral("check"), dir.filePath("song.txt")})
                    .outText()
                    .contains(QStringLiteral("name the file .lrc")));
}

TEST(LrcToolTest, ConvertReadsAndWritesLrcByName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // LRC in, script out: UTF-16LE with its byte-order mark, as "保存" writes.
    const QString script = dir.filePath(QStringLiteral("out.txt"));
    ToolResult r = runScriptTool({QStringLiteral("convert"), lrcPath("offset.lrc"), script});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray utf16 = readFile(script);
    EXPECT_TRUE(utf16.startsWith("\xFF\xFE"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData() + 2),
                                 utf16.size() / 2 - 1),
              QStringLiteral("[00:00.00]はじまり\r\n[00:11.50]夜空に光る\r\n"
                             "[00:16.70]ひとつ拾って\r\n"));

    // Script in, LRC out: the rows LRC cannot hold are counted on stderr.
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    ASSERT_TRUE(writeBytes(in, "前説\n[00:05.00]歌\n(00:06.00)表示\n[99:99.99]@\n"));
    const QString lrc = dir.filePath(QStringLiteral("OUT.LRC"));
    r = runScriptTool({QStringLiteral("convert"), in, lrc});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(lrc), QByteArray("[00:05.00]\xE6\xAD\x8C\r\n"));
    EXPECT_TRUE(r.errText().contains(QStringLiteral("3 rows left out"))) << r.err.toStdString();

    // Nothing LRC can hold: refused, the old file kept.
    ASSERT_TRUE(writeBytes(in, "前説\n"));
    r = runScriptTool({QStringLiteral("convert"), in, lrc});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(lrc), QByteArray("[00:05.00]\xE6\xAD\x8C\r\n"));
}
