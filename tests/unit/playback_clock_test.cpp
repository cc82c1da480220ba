#include "playback/playback_clock.h"
#include "cues/time_text.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

constexpr std::int64_t kOrigin = 1'000'000; // an arbitrary monotonic moment

float tempoAfterSteps(float tempo, int steps, double step) {
    for (int i = 0; i < steps; ++i)
        tempo = steppedTempo(tempo, step);
    return tempo;
}

} // namespace

TEST(PlaybackClockTest, ReadingFromStartMomentAndTempo) {
    const float up1 = steppedTempo(1.0f, 0.1);
    const float up2 = steppedTempo(up1, 0.1);
    struct Case {
        const char* what;
        PlaybackState state;
        std::int64_t nowAfterOrigin;
        const char* text;
    };
    const Case cases[] = {
        {"plain", {kOrigin, false, 0, 1.0f, 0}, 83'459, "01:23.45"},
        {"tempo ignored without a change", {kOrigin, false, 0, 3.0f, 0}, 5'000, "00:05.00"},
        // 1.1 since reading 00:10.00, ten real seconds on.
        {"tempo 1.1", {kOrigin, false, 0, up1, kOrigin + 10'000}, 20'000, "00:21.00"},
        // A second change at that moment falls back to the unscaled time, then runs at 1.2.
        {"tempo 1.2 at change", {kOrigin, false, 0, up2, kOrigin + 20'000}, 20'000, "00:20.00"},
        {"tempo 1.2 later", {kOrigin, false, 0, up2, kOrigin + 20'000}, 25'000, "00:26.00"},
        {"slowed", {kOrigin, false, 0, 0.5f, kOrigin + 4'000}, 8'000, "00:06.00"},
        {"past one hour", {kOrigin, false, 0, 1.0f, 0}, 3'600'000 + 1'230, "00:01.23"},
        {"start pushed past now", {kOrigin + 300, false, 0, 1.0f, 0}, 100, "00:00.00"},
    };
    for (const auto& c : cases) {
        const std::int64_t reading = clockReading(c.state, kOrigin + c.nowAfterOrigin);
        EXPECT_EQ(ValueToTimeText(reading), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST(PlaybackClockTest, NegativeReadingHeldAtZero) {
    PlaybackState state{kOrigin + 300, false, 0, 1.0f, 0};
    EXPECT_EQ(rawClockReading(state, kOrigin), -300);
    EXPECT_EQ(clockReading(state, kOrigin), 0);
    EXPECT_EQ(clockReading(state, kOrigin + 300), 0);
    EXPECT_EQ(clockReading(state, kOrigin + 310), 10);
}

TEST(PlaybackClockTest, TenStepsDownStandTheClockStillThenRunItBackwards) {
    const float ten = tempoAfterSteps(1.0f, 10, -0.1);
    EXPECT_LT(ten, 0.0f);
    EXPECT_GT(ten, -1e-6f);
    PlaybackState state{kOrigin, false, 0, ten, kOrigin + 10'000};
    for (std::int64_t later : {0, 1'000, 60'000, 600'000})
        EXPECT_EQ(clockReading(state, kOrigin + 10'000 + later), 10'000) << later;

    state.tempo = tempoAfterSteps(1.0f, 11, -0.1);
    EXPECT_EQ(clockReading(state, kOrigin + 11'000), 9'900);
}

TEST(PlaybackClockTest, PanelRequestsAreTakenOnceAndCleared) {
    struct Case {
        const char* what;
        PanelRequests requests;
        std::int64_t startTime;
        float tempo;
        std::int64_t tempoTime;
        bool stop;
    };
    const Case cases[] = {
        {"later", {500, 0.0f, 0, false}, kOrigin + 500, 1.0f, 0, false},
        {"earlier", {-500, 0.0f, 0, false}, kOrigin - 500, 1.0f, 0, false},
        {"tempo up", {0, 0.1f, kOrigin + 7, false}, kOrigin, 1.1f, kOrigin + 7, false},
        {"tempo down", {0, -0.1f, kOrigin + 7, false}, kOrigin, 0.9f, kOrigin + 7, false},
        {"step without a press", {0, 0.1f, 0, false}, kOrigin, 1.0f, 0, false},
        {"stop", {500, 0.0f, 0, true}, kOrigin + 500, 1.0f, 0, true},
    };
    for (auto c : cases) {
        PlaybackState state{kOrigin, true, 3, 1.0f, 0};
        EXPECT_EQ(takePanelRequests(state, c.requests), c.stop) << c.what;
        EXPECT_EQ(state.startTime, c.startTime) << c.what;
        EXPECT_FLOAT_EQ(state.tempo, c.tempo) << c.what;
        EXPECT_EQ(state.tempoTime, c.tempoTime) << c.what;
        EXPECT_EQ(c.requests.pendingShift, 0) << c.what;
        EXPECT_EQ(c.requests.pendingTempoStep, 0.0f) << c.what;
        EXPECT_EQ(c.requests.pendingTempoTime, 0) << c.what;
        EXPECT_EQ(c.requests.stopRequest, c.stop) << c.what; // stays until the next start
        // Taken: a second tick finds nothing more to apply.
        takePanelRequests(state, c.requests);
        EXPECT_EQ(state.startTime, c.startTime) << c.what;
    }
}

// The tick is armed for the moment a row comes due: never before it (the row would then wait
// for the next 100 ms tick), and not at all when the clock never gets there.
TEST(PlaybackClockTest, MillisecondsUntilARowComesDue) {
    const float half = 0.5f;
    struct Case {
        const char* what;
        PlaybackState state;
        std::int64_t nowAfterOrigin;
        const char* rowTime;
        std::optional<std::int64_t> wait;
    };
    const Case cases[] = {
        {"plain", {kOrigin, true, 0, 1.0f, 0}, 1'230, "00:02.00", 770},
        {"due already", {kOrigin, true, 0, 1.0f, 0}, 2'345, "00:02.00", 0},
        {"exactly due", {kOrigin, true, 0, 1.0f, 0}, 2'000, "00:02.00", 0},
        {"half speed", {kOrigin, true, 0, half, kOrigin + 1'000}, 1'000, "00:02.00", 2'000},
        {"rounded up", {kOrigin, true, 0, 3.0f, kOrigin}, 0, "00:00.01", 4},
        {"standing still", {kOrigin, true, 0, 0.0f, kOrigin}, 0, "00:01.00", std::nullopt},
        {"running backwards", {kOrigin, true, 0, -0.1f, kOrigin}, 0, "00:01.00", std::nullopt},
        {"unset time", {kOrigin, true, 0, 1.0f, 0}, 0, "99:99.99", std::nullopt},
        {"start pushed past now", {kOrigin + 500, true, 0, 1.0f, 0}, 0, "00:00.00", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t now = kOrigin + c.nowAfterOrigin;
        const auto wait = msUntilDue(c.state, QString::fromUtf8(c.rowTime), now);
        EXPECT_EQ(wait, c.wait);
        // At that moment the reading has reached the row's time; a millisecond before, not yet.
        if (wait && *wait > 0) {
            const auto due = TimeTextToValue(QString::fromUtf8(c.rowTime));
            EXPECT_GE(rawClockReading(c.state, now + *wait), *due);
            EXPECT_LT(rawClockReading(c.state, now + *wait - 1), *due);
        }
    }
}

// The clock's next row while rows are inserted or removed under it: the same row stays next.
TEST(PlaybackClockTest, NextRowFollowsInsertedAndRemovedRows) {
    struct Case {
        const char* what;
        bool insert;
        int cueIndex, first, count;
        int rowsBefore; // inserts only
        int want;
    };
    const Case cases[] = {
        {"insert after the next row", true, 3, 4, 1, 6, 3},
        {"insert right before it (a split of the row before)", true, 3, 3, 2, 6, 5},
        {"insert well before it", true, 3, 0, 1, 6, 4},
        {"append at the end", true, 3, 6, 1, 6, 3},
        {"past the end, a row appended", true, 6, 6, 1, 6, 6},
        {"remove after it (a join of the next row into it)", false, 3, 4, 1, 0, 3},
        {"remove before it (a join of two passed rows)", false, 3, 1, 1, 0, 2},
        {"remove a block before it", false, 5, 0, 3, 0, 2},
        {"remove the next row itself: the one after takes its place", false, 3, 3, 1, 0, 3},
        {"remove a block holding it", false, 4, 2, 4, 0, 2},
        {"remove the first row while row 0 is next", false, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.insert ? cueIndexAfterInsert(c.cueIndex, c.first, c.count, c.rowsBefore)
                           : cueIndexAfterRemove(c.cueIndex, c.first, c.count),
                  c.want);
    }
}

TEST(PlaybackClockTest, NextRowIsTheFirstWithATimeFromThere) {
    auto rowAt = [](const char* time) {
        CueRow r;
        r.time = QString::fromUtf8(time);
        r.text = QStringLiteral("x");
        return r;
    };
    const std::vector<CueRow> rows = {rowAt("00:01.00"), rowAt(""), rowAt(" "),
                                      rowAt("99:99.99"), rowAt(""), rowAt("00:09.00")};
    struct Case {
        int from, want;
    };
    for (const Case c :
         {Case{0, 0}, Case{1, 3}, Case{2, 3}, Case{4, 5}, Case{5, 5}, Case{6, 6}, Case{-1, 0}})
        EXPECT_EQ(timedRowFrom(rows, c.from), c.want) << c.from;
}

// With a lead the row fires that many real milliseconds before its time; the clock still shows
// the present reading.
TEST(PlaybackClockTest, LeadFiresTheRowEarlyAndShowsThePresentReading) {
    const float fast = 2.0f;
    struct Case {
        const char* what;
        PlaybackState state;
        std::int64_t nowAfterOrigin;
        std::int64_t lead;
        TickOutcome outcome;
        const char* clock;
    };
    const Case cases[] = {
        {"no lead, not yet",
         {kOrigin, true, 0, 1.0f, 0},
         4'999,
         0,
         TickOutcome::Waiting,
         "00:04.99"},
        {"no lead, due", {kOrigin, true, 0, 1.0f, 0}, 5'000, 0, TickOutcome::Fired, "00:05.00"},
        {"lead 700, 701 ms before",
         {kOrigin, true, 0, 1.0f, 0},
         4'299,
         700,
         TickOutcome::Waiting,
         "00:04.29"},
        {"lead 700, 700 ms before",
         {kOrigin, true, 0, 1.0f, 0},
         4'300,
         700,
         TickOutcome::Fired,
         "00:04.30"},
        // Real milliseconds: at double speed 700 ms cover 1.4 s of the reading.
        {"lead at double speed",
         {kOrigin, true, 0, fast, kOrigin},
         1'800,
         700,
         TickOutcome::Fired,
         "00:03.60"},
        {"lead at double speed, not yet",
         {kOrigin, true, 0, fast, kOrigin},
         1'799,
         700,
         TickOutcome::Waiting,
         "00:03.59"},
        // A reading still below zero once the lead has passed fires nothing.
        {"start pushed past now",
         {kOrigin + 5'500, true, 0, 1.0f, 0},
         0,
         600,
         TickOutcome::Waiting,
         "00:00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CueRow> rows(2);
        rows[0].time = QStringLiteral("00:05.00");
        rows[0].text = QStringLiteral("a");
        rows[1].time = QStringLiteral("00:09.00");
        rows[1].text = QStringLiteral("b");
        PlaybackState state = c.state;
        const std::int64_t now = kOrigin + c.nowAfterOrigin;
        const TickStep step = decideTick(state, nullptr, now, rows, c.lead);
        EXPECT_EQ(step.outcome, c.outcome);
        EXPECT_EQ(step.clockText, QString::fromUtf8(c.clock));
        // The due tick is armed for the same moment the tick fires at.
        const auto wait = msUntilDue(c.state, rows[0].time, now + c.lead);
        ASSERT_TRUE(wait.has_value());
        EXPECT_EQ(*wait == 0, c.outcome == TickOutcome::Fired);
    }
}
