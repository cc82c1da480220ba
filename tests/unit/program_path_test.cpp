// The program's own path after its file was replaced while it runs (Linux: /proc/self/exe).

#ifdef __linux__

#include "platform/x11/program_path.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <set>
#include <string>

using lumicue::platform::x11::readProgramPath;
using lumicue::platform::x11::withoutDeletedMarker;

TEST(ProgramPath, DeletedMarkerIsDroppedUnlessThatNameExists) {
    struct Case {
        const char* link;
        std::set<std::string> existing;
        const char* want;
    };
    const Case cases[] = {
        {"/opt/lumicue/lumicue", {"/opt/lumicue/lumicue"}, "/opt/lumicue/lumicue"},
        {"/opt/lumicue/lumicue (deleted)", {"/opt/lumicue/lumicue"}, "/opt/lumicue/lumicue"},
        {"/opt/lumicue/lumicue (deleted)", {}, "/opt/lumicue/lumicue"},
        {"/home/u/tool (deleted)", {"/home/u/tool (deleted)"}, "/home/u/tool (deleted)"},
        {"/home/u/a (deleted) b", {}, "/home/u/a (deleted) b"},
        {" (deleted)", {}, " (deleted)"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(
            withoutDeletedMarker(c.link, [&](const std::string& p) { return c.existing.count(p); }),
            c.want);
    }
}

// Runs a copy of this test program, replaces its file while it runs, and has it report its
// path: the name it was started as, not the kernel's "... (deleted)".
TEST(ProgramPath, ReplacedProgramFileStillGivesTheNameItWasStartedAs) {
    if (qEnvironmentVariableIsSet("LUMICUE_PROGRAM_PATH_CHILD")) {
        // The child: wait until the parent has replaced the file, then answer.
        std::string line;
        std::getline(std::cin, line);
        std::cout << "path=" << readProgramPath() << "\n" << std::flush;
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("lumicue-copy");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/proc/self/exe"), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMICUE_PROGRAM_PATH_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(copy,
                {"--gtest_filter=ProgramPath.ReplacedProgramFileStillGivesTheNameItWasStartedAs"});
    ASSERT_TRUE(child.waitForStarted(30000));
    // Replaced as an upgrade does: the old file goes, a new one takes its name.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/proc/self/exe"), copy));
    child.write("go\n");
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains("path=" + copy + "\n")) << out.toStdString();
}

#endif
