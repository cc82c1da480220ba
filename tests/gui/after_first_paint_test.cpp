// What start-up leaves for after the window's first paint runs then, once, and runs anyway when
// the window is not painted.

#include "app/after_first_paint.h"
#include "support/spin_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using lumicue::testing::spinUntil;

class CountedPaints : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstPaint, RunsOnceBehindTheFirstPaintAndNotBefore) {
    CountedPaints window;
    window.resize(200, 100);
    int runs = 0;
    int paintsBefore = 0;
    lumicue::afterFirstPaint(
        window, [&] { ++runs, paintsBefore = window.paints; }, 60000);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0); // not shown, not painted
    window.show();
    ASSERT_TRUE(spinUntil([&] { return runs > 0; }));
    EXPECT_GE(paintsBefore, 1);
    window.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, RunsWhenTheWindowIsNeverPainted) {
    QWidget window;
    int runs = 0;
    lumicue::afterFirstPaint(
        window, [&] { ++runs; }, 20);
    ASSERT_TRUE(spinUntil([&] { return runs > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, NothingRunsOnceTheWindowIsGone) {
    int runs = 0;
    {
        QWidget window;
        lumicue::afterFirstPaint(
            window, [&] { ++runs; }, 20);
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(runs, 0);
}

} // namespace
