#include "settings/side_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumicue;

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
TEST(SideFileDirectoryTest, InstalledProgramUsesTheXdgConfigFolder) {
    struct Case {
        bool readOnly;
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {false, "/home/taro/.cfg", "/opt/portable"},
        {true, "/home/taro/.cfg", "/home/taro/.cfg/lumicue"},
        {true, "/home/taro/.cfg/", "/home/taro/.cfg/lumicue"},
        {true, "", "/home/taro/.config/lumicue"},
        {true, "relative/cfg", "/home/taro/.config/lumicue"}, // a relative value is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg) + (c.readOnly ? " read-only" : " writable"));
        EXPECT_EQ(chooseSideFileDirectory("/opt/portable", c.readOnly, c.xdg, "/home/taro"),
                  QString(c.expected));
    }
}

TEST(SideFileDirectoryTest, ReadOnlyProgramFolderSendsSideFilesToXdgConfig) {
    QTemporaryDir program;
    QTemporaryDir config;
    ASSERT_TRUE(program.isValid() && config.isValid());
    ASSERT_TRUE(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner));
    if (QFileInfo(program.path()).isWritable()) {
        QFile::setPermissions(program.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user can write a read-only folder (root)";
    }
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString exe = program.filePath("lumicue");
    const QString expected = config.path() + "/lumicue";
    EXPECT_EQ(sideFileDirectory(exe), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir()); // ready for the settings written at close
    EXPECT_EQ(sideFilePath(exe, ".def"), expected + "/lumicue.def");
    qunsetenv("XDG_CONFIG_HOME");
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
#endif

TEST(SideFileDirectoryTest, WritableOrMissingProgramFolderKeepsFilesBesideTheProgram) {
    QTemporaryDir program;
    QTemporaryDir config;
    ASSERT_TRUE(program.isValid() && config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(sideFileDirectory(program.filePath("lumicue")), program.path());
    EXPECT_EQ(sideFileDirectory(program.filePath("gone/lumicue")), program.path() + "/gone");
    EXPECT_EQ(QDir(config.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
    qunsetenv("XDG_CONFIG_HOME");
}
