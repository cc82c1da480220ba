// Window places read back from the settings file, fitted to the screens there are now.

#include "app/window_placement.h"

#include <gtest/gtest.h>
#include <limits>

using lumicue::fitFrameToScreens;

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

} // namespace

TEST(WindowPlacement, FitsTheFrameToTheScreensOfTheLayout) {
    // Available areas: a 1280 x 1024 screen with a 40-pixel panel at the bottom, and layouts
    // with a second screen to the right, to the left (negative coordinates) and listed first.
    const QList<QRect> single = {QRect(0, 0, 1280, 984)};
    const QList<QRect> right = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    const QList<QRect> left = {QRect(-1280, 200, 1280, 1024), QRect(0, 0, 1920, 1040)};
    const QList<QRect> topPanel = {QRect(0, 30, 1280, 994)};
    struct Case {
        const char* what;
        QList<QRect> screens;
        int primary;
        struct {
            int left, top, width, height; // as read; may not fit a QRect
        } frame;
        QRect want;
    };
    const Case cases[] = {
        {"inside: kept", single, 0, {100, 50, 620, 400}, {100, 50, 620, 400}},
        {"whole screen: kept", single, 0, {0, 0, 1280, 984}, {0, 0, 1280, 984}},
        {"second monitor gone: back at the primary's right edge",
         single,
         0,
         {3000, 50, 620, 400},
         {660, 50, 620, 400}},
        {"above and left of everything", single, 0, {-5000, -5000, 620, 400}, {0, 0, 620, 400}},
        {"sticking out at the bottom", single, 0, {100, 800, 620, 400}, {100, 584, 620, 400}},
        {"taller than the screen", single, 0, {0, 0, 700, kMax}, {0, 0, 700, 984}},
        {"extreme place and size", single, 0, {kMax, kMin, kMax, kMax}, {0, 0, 1280, 984}},
        {"size not positive", single, 0, {10, 10, -5, 0}, {10, 10, 1, 1}},
        {"under a top panel", topPanel, 0, {0, 0, 620, 400}, {0, 30, 620, 400}},
        {"on the right screen: kept", right, 0, {2000, 100, 620, 400}, {2000, 100, 620, 400}},
        {"mostly on the right screen: pulled onto it",
         right,
         0,
         {1800, 100, 620, 400},
         {1920, 100, 620, 400}},
        {"mostly on the left screen: pulled onto it",
         right,
         0,
         {1400, 100, 620, 400},
         {1300, 100, 620, 400}},
        {"wider than the right screen: fitted to it",
         right,
         0,
         {2000, 0, 1600, 400},
         {1920, 0, 1280, 400}},
        {"on the left screen: kept", left, 1, {-1000, 300, 620, 400}, {-1000, 300, 620, 400}},
        {"off every screen: onto the primary, listed second",
         left,
         1,
         {5000, 5000, 620, 400},
         {1300, 640, 620, 400}},
        {"in the gap above the left screen: onto the primary",
         left,
         1,
         {-1000, -500, 620, 400},
         {0, 0, 620, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitFrameToScreens(c.frame.left, c.frame.top, c.frame.width, c.frame.height,
                                    c.screens, c.primary),
                  c.want);
    }
}

TEST(WindowPlacement, WithoutScreensKeepsThePlaceAndAPositiveSize) {
    EXPECT_EQ(fitFrameToScreens(3000, -20, 620, 400, {}, 0), QRect(3000, -20, 620, 400));
    const QRect huge = fitFrameToScreens(kMax, kMax, kMax, -1, {}, 0);
    EXPECT_GT(huge.width(), 0);
    EXPECT_EQ(huge.height(), 1);
    EXPECT_GT(huge.right(), huge.left()); // no edge wrapped around
}
