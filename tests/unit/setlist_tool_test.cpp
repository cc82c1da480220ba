// lumicue-script check of a setlist: every song checked as its own file, each finding named by
// the song's file, songs that cannot be opened named by the setlist's line.
#include "support/file_bytes.h"
#include "support/script_tool_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using lumicue::testing::writeBytes;

struct Show {
    QTemporaryDir dir;
    QString backwards, clean, lrc, playlist;
};

// Three songs beside their playlist: one with a time going backwards, one clean, one LRC with
// a line that has no time, and an entry whose lyrics are missing.
bool makeShow(Show& show) {
    if (!show.dir.isValid() || !QDir(show.dir.path()).mkpath(QStringLiteral("曲")))
        return false;
    show.backwards = show.dir.filePath(QStringLiteral("曲/逆さ.txt"));
    show.clean = show.dir.filePath(QStringLiteral("曲/きれい.txt"));
    show.lrc = show.dir.filePath(QStringLiteral("曲/夜空.lrc"));
    show.playlist = show.dir.filePath(QStringLiteral("show.m3u8"));
    return writeBytes(show.backwards, "[00:05.00]あと\n[00:02.00]まえ\n") &&
           writeBytes(show.clean, "[00:01.00]一\n[00:02.00]二\n") &&
           writeBytes(show.lrc, "[ti:夜空]\n[00:01.00]光る\n時間のない行\n") &&
           writeBytes(show.playlist, "#EXTM3U\n#EXTINF:1,逆さ\n曲/逆さ.txt\n曲\\きれい.txt\n"
                                     "# 音源の横の LRC\n曲/夜空.mp3\n来ない.flac\n");
}

} // namespace

TEST(SetlistToolTest, CheckOfASetlistChecksEverySongInItsOwnFile) {
    Show show;
    ASSERT_TRUE(makeShow(show));
    const ToolResult each[] = {runScriptTool({"check", show.backwards}),
                               runScriptTool({"check", show.clean}),
                               runScriptTool({"check", show.lrc})};
    ASSERT_EQ(each[0].exitCode, 1);
    ASSERT_EQ(each[1].exitCode, 0);
    ASSERT_EQ(each[2].exitCode, 1);
    ASSERT_TRUE(each[0].out.startsWith(show.backwards.toUtf8() + ":2: "));
    ASSERT_TRUE(each[2].out.startsWith(show.lrc.toUtf8() + ":3: "));

    const ToolResult r = runScriptTool({"check", show.playlist});
    EXPECT_EQ(r.exitCode, 1);
    // The same findings as each file alone, in the setlist's order, then the missing song on
    // the setlist's own line.
    EXPECT_EQ(r.outText(),
              each[0].outText() + each[2].outText() + show.playlist +
                  QStringLiteral(":7: 来ない.flac: 歌詞ファイル（同じ名前の 来ない.lrc "
                                 "または .txt）が見つかりません。\n"));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(SetlistToolTest, SetlistExitCodes) {
    Show show;
    ASSERT_TRUE(makeShow(show));
    const QString cleanList = show.dir.filePath(QStringLiteral("clean.m3u"));
    const QString missingOnly = show.dir.filePath(QStringLiteral("missing.m3u8"));
    const QString shiftJis = show.dir.filePath(QStringLiteral("sjis.m3u"));
    ASSERT_TRUE(writeBytes(cleanList, "曲/きれい.txt\n"));
    ASSERT_TRUE(writeBytes(missingOnly, "https://example.com/a.mp3\n"));
    // "曲/きれい.txt" in Shift_JIS.
    ASSERT_TRUE(writeBytes(shiftJis, "\x8B\xC8/\x82\xAB\x82\xEA\x82\xA2.txt\n"));
    struct Case {
        QStringList args;
        int exitCode;
        const char* outHas; // "" for no output
    };
    const Case cases[] = {
        {{"check", cleanList}, 0, ""},
        {{"check", missingOnly}, 1, ":1: https://example.com/a.mp3: "},
        {{"check", show.dir.filePath("none.m3u8")}, 2, ""},
        // A .m3u neither marked nor UTF-8 needs its encoding.
        {{"check", shiftJis}, 2, ""},
        {{"check", "--encoding=shift-jis", shiftJis}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = runScriptTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (*c.outHas) {
            EXPECT_TRUE(r.outText().contains(QString::fromUtf8(c.outHas))) << r.out.toStdString();
        } else {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
        if (c.exitCode == 2) {
            EXPECT_TRUE(r.err.startsWith("lumicue-script: ")) << r.err.toStdString();
        }
    }
}
