// The clock object on virtual time: whether it counts and plays, what it publishes to the show
// state, and which of its timers are armed after each step.

#include "platform/fake/fake_platform.h"
#include "playback/clock_look.h"
#include "playback/show_clock.h"
#include "support/cue_rows.h"

#include <functional>
#include <gtest/gtest.h>

using namespace lumicue;
using lumicue::platform::FakePlatform;

namespace {

using lumicue::testing::row;

class ShowClockTest : public ::testing::Test {
protected:
    FakePlatform fake;
    ShowState show;
    ShowClock clock{fake, show};
    std::vector<CueRow> rows{row("00:01.00", "a"), row("00:02.00", "b"), row("00:03.00", "@")};

    TickStep tickAfter(std::int64_t ms, bool requests = false) {
        fake.advance(ms);
        return clock.tick(rows, 0, requests);
    }
};

struct Step {
    const char* name;
    std::function<void()> action;
    bool counting;
    bool playing;
    bool tickArmed;
    std::int64_t shownMs; // the reading in the show state
};

TEST_F(ShowClockTest, CountingAndPlayingExistOnceAndReachTheShowState) {
    int ticks = 0;
    QObject::connect(&clock, &ShowClock::ticked, [&] { ++ticks; });
    const Step steps[] = {
        {"idle", [] {}, false, false, false, 0},
        {"counting", [this] { clock.startCounting(); }, true, false, true, 0},
        {"a tick while counting", [this] { tickAfter(500); }, true, false, true, 500},
        {"playback from row 2 at 00:02.00", [this] { clock.playFrom(1, 2000); }, true, true, true,
         2000},
        {"row 2 fires", [this] { tickAfter(0); }, true, true, true, 2000},
        {"waiting for the end mark", [this] { tickAfter(300); }, true, true, true, 2300},
        {"the end mark stops the clock", [this] { tickAfter(700); }, false, false, false, 0},
        {"playback while stopped plays nothing", [this] { clock.playFrom(0, 1000); }, false, false,
         false, 0},
        {"counting again", [this] { clock.startCounting(); }, true, false, true, 0},
        {"stopped", [this] { clock.stop(); }, false, false, false, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(clock.counting(), step.counting);
        EXPECT_EQ(clock.playing(), step.playing);
        EXPECT_EQ(show.playing(), step.playing);
        EXPECT_EQ(clock.tickTimer().isActive(), step.tickArmed);
        EXPECT_EQ(show.clockMs(), step.shownMs);
        if (!step.playing) {
            EXPECT_FALSE(clock.dueTimer().isActive());
        }
    }
    EXPECT_EQ(ticks, 0); // the test drives every tick itself
    EXPECT_EQ(clock.tickTimer().interval(), 100);
    EXPECT_EQ(clock.tickTimer().timerType(), Qt::PreciseTimer);
}

TEST_F(ShowClockTest, TheLastTimedRowEndsPlaybackAndCounting) {
    rows = {row("00:01.00", "a"), row("", "untimed")};
    clock.startCounting();
    clock.playFrom(0, 1000);
    const TickStep step = tickAfter(0);
    EXPECT_EQ(step.outcome, TickOutcome::FiredLast);
    EXPECT_FALSE(clock.counting());
    EXPECT_FALSE(clock.playing());
    EXPECT_FALSE(show.playing());
    EXPECT_FALSE(clock.tickTimer().isActive());
    EXPECT_EQ(clock.state().cueIndex, 0);
}

TEST_F(ShowClockTest, TheDueTimerIsArmedForTheNextRowWithinTheTick) {
    clock.startCounting();
    clock.playFrom(0, 1000);
    EXPECT_TRUE(clock.dueTimer().isActive()); // the picked row fires at once
    EXPECT_EQ(clock.dueTimer().interval(), 0);
    tickAfter(0); // row 1 fired; row 2 is due in 1 000 ms, past the next tick
    EXPECT_FALSE(clock.dueTimer().isActive());
    tickAfter(930);
    ASSERT_TRUE(clock.dueTimer().isActive());
    EXPECT_EQ(clock.dueTimer().interval(), 70);
    // Slower: the row comes due 500 ms later, so the single shot waits for the tick again.
    clock.shift(500);
    clock.armDue(rows, 0);
    EXPECT_FALSE(clock.dueTimer().isActive());
    // A lead of 100 ms brings the moment back within the tick.
    clock.armDue(rows, 500);
    ASSERT_TRUE(clock.dueTimer().isActive());
    EXPECT_EQ(clock.dueTimer().interval(), 70);
}

TEST_F(ShowClockTest, PanelRequestsWaitForATickThatTakesThemAndStopRequestsStop) {
    clock.startCounting();
    tickAfter(10'000);
    clock.requests().pendingShift = 500;
    tickAfter(0, false); // the panel does not stand in: left pending
    EXPECT_EQ(clock.requests().pendingShift, 500);
    EXPECT_EQ(show.clockMs(), 10'000);
    tickAfter(0, true);
    EXPECT_EQ(clock.requests().pendingShift, 0);
    EXPECT_EQ(show.clockMs(), 9'500);

    clock.requests().stopRequest = true;
    EXPECT_EQ(tickAfter(100, true).outcome, TickOutcome::StopRequested);
    EXPECT_FALSE(clock.counting());
    EXPECT_TRUE(clock.requests().stopRequest); // until the clock is started again
    clock.startCounting();
    EXPECT_FALSE(clock.requests().stopRequest);
}

// What both clock panels show at each step, read from the show state alone.
TEST_F(ShowClockTest, TheClockPanelsLookFollowsTheShowState) {
    rows = {row("00:01.00", "a"), row("00:02.00", "b"), row("", "untimed")};
    const QColor white(Qt::white), yellow(Qt::yellow);
    const QColor black(Qt::black), blue(Qt::blue), red(Qt::red);
    struct LookStep {
        const char* name;
        std::function<void()> action;
        ShowState::Clock clock;
        ClockLook main;
        bool panelFollows; // the display panel shows the same; otherwise it keeps its last look
    };
    const LookStep steps[] = {
        {"idle", [] {}, ShowState::Clock::Stopped, {"00:00.00", white, black}, false},
        {"counting",
         [this] { clock.startCounting(); },
         ShowState::Clock::Counting,
         {"00:00.00", white, blue},
         true},
        {"a tick while counting",
         [this] { tickAfter(500); },
         ShowState::Clock::Counting,
         {"00:00.50", white, blue},
         true},
        {"playback from row 1",
         [this] { clock.playFrom(0, 1000); },
         ShowState::Clock::Playing,
         {"00:01.00", white, red},
         true},
        {"row 1 fires",
         [this] { tickAfter(50); },
         ShowState::Clock::Playing,
         {"00:01.05", white, red},
         true},
        {"a tempo change shows at the next tick",
         [this] {
             clock.stepTempo(0.1);
             tickAfter(100);
         },
         ShowState::Clock::Playing,
         {"00:01.16", yellow, red},
         true},
        // The main panel is reset but keeps the last tick's background.
        {"the last timed row ends playback",
         [this] { tickAfter(1100); },
         ShowState::Clock::Stopped,
         {"00:00.00", yellow, black},
         false},
        {"counting again",
         [this] { clock.startCounting(); },
         ShowState::Clock::Counting,
         {"00:00.00", white, blue},
         true},
        {"playback, then the clock is stopped",
         [this] {
             clock.stepTempo(-0.1);
             clock.playFrom(0, 1000);
             tickAfter(0);
             clock.stop();
         },
         ShowState::Clock::Stopped,
         {"00:00.00", white, black},
         false},
    };
    int clockSignals = 0;
    QObject::connect(&show, &ShowState::clockChanged, [&] { ++clockSignals; });
    for (const LookStep& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = clockSignals;
        step.action();
        EXPECT_EQ(show.clock(), step.clock);
        const ClockLook look = clockLookOf(show);
        EXPECT_EQ(look.text, step.main.text);
        EXPECT_EQ(look.background, step.main.background);
        EXPECT_EQ(look.font, step.main.font);
        const auto panel = displayClockLookOf(show);
        EXPECT_EQ(panel.has_value(), step.panelFollows);
        if (panel) {
            EXPECT_EQ(*panel, look);
        }
        if (&step != &steps[0]) {
            EXPECT_GT(clockSignals, before) << "the panels were not told";
        }
    }
}

// Playback's last reading reaches the observers before the stop, so the display panel, which
// keeps its look once stopped, still shows it.
TEST_F(ShowClockTest, AnEndMarkIsShownAtItsReadingBeforeTheStop) {
    std::vector<std::pair<ShowState::Clock, std::int64_t>> seen;
    QObject::connect(&show, &ShowState::clockChanged,
                     [&] { seen.emplace_back(show.clock(), show.clockMs()); });
    clock.startCounting();
    clock.playFrom(1, 2000);
    tickAfter(0); // row 2 fires
    seen.clear();
    EXPECT_EQ(tickAfter(1'040).outcome, TickOutcome::EndMark);
    const std::vector<std::pair<ShowState::Clock, std::int64_t>> expected = {
        {ShowState::Clock::Playing, 3'040}, {ShowState::Clock::Stopped, 0}};
    EXPECT_EQ(seen, expected);
}

} // namespace
