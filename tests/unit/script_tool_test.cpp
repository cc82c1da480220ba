// lumicue-script's command line: help, version, option forms, usage errors and failed output.

#include "lumicue_version.h"
#include "support/file_bytes.h"
#include "support/script_tool_run.h"
#include "support/test_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using lumicue::testing::writeBytes;

// The UTF-8 lyrics script, used wherever a case only needs a readable file.
QString lyrics() {
    return testDataPath(QStringLiteral("scripts/lyrics_utf8.txt"));
}

} // namespace

TEST(ScriptToolTest, HelpAndVersionGoToStdoutWithSuccess) {
    struct Case {
        QStringList args;
        QByteArray outStart;
        QList<QByteArray> outHas;
        QList<QByteArray> outLacks;
    };
    // check -h prints help and exits 0 even with a file given. convert's help lacks --limit,
    // matching the usage error that convert --limit raises below. --version prints one line and no
    // usage.
    const Case cases[] = {
        {{"--help"},
         "Usage: lumicue-script COMMAND",
         {"show FILE", "check FILE", "convert IN OUT"},
         {}},
        {{"-h"}, "Usage: lumicue-script COMMAND", {"--version"}, {}},
        {{"--version"}, "lumicue-script " LUMICUE_FILE_VERSION "\n", {}, {"Usage"}},
        {{"-v"}, "lumicue-script " LUMICUE_FILE_VERSION "\n", {}, {}},
        {{"show", "--help"},
         "Usage: lumicue-script show [options] FILE\n",
         {"--encoding <name>", "--limit <text>", "Exit status: 0"},
         {}},
        {{"check", "-h", lyrics()},
         "Usage: lumicue-script check [options] FILE\n",
         {"--limit"},
         {}},
        {{"convert", "--help"},
         "Usage: lumicue-script convert [options] IN OUT\n",
         {"--encoding"},
         {"--limit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = runScriptTool(c.args);
        EXPECT_EQ(r.exitCode, 0);
        // Each case is judged by a prefix, substrings that must appear, and substrings that must
        // not, with stderr empty.
        EXPECT_TRUE(r.out.startsWith(c.outStart)) << r.out.toStdString();
        for (const QByteArray& part : c.outHas)
            EXPECT_TRUE(r.out.contains(part)) << part.toStdString();
        for (const QByteArray& part : c.outLacks)
            EXPECT_FALSE(r.out.contains(part)) << part.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST(ScriptToolTest, OptionsTakeEitherFormAnywhereAndDoubleDashEndsThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file whose name looks like an option.
    const QString dashed = dir.filePath("--limit=1");
    // Copying the lyrics under a name that parses as an option lets the final run tell whether --
    // really ends option parsing.
    ASSERT_TRUE(QFile::copy(lyrics(), dashed));
    const ToolResult plain = runScriptTool({"show", lyrics()});
    ASSERT_EQ(plain.exitCode, 0);
    // The expected limited output is the plain output with × before the two 6 fields. The
    // ASSERT_NE proves both replacements matched, so the cases can tell limited from plain.
    const QByteArray limited = QByteArray(plain.out)
                                   .replace("00:10.00\t6", "00:10.00\t×6")
                                   .replace("00:12.50\t6", "00:12.50\t×6");
    ASSERT_NE(limited, plain.out);
    struct Case {
        QStringList args;
        QByteArray out;
    };
    // Both --limit=5 and --limit 5, before or after the file, give the same result, and -- before
    // the file changes nothing.
    const Case cases[] = {
        {{"show", "--limit=5", lyrics()}, limited},
        {{"show", "--limit", "5", lyrics()}, limited},
        {{"show", lyrics(), "--limit", "5"}, limited},
        {{"show", "--encoding=utf8", "--limit=5", lyrics()}, limited},
        {{"show", "--", lyrics()}, plain.out},
        {{"show", "--limit", "5", "--", lyrics()}, limited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = runScriptTool(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
    }
    // The relative name --limit=1 after -- is resolved against dir. It must be read as the copied
    // file and not as a limit of 1, which gives the plain rows.
    const ToolResult r = runScriptTool({"show", "--", "--limit=1"}, {}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, plain.out);
}

TEST(ScriptToolTest, UsageErrorsExitTwoWithOneLineOnStderr) {
    struct Case {
        QStringList args;
    };
    // Covers no command, an unknown command or option, a missing or extra file, a missing option
    // value, an unknown encoding, and an option the subcommand does not take.
    const Case cases[] = {
        {{}},
        {{"bogus"}},
        {{"--bogus"}},
        {{"show"}},
        {{"show", lyrics(), lyrics()}},
        {{"show", "--nope", lyrics()}},
        {{"show", "--limit"}},
        {{"show", "--encoding=latin1", lyrics()}},
        {{"check", "-x", lyrics()}},
        {{"convert", lyrics()}},
        {{"convert", "--limit", "5", lyrics(), "out.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = runScriptTool(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith("lumicue-script: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    // convert --limit is rejected before anything is written, so out.txt must not appear in the
    // working directory.
    EXPECT_FALSE(QFile::exists("out.txt"));
}

// Japanese for a Japanese session (the tool's texts, the checks' texts from the core and Qt's
// option parser), English for any other locale; the exit status stays the same. On Windows
// LC_ALL chooses as it does on Unix, else the user's language.
TEST(ScriptToolTest, MessagesFollowTheLocale) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("script.txt"));
    // The second entry's 00:01.00 comes before the first entry's 00:02.00, and 00:0x.00 is not a
    // valid time. These give the two check messages listed below.
    ASSERT_TRUE(writeBytes(script, "[00:02.00]a\n[00:01.00]b\n[00:0x.00]c\n"));
    const QString lrc = dir.filePath(QStringLiteral("song.lrc"));
    // The second line carries no time tag, which the Japanese check reports in place of the
    // English "left out".
    ASSERT_TRUE(writeBytes(lrc, "[00:01.00]a\nno time here\n"));

    struct Case {
        const char* locale;
        QStringList args;
        int exitCode;
        // Chooses which stream the has and lacks texts are searched in: check output and help go
        // to stdout, usage errors go to stderr.
        bool onStdout;
        QStringList has; // each on the chosen stream
        QStringList lacks;
    };
    const QStringList englishCheck = {"is earlier than 00:02.00 on line 1",
                                      "looks like a mistyped time tag"};
    const QStringList japaneseCheck = {"時間 00:01.00 が 1 行目の 00:02.00 より前です",
                                       "時間タグの書き損じのようです"};
    // ja_JP without a codeset still picks Japanese, while de_DE and C fall back to English. Each
    // case also lists the other language's text that must be absent.
    const Case cases[] = {
        {"ja_JP.UTF-8", {"check", script}, 1, true, japaneseCheck, englishCheck},
        {"ja_JP.UTF-8",
         {"check", lrc},
         1,
         true,
         {"時間タグのない行なので取り込みません"},
         {"left out"}},
        {"ja_JP.UTF-8",
         {"show", "--bogus", script},
         2,
         false,
         {"lumicue-script: ", "lumicue-script --help で使い方を表示します"},
         {"see lumicue-script"}},
        {"ja_JP.UTF-8", {"bogus"}, 2, false, {"「bogus」というコマンドはありません"}, {"unknown"}},
        {"ja_JP.UTF-8",
         {"convert", script},
         2,
         false,
         {"convert には IN と OUT が必要です"},
         {"needs"}},
        {"ja_JP.UTF-8",
         {"--help"},
         0,
         true,
         {"使い方: lumicue-script コマンド", "本番で困る行を警告します"},
         {"Usage:"}},
        {"ja_JP.UTF-8",
         {"check", "--help"},
         0,
         true,
         {"使い方: lumicue-script check [オプション] FILE", "終了コード：0 問題なし"},
         {"Exit status"}},
        {"ja_JP", {"check", script}, 1, true, japaneseCheck, englishCheck},
        {"en_US.UTF-8", {"check", script}, 1, true, englishCheck, japaneseCheck},
        {"de_DE.UTF-8", {"check", script}, 1, true, englishCheck, japaneseCheck},
        {"C", {"show", "--bogus", script}, 2, false, {"(see lumicue-script --help)"}, {"使い方"}},
        {"en_US.UTF-8",
         {"check", "--help"},
         0,
         true,
         {"Usage: lumicue-script check [options] FILE", "Exit status: 0 clean"},
         {"終了コード"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.args.join(' ').toStdString());
        // The locale goes in as the fourth argument. outText and errText give QStrings, so the
        // Japanese parts compare as text rather than bytes.
        const ToolResult r = runScriptTool(c.args, {}, {}, QString::fromLatin1(c.locale));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.errText().toStdString();
        const QString text = c.onStdout ? r.outText() : r.errText();
        for (const QString& part : c.has)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in: " << text.toStdString();
        for (const QString& part : c.lacks)
            EXPECT_FALSE(text.contains(part))
                << part.toStdString() << " in: " << text.toStdString();
    }
}

#ifndef _WIN32
TEST(ScriptToolTest, OutputThatCannotBeWrittenIsAFailure) {
    // /dev/full fails every write, so each case must report the failure as one prefixed line on
    // stderr instead of exiting as usual.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString warned = dir.filePath("warned.txt");
    // Times out of order give check a warning to print, so its write to stdout really happens and
    // fails.
    ASSERT_TRUE(writeBytes(warned, "[00:02]b\n[00:01]a\n"));
    struct Case {
        QStringList args;
        int exitCode;
    };
    // show, --help and --version fail with 1. check on the warned file fails with 2, where it
    // exits 1 when its warnings do reach stdout.
    const Case cases[] = {
        {{"show", lyrics()}, 1},
        {{"check", warned}, 2},
        {{"--help"}, 1},
        {{"--version"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The second argument sends the tool's stdout to /dev/full.
        const ToolResult r = runScriptTool(c.args, "/dev/full");
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.startsWith("lumicue-script: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}
#endif

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file fails any comparison against
    // nonempty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray utf16le(const QString& text) {
    // Reinterprets the UTF-16 code units as bytes, with no byte order mark. "[00:10]a\r\n" is 10
    // units and 20 bytes.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

TEST(ScriptToolTest, UnmarkedOrDamagedUtf16IsAnErrorUnlessChosen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unmarked = dir.filePath("unmarked.txt");
    const QString oddLength = dir.filePath("odd.txt");
    // Two lines of UTF-16 with no mark, which the tool must refuse unless an encoding is chosen.
    const QByteArray unmarkedBytes = utf16le("[00:10]歌\r\n[00:12]詞\r\n");
    ASSERT_TRUE(writeBytes(unmarked, unmarkedBytes));
    // The FF FE mark, 20 bytes of text and the single b make 23 bytes, an odd length that no
    // UTF-16 reading can use.
    ASSERT_TRUE(writeBytes(oddLength, "\xFF\xFE" + utf16le("[00:10]a\r\n") + "b"));
    struct Case {
        QStringList args;
        int exitCode;
    };
    // show and convert exit 1 and check exits 2. Converting onto itself and converting into the
    // unmarked file must both leave that file's bytes untouched, which is checked after the loop.
    const Case cases[] = {
        {{"show", unmarked}, 1},
        {{"check", unmarked}, 2},
        {{"convert", unmarked, unmarked}, 1},
        {{"show", oddLength}, 1},
        {{"show", "--encoding=unicode", oddLength}, 1},
        {{"convert", oddLength, unmarked}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = runScriptTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("UTF-16")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_EQ(fileBytes(unmarked), unmarkedBytes); // convert in place did not destroy it

    // With --encoding unicode the same bytes read fine. 00:10 and 00:12 become 00:10.00 and
    // 00:12.00, and each one-character line shows 1 and 2 in its count fields.
    const ToolResult chosen = runScriptTool({"show", "--encoding", "unicode", unmarked});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    EXPECT_EQ(chosen.out, "00:10.00\t1\t①\t歌\t2\t\n00:12.00\t1\t②\t詞\t2\t\n");
}

#ifndef _WIN32
TEST(ScriptToolTest, OutputThatIsNotARegularFileIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("fifo");
    // A named pipe is an output path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const ToolResult r = runScriptTool({"convert", lyrics(), fifo});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("通常のファイルではない")) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    // Besides exit 1 and the message, the pipe must survive as it was, and the directory must hold
    // nothing else, so no replacement or side file is left behind.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
              QStringList{"fifo"});
}
#endif

#ifndef _WIN32
// Names with bytes that are not UTF-8 cannot travel through QProcess's arguments, so a shell
// builds them from escapes and passes them on untouched.
TEST(ScriptToolTest, OpensAndWritesNamesThatAreNotUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = QStringLiteral(
        "set -e\n"
        "d=\"$(printf '%s/\\211\\314' \"$4\")\"\n" // 歌 in Shift_JIS
        "mkdir \"$d\"\n"
        "cp \"$2\" \"$d/$(printf '\\216\\214.txt')\"\n"
        "\"$1\" show \"$d/$(printf '\\216\\214.txt')\"\n"
        "\"$1\" convert \"$d/$(printf '\\216\\214.txt')\" \"$d/$(printf 'o\\377.txt')\"\n"
        "cat \"$d/$(printf 'o\\377.txt')\" > \"$3\"\n");
    QProcess p;
    // After -c and the script, sh becomes $0. So $1 is the tool, $2 the lyrics, $3 the file the
    // result is copied to, and $4 the directory.
    p.start("/bin/sh", {"-c", script, "sh", QStringLiteral(LUMICUE_SCRIPT_BIN), lyrics(),
                        dir.filePath("converted"), dir.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // show on the oddly named copy must print what show prints for the original, and its
    // conversion must match one written from the original.
    EXPECT_EQ(p.readAllStandardOutput(), runScriptTool({"show", lyrics()}).out);
    const QString converted = dir.filePath("converted");
    const ToolResult reference = runScriptTool({"convert", lyrics(), dir.filePath("reference")});
    ASSERT_EQ(reference.exitCode, 0);
    EXPECT_EQ(fileBytes(converted), fileBytes(dir.filePath("reference")));
}
#endif

TEST(ScriptToolTest, OverlongLinesAreSplitWithANoticeOnStderr) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("long.txt");
    // The line is 7 bytes of tag plus 2500 x, 2507 bytes in all. It is cut into pieces of 1000,
    // 1000 and 507 bytes, so the first row keeps 993 x after the tag and the counts add back to
    // 2500.
    ASSERT_TRUE(writeBytes(path, "[00:01]" + QByteArray(2500, 'x') + "\n"));
    // A limit of 2000 keeps every piece unmarked, so only the split shows in the rows.
    const ToolResult shown = runScriptTool({"show", "--limit", "2000", path});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, "00:01.00\t993\t①\t" + QByteArray(993, 'x') + "\t993\t\n" + "\t1000\t\t" +
                             QByteArray(1000, 'x') + "\t1000\t\n" + "\t507\t\t" +
                             QByteArray(507, 'x') + "\t507\t\n");
    // The split is reported once, as a single stderr line mentioning 1000.
    EXPECT_EQ(shown.err.count('\n'), 1) << shown.err.toStdString();
    EXPECT_TRUE(shown.err.contains("1000")) << shown.err.toStdString();
    // Nothing else is wrong with the script, but check does not call it clean.
    const ToolResult checked = runScriptTool({"check", "--limit", "2000", path});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_TRUE(checked.out.isEmpty()) << checked.out.toStdString();
    // check prints nothing to stdout yet gives the identical notice on stderr.
    EXPECT_EQ(checked.err, shown.err);
}
