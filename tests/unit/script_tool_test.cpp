// lumicue-script's command line: help, version, option forms, usage errors and failed output.

#include "lumicue_version.h"
#include "support/test_data.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolResult runTool(const QStringList& args, const QString& stdoutFile = {},
                   const QString& workingDirectory = {}) {
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(QStringLiteral(LUMICUE_SCRIPT_BIN), args);
    ToolResult r;
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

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
        const ToolResult r = runTool(c.args);
        EXPECT_EQ(r.exitCode, 0);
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
    ASSERT_TRUE(QFile::copy(lyrics(), dashed));
    const ToolResult plain = runTool({"show", lyrics()});
    ASSERT_EQ(plain.exitCode, 0);
    const QByteArray limited = QByteArray(plain.out)
                                   .replace("00:10.00\t6", "00:10.00\t×6")
                                   .replace("00:12.50\t6", "00:12.50\t×6");
    ASSERT_NE(limited, plain.out);
    struct Case {
        QStringList args;
        QByteArray out;
    };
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
        const ToolResult r = runTool(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
    }
    const ToolResult r = runTool({"show", "--", "--limit=1"}, {}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, plain.out);
}

TEST(ScriptToolTest, UsageErrorsExitTwoWithOneLineOnStderr) {
    struct Case {
        QStringList args;
    };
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
        const ToolResult r = runTool(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith("lumicue-script: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists("out.txt"));
}

TEST(ScriptToolTest, OutputThatCannotBeWrittenIsAFailure) {
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString warned = dir.filePath("warned.txt");
    QFile f(warned);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[00:02]b\n[00:01]a\n");
    f.close();
    struct Case {
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {{"show", lyrics()}, 1},
        {{"check", warned}, 2},
        {{"--help"}, 1},
        {{"--version"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = runTool(c.args, "/dev/full");
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.startsWith("lumicue-script: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}
