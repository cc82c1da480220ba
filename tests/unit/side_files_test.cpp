#include "settings/side_files.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace lumicue;

TEST(SideFilesTest, SettingsFilePath) {
    struct Case {
        const char* program;
        const char* user;
        bool ownName;
        QSet<QString> existing;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/tools/cues.exe", "taro", false, {}, "/opt/tools/cues.INI"},
        {"/opt/tools/cues.exe",
         "taro",
         false,
         {"/opt/tools/cues_taro.INI"},
         "/opt/tools/cues_taro.INI"},
        {"/opt/tools/cues.exe", "taro", true, {}, "/opt/tools/cues_taro.INI"},
        {"/opt/tools/cues.exe", "taro", true, {"/opt/tools/cues.INI"}, "/opt/tools/cues_taro.INI"},
        {"/opt/tools/cues.exe", "", false, {"/opt/tools/cues_.INI"}, "/opt/tools/cues.INI"},
        {"/opt/tools/cues.exe", "", true, {}, "/opt/tools/cues.INI"},
        {"/opt/lumicue/lumicue", "taro", false, {}, "/opt/lumicue/lumicue.INI"},
        {"/opt/lumicue/lumicue", "taro", true, {}, "/opt/lumicue/lumicue_taro.INI"},
        {"/opt/v1.2/lumicue", "taro", false, {}, "/opt/v1.2/lumicue.INI"},
        {"/opt/tools/my.app.exe", "太郎", true, {}, "/opt/tools/my.app_太郎.INI"},
    };
    for (const auto& c : cases) {
        const QString got = settingsFilePath(
            QString::fromUtf8(c.program), QString::fromUtf8(c.user), ".INI", c.ownName,
            [&](const QString& path) { return c.existing.contains(path); });
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.program << " " << c.user;
    }
}

TEST(SideFilesTest, GuidanceAndPhraseFilesAndCaption) {
    EXPECT_EQ(sideFilePath("/opt/tools/cues.exe", ".info"), "/opt/tools/cues.info");
    EXPECT_EQ(sideFilePath("/opt/tools/cues.exe", ".def"), "/opt/tools/cues.def");
    EXPECT_EQ(sideFilePath("/opt/lumicue/lumicue", ".def"), "/opt/lumicue/lumicue.def");
    EXPECT_EQ(sideFileDirectory("/opt/lumicue/lumicue"), "/opt/lumicue");

    EXPECT_EQ(captionWithUser(QStringLiteral("ルミキュー"), "taro"),
              QStringLiteral("ルミキュー(taro)"));
    EXPECT_EQ(captionWithUser(QStringLiteral("ルミキュー"), ""), QStringLiteral("ルミキュー"));
}
