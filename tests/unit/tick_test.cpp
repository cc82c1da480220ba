#include "cues/time_text.h"
#include "playback/playback_clock.h"
#include "support/cue_rows.h"
#include "support/print_qstring.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

constexpr std::int64_t kOrigin = 1'000'000;

using lumicue::testing::row;

// Plays a list on virtual time, one tick every 100 ms, as "開始" on `fromRow` would start it.
class Playback {
public:
    Playback(std::vector<CueRow> list, int fromRow) : rows(std::move(list)) {
        state.running = true;
        state.cueIndex = fromRow;
        state.startTime = now - *TimeTextToValue(rows[fromRow].time);
    }

    TickStep tick(std::int64_t elapse = 100) {
        now += elapse;
        TickStep step = decideTick(state, nullptr, now, rows);
        if (step.firedRow >= 0)
            fired.push_back({step.firedRow, step.clockText});
        return step;
    }

    // Ticks until playback stops or `ticks` have run; returns the last step.
    TickStep run(int ticks) {
        TickStep step;
        for (int i = 0; i < ticks && state.running; ++i)
            step = tick();
        return step;
    }

    std::vector<CueRow> rows;
    PlaybackState state;
    std::int64_t now = kOrigin;
    std::vector<std::pair<int, QString>> fired;
};

using Fired = std::vector<std::pair<int, QString>>;

} // namespace

TEST(TickTest, StartOnStampedRowFiresAtOnceThenEachRowOnItsTime) {
    Playback p(
        {row("00:05.00", "a"), row("00:07.50", "b"), row("00:07.55", "c"), row("00:09.00", "d")},
        0);
    p.run(60);
    // Due together, b and c fire on successive ticks.
    EXPECT_EQ(p.fired, (Fired{{0, "00:05.10"}, {1, "00:07.50"}, {2, "00:07.60"}, {3, "00:09.00"}}));
}

TEST(TickTest, AdvancePassesOverRowsWithoutTime) {
    Playback p(
        {row("00:01.00", "a"), row("", "b"), row(" \t", "c"), row("00:01.20", "d"), row("", "e")},
        0);
    TickStep step = p.tick();
    EXPECT_EQ(step.outcome, TickOutcome::Fired);
    EXPECT_EQ(step.selectRow, 3);
    EXPECT_EQ(p.state.cueIndex, 3);
    step = p.run(10);
    EXPECT_EQ(step.outcome, TickOutcome::FiredLast);
    EXPECT_EQ(p.fired, (Fired{{0, "00:01.10"}, {3, "00:01.20"}}));
}

TEST(TickTest, RowWithoutTimeAtCueIndexFiresAtOnce) {
    Playback p({row("00:30.00", "a"), row("", "b"), row("00:40.00", "c")}, 0);
    p.state.cueIndex = 1;
    EXPECT_EQ(p.tick().firedRow, 1);
    EXPECT_EQ(p.state.cueIndex, 2);
}

TEST(TickTest, UnsetTimeHoldsPlaybackForTheWholeHour) {
    Playback p({row("00:00.00", "a"), row("99:99.99", "b"), row("00:01.00", "c")}, 0);
    p.run(36'100);
    EXPECT_EQ(p.fired, (Fired{{0, "00:00.10"}}));
    EXPECT_TRUE(p.state.running);
    EXPECT_EQ(p.state.cueIndex, 1);
}

TEST(TickTest, EndMarkStopsWithoutFiring) {
    Playback p({row("00:01.00", "a"), row("00:02.00", "@"), row("00:03.00", "c")}, 0);
    p.state.tempo = 1.1f;
    p.state.tempoTime = p.now;
    const TickStep last = p.run(100);
    EXPECT_EQ(last.outcome, TickOutcome::EndMark);
    EXPECT_EQ(last.firedRow, -1);
    EXPECT_EQ(p.fired.size(), 1u);
    EXPECT_FALSE(p.state.running);
    EXPECT_EQ(p.state.cueIndex, 0);
    EXPECT_EQ(p.state.tempo, 1.0f);
    EXPECT_EQ(p.state.tempoTime, 0);
}

TEST(TickTest, LastTimedRowFiresThenPlaybackReturnsToRowZero) {
    for (const auto& tail :
         {std::vector<CueRow>{}, std::vector<CueRow>{row("", "x"), row("", "")}}) {
        std::vector<CueRow> rows{row("00:00.50", "a"), row("00:01.00", "b")};
        rows.insert(rows.end(), tail.begin(), tail.end());
        Playback p(rows, 0);
        const TickStep last = p.run(100);
        EXPECT_EQ(last.outcome, TickOutcome::FiredLast) << tail.size();
        EXPECT_EQ(last.firedRow, 1) << tail.size();
        EXPECT_EQ(last.selectRow, 0) << tail.size();
        EXPECT_FALSE(p.state.running);
        EXPECT_EQ(p.state.cueIndex, 0);
    }
}

TEST(TickTest, NoRowAtCueIndexKeepsCounting) {
    Playback p({row("00:01.00", "a")}, 0);
    p.state.cueIndex = 5; // the list was shortened during playback
    const TickStep step = p.tick();
    EXPECT_EQ(step.outcome, TickOutcome::Waiting);
    EXPECT_EQ(step.clockText, "00:01.10");
    EXPECT_EQ(p.state.cueIndex, 5);
    EXPECT_TRUE(p.state.running);
}

TEST(TickTest, NudgePastNowFiresNothingUntilTheReadingTurnsPositive) {
    Playback p({row("00:00.00", "a"), row("00:00.20", "b")}, 0);
    p.state.startTime = p.now + 350; // nudged later than now
    for (int i = 0; i < 3; ++i) {
        const TickStep step = p.tick();
        EXPECT_EQ(step.outcome, TickOutcome::Waiting) << i;
        EXPECT_EQ(step.clockText, "00:00.00") << i;
    }
    p.run(10);
    EXPECT_EQ(p.fired, (Fired{{0, "00:00.05"}, {1, "00:00.25"}}));
}

TEST(TickTest, PastOneHourTheReadingWrapsAndLaterRowsWait) {
    Playback p({row("59:59.80", "a"), row("59:59.95", "b")}, 0);
    EXPECT_EQ(p.tick().clockText, "59:59.90");
    EXPECT_EQ(p.tick().clockText, "00:00.00");
    p.run(100);
    EXPECT_EQ(p.fired, (Fired{{0, "59:59.90"}}));
    EXPECT_TRUE(p.state.running);
}

TEST(TickTest, CountingOnlyShowsTheReading) {
    Playback p({row("00:00.00", "a")}, 0);
    p.state.running = false;
    p.state.startTime = p.now;
    p.state.tempoTime = p.now;
    p.state.tempo = 2.0f;
    const TickStep step = p.tick(1'234);
    EXPECT_EQ(step.outcome, TickOutcome::Counting);
    EXPECT_EQ(step.clockText, "00:02.46");
    EXPECT_TRUE(step.tempoShown);
    EXPECT_EQ(step.firedRow, -1);
}

TEST(TickTest, PanelRequestsOnlyWhenGiven) {
    Playback p({row("00:00.00", "a"), row("00:09.00", "b")}, 0);
    PanelRequests shift{500, 0.0f, 0, false};
    EXPECT_EQ(decideTick(p.state, &shift, p.now + 1'000, p.rows).clockText, "00:00.50");
    EXPECT_EQ(shift.pendingShift, 0);

    PanelRequests stop{0, 0.0f, 0, true};
    const TickStep step = decideTick(p.state, &stop, p.now + 1'000, p.rows);
    EXPECT_EQ(step.outcome, TickOutcome::StopRequested);
    EXPECT_FALSE(p.state.running);
    EXPECT_TRUE(stop.stopRequest);
}

TEST(TickTest, WhoGetsSent) {
    struct Case {
        const char* mode;
        bool skip, target, output, send;
    };
    const Case cases[] = {
        {"", false, true, true, true},   {"表示", false, true, true, false},
        {"", true, true, true, false},   {"", false, false, true, false},
        {"", false, true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shouldSendFiredRow(row("00:01.00", "a", c.mode), c.skip, c.target, c.output),
                  c.send)
            << c.mode << c.skip << c.target << c.output;
}

TEST(TickTest, TimeSetWalkToNextRowWithText) {
    const std::vector<CueRow> rows{row("", "a"), row("", ""), row("", "c"), row("", "")};
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{2, 0}, Case{3, 0}})
        EXPECT_EQ(nextRowWithText(rows, c.from), c.to) << c.from;
}
