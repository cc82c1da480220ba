#include "delivery/window_choice.h"
#include "platform/fake/fake_platform.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace lumicue;
using platform::WindowDescription;

TEST(WindowChoiceTest, PlaceSaysSizePositionAndWorkspace) {
    struct Case {
        WindowDescription place;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, 1280, 720, 0}, "1280×720 (0, 0)・ワークスペース 1"},
        {{-5, 30, 640, 480, -1}, "640×480 (-5, 30)"},
        {{0, 0, 0, 0, 2}, "ワークスペース 3"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describePlace(c.place), QString::fromUtf8(c.text)) << c.text;
}

// Two browser windows on the same page: the rows differ by program, place and workspace, and
// the one in front last is marked and offered first.
TEST(WindowChoiceTest, SameTitledWindowsAreToldApartAndTheLastUsedIsMarked) {
    platform::FakePlatform fake;
    fake.addWindow(10, u"SHOWROOM - Firefox");
    fake.addWindow(11, u"SHOWROOM - Firefox");
    fake.addWindow(12, u"SHOWROOM - Chromium");
    fake.identities[10] = {100, u"firefox"};
    fake.identities[11] = {100, u"firefox"};
    fake.identities[12] = {200, u"Chromium"};
    fake.descriptions[10] = {0, 0, 1280, 720, 0};
    fake.descriptions[11] = {640, 0, 640, 720, 1};

    struct Case {
        const char* what;
        std::vector<platform::WindowHandle> recentUse;
        int recent;
    };
    const Case cases[] = {
        {"the newer twin last in front", {3, 11, 12, 10}, 1},
        {"the older twin last in front", {10, 11}, 0},
        {"windows that are no candidates come first", {99, 98, 12}, 2},
        {"the system cannot tell", {}, -1},
        {"the order names no candidate", {99}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.recentUse = c.recentUse;
        std::vector<TargetCandidate> rows =
            listTargetCandidates(fake.enumerateWindows(), QStringLiteral("SHOWROOM"));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(describeCandidates(rows, fake), c.recent);
        const QString mark = kMostRecentMark + u'・';
        const QStringList want = {
            QStringLiteral("1280×720 (0, 0)・ワークスペース 1"),
            QStringLiteral("640×720 (640, 0)・ワークスペース 2"),
            QString(),
        };
        for (int i = 0; i < 3; ++i) {
            const QString description = rows[i].description;
            if (i == c.recent)
                EXPECT_EQ(description, i == 2 ? kMostRecentMark : mark + want[i]) << i;
            else
                EXPECT_EQ(description, want[i]) << i;
        }
        EXPECT_EQ(rows[0].program, QStringLiteral("firefox"));
        EXPECT_EQ(rows[2].program, QStringLiteral("Chromium"));
        EXPECT_EQ(rows[0].caption, rows[1].caption);
        EXPECT_NE(rows[0].description, rows[1].description);
    }
}
