// The show's set-up in the settings file's own section.

#include "settings/show_setup.h"

#include <gtest/gtest.h>

using namespace lumicue;

TEST(ShowSetupTest, RoundTripsThroughItsOwnSectionAndLeavesTheOthers) {
    IniFile ini = IniFile::fromBytes("[Form]\r\nTop=3\r\n");
    ShowSetup setup;
    setup.tab = true;
    setup.enter = false;
    setup.prefixOn = true;
    setup.prefix = QStringLiteral(" > ");
    setup.lineLimit = QStringLiteral("30");
    setup.encodingIndex = 2;
    setup.lastFolder = QStringLiteral("/songs");
    setup.recentFiles = {QStringLiteral("/songs/b.txt"), QStringLiteral("/songs/a.lrc")};
    writeShowSetup(ini, setup);
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 0), 3);
    const ShowSetup read = readShowSetup(back);
    EXPECT_EQ(read.tab, std::optional<bool>(true));
    EXPECT_EQ(read.enter, std::optional<bool>(false));
    EXPECT_EQ(read.prefix, std::optional<QString>(QStringLiteral(" > "))); // blanks kept
    EXPECT_EQ(read.lineLimit, std::optional<QString>(QStringLiteral("30")));
    EXPECT_EQ(read.encodingIndex, std::optional<int>(2));
    EXPECT_EQ(read.lastFolder, QStringLiteral("/songs"));
    EXPECT_EQ(read.recentFiles, setup.recentFiles);

    // A shorter list later leaves no stale entry behind.
    setup.recentFiles = {QStringLiteral("/songs/c.txt")};
    writeShowSetup(ini, setup);
    EXPECT_EQ(readShowSetup(IniFile::fromBytes(ini.toBytes())).recentFiles, setup.recentFiles);
}

TEST(ShowSetupTest, MissingKeysLeaveTheControlsAlone) {
    const ShowSetup read = readShowSetup(IniFile::fromBytes("[Show]\r\nTAB=x\r\n"));
    EXPECT_FALSE(read.tab); // not a number
    EXPECT_FALSE(read.enter);
    EXPECT_FALSE(read.prefix);
    EXPECT_FALSE(read.encodingIndex);
    EXPECT_TRUE(read.recentFiles.isEmpty());
}

TEST(ShowSetupTest, RecentFilesNewestFirstOnceAndAtMostEight) {
    QStringList recent;
    for (int i = 1; i <= 10; ++i)
        recent = withRecentFile(recent, QStringLiteral("/f%1").arg(i));
    ASSERT_EQ(recent.size(), kMaxRecentFiles);
    EXPECT_EQ(recent.front(), QStringLiteral("/f10"));
    EXPECT_EQ(recent.back(), QStringLiteral("/f3"));
    recent = withRecentFile(recent, QStringLiteral("/f5"));
    EXPECT_EQ(recent.front(), QStringLiteral("/f5"));
    EXPECT_EQ(recent.count(QStringLiteral("/f5")), 1);
    EXPECT_EQ(recent.size(), kMaxRecentFiles);
}

TEST(ShowSetupTest, ListColumnWidthsReadAsWrittenAndJunkAsNone) {
    struct Case {
        const char* file;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"[Show]\r\nTAB=1\r\n", {0, 0, 0, 0, 0, 0}}, // a file from before
        {"[Show]\r\nListColumns=0,0,0,320,0,0\r\n", {0, 0, 0, 320, 0, 0}},
        {"[Show]\r\nListColumns=90, 0 ,x,-5,99999,40,70,80\r\n", {90, 0, 0, 0, 0, 40}},
        {"[Show]\r\nListColumns=100\r\n", {100, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(readShowSetup(IniFile::fromBytes(c.file)).listColumns, c.widths);
    }
    // Written only once a width was set by hand; then read back as written.
    IniFile ini;
    ShowSetup setup;
    setup.listColumns = {0, 0, 0, 0, 0, 0};
    writeShowSetup(ini, setup);
    EXPECT_FALSE(ini.toBytes().contains("ListColumns"));
    setup.listColumns = {0, 0, 0, 321, 0, 44};
    writeShowSetup(ini, setup);
    EXPECT_EQ(readShowSetup(IniFile::fromBytes(ini.toBytes())).listColumns, setup.listColumns);
}
