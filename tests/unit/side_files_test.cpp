#include "settings/side_files.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

using namespace lumicue;

namespace {

// An absolute path on this system: "/opt/..." on Linux, "C:/opt/..." on Windows.
QString absolute(const char* underRoot) {
    return QDir::rootPath() + QString::fromUtf8(underRoot);
}

} // namespace

TEST(SideFilesTest, SettingsFilePath) {
    struct Case {
        const char* program;
        const char* user;
        bool ownName;
        std::vector<const char*> existing;
        const char* expected;
    };
    const Case cases[] = {
        {"opt/tools/cues.exe", "taro", false, {}, "opt/tools/cues.INI"},
        {"opt/tools/cues.exe",
         "taro",
         false,
         {"opt/tools/cues_taro.INI"},
         "opt/tools/cues_taro.INI"},
        {"opt/tools/cues.exe", "taro", true, {}, "opt/tools/cues_taro.INI"},
        {"opt/tools/cues.exe", "taro", true, {"opt/tools/cues.INI"}, "opt/tools/cues_taro.INI"},
        {"opt/tools/cues.exe", "", false, {"opt/tools/cues_.INI"}, "opt/tools/cues.INI"},
        {"opt/tools/cues.exe", "", true, {}, "opt/tools/cues.INI"},
        {"opt/lumicue/lumicue", "taro", false, {}, "opt/lumicue/lumicue.INI"},
        {"opt/lumicue/lumicue", "taro", true, {}, "opt/lumicue/lumicue_taro.INI"},
        {"opt/v1.2/lumicue", "taro", false, {}, "opt/v1.2/lumicue.INI"},
        {"opt/tools/my.app.exe", "太郎", true, {}, "opt/tools/my.app_太郎.INI"},
    };
    for (const auto& c : cases) {
        QSet<QString> existing;
        for (const char* path : c.existing)
            existing.insert(absolute(path));
        const QString got =
            settingsFilePath(absolute(c.program), QString::fromUtf8(c.user), ".INI", c.ownName,
                             [&](const QString& path) { return existing.contains(path); });
        EXPECT_EQ(got, absolute(c.expected)) << c.program << " " << c.user;
    }
}

TEST(SideFilesTest, GuidanceAndPhraseFilesAndCaption) {
    EXPECT_EQ(sideFilePath(absolute("opt/tools/cues.exe"), ".info"),
              absolute("opt/tools/cues.info"));
    EXPECT_EQ(sideFilePath(absolute("opt/tools/cues.exe"), ".def"), absolute("opt/tools/cues.def"));
    EXPECT_EQ(sideFilePath(absolute("opt/lumicue/lumicue"), ".def"),
              absolute("opt/lumicue/lumicue.def"));
    EXPECT_EQ(sideFileDirectory(absolute("opt/lumicue/lumicue")), absolute("opt/lumicue"));

    EXPECT_EQ(captionWithUser(QStringLiteral("ルミキュー"), "taro"),
              QStringLiteral("ルミキュー(taro)"));
    EXPECT_EQ(captionWithUser(QStringLiteral("ルミキュー"), ""), QStringLiteral("ルミキュー"));
}
