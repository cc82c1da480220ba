/*
 * Pure functions over a PlaybackState that turn monotonic milliseconds into the clock's reading
 * and decide each tick. decideTick first folds in the display panel's pending requests, then reads
 * the clock, compares the row at cueIndex with that reading and, when the row fires, walks
 * cueIndex on to the next timed row or resets to idle. msUntilDue inverts the same reading so a
 * timer can be armed for the due moment. The other helpers keep cueIndex on the same row while the
 * list is edited.
 */
#include "playback/playback_clock.h"

#include "cues/time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumicue {

bool takePanelRequests(PlaybackState& state, PanelRequests& requests) {
    // A shift is applied even when a stop is also pending; shift and tempo requests are zeroed so
    // the next tick does not apply them again.
    state.startTime += requests.pendingShift;
    requests.pendingShift = 0;
    // The tempo step only counts together with the moment of its press; a step with no moment is
    // dropped by the clearing below.
    if (requests.pendingTempoTime != 0) {
        state.tempoTime = requests.pendingTempoTime;
        state.tempo = state.tempo + requests.pendingTempoStep;
    }
    requests.pendingTempoStep = 0.0f;
    requests.pendingTempoTime = 0;
    return requests.stopRequest;
}

std::int64_t rawClockReading(const PlaybackState& state, std::int64_t now) {
    if (state.tempoTime != 0) {
        // Example: startTime 10000, tempoTime 20000, tempo 1.5 and now 22000 give span 2000,
        // scaled 3000, now 23000 and a reading of 13000.
        const std::int64_t span = std::llabs(now - state.tempoTime);
        const float scaled = static_cast<float>(span) * state.tempo;
        now = state.tempoTime + static_cast<std::int64_t>(std::trunc(scaled));
    }
    return now - state.startTime;
}

std::int64_t clockReading(const PlaybackState& state, std::int64_t now) {
    const std::int64_t reading = rawClockReading(state, now);
    return reading < 0 ? 0 : reading;
}

float steppedTempo(float tempo, double step) {
    return static_cast<float>(static_cast<double>(tempo) + step);
}

void resetPlayback(PlaybackState& state) {
    state.running = false;
    state.cueIndex = 0;
    state.tempo = 1.0f;
    state.tempoTime = 0;
}

TickStep decideTick(PlaybackState& state, PanelRequests* requests, std::int64_t now,
                    const std::vector<CueRow>& rows, std::int64_t leadMs) {
    TickStep step;
    if (requests && takePanelRequests(state, *requests)) {
        resetPlayback(state);
        step.outcome = TickOutcome::StopRequested;
        step.clockText = ValueToTimeText(0);
        return step;
    }

    step.tempoShown = state.tempoTime != 0;
    const std::int64_t raw = rawClockReading(state, now);
    step.readingMs = raw < 0 ? 0 : raw;
    step.clockText = ValueToTimeText(step.readingMs);
    if (!state.running) {
        step.outcome = TickOutcome::Counting;
        return step;
    }

    step.outcome = TickOutcome::Waiting;
    const int count = static_cast<int>(rows.size());
    // The reading the clock will show once the lead has passed.
    const std::int64_t dueRaw = leadMs > 0 ? rawClockReading(state, now + leadMs) : raw;
    if (dueRaw < 0 || state.cueIndex < 0 || state.cueIndex >= count)
        return step;
    const CueRow& row = rows[static_cast<std::size_t>(state.cueIndex)];
    // Plain text order, as the time texts are compared everywhere: "99:99.99" never comes due.
    const QString dueText = leadMs > 0 ? ValueToTimeText(dueRaw) : step.clockText;
    if (QString::compare(row.time, dueText, Qt::CaseSensitive) > 0)
        return step;

    step.dueRow = state.cueIndex;
    // The end mark is reported as due but never as fired, so the caller runs its stop steps and
    // shows no text.
    if (row.text == kEndMarkText) {
        resetPlayback(state);
        step.outcome = TickOutcome::EndMark;
        return step;
    }

    step.firedRow = state.cueIndex;
    // Rows whose time is blank once trimmed are passed over; running off the end means the fired
    // row was the last timed one.
    for (int next = state.cueIndex + 1;; ++next) {
        if (next >= count) {
            resetPlayback(state);
            step.outcome = TickOutcome::FiredLast;
            step.selectRow = 0;
            return step;
        }
        if (!trimControlAndSpace(rows[static_cast<std::size_t>(next)].time).isEmpty()) {
            state.cueIndex = next;
            step.outcome = TickOutcome::Fired;
            step.selectRow = next;
            return step;
        }
    }
}

std::optional<std::int64_t> msUntilDue(const PlaybackState& state, const QString& rowTime,
                                       std::int64_t now) {
    const auto due = TimeTextToValue(rowTime);
    if (!due)
        return std::nullopt;
    const std::int64_t remaining = *due - rawClockReading(state, now);
    if (remaining <= 0)
        return 0;
    // Without a tempo change in force the clock runs at real speed, whatever tempo holds. Example:
    // 1000 ms left at tempo 1.25 gives ceil(800) = 800 real ms.
    const double rate = state.tempoTime != 0 ? static_cast<double>(state.tempo) : 1.0;
    if (!(rate > 0.0))
        return std::nullopt;
    // Past the hour the reading starts again at 00:00.00: no exact moment to aim at.
    if (*due >= 3'600'000)
        return std::nullopt;
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(remaining) / rate));
}

int cueIndexAfterInsert(int cueIndex, int first, int count, int rowsBefore) {
    // Only an index inside the old list moves. Example: cueIndex 5 with two rows inserted at 3 in
    // a list of 10 gives 7; an index equal to rowsBefore stays put.
    return first <= cueIndex && cueIndex < rowsBefore ? cueIndex + count : cueIndex;
}

int cueIndexAfterRemove(int cueIndex, int first, int count) {
    // Example: removing rows 2 and 3 (first 2, count 2) moves cueIndex 5 to 3; removing rows 4 to
    // 6 with cueIndex 5 lands on 4, the row that took their place.
    if (cueIndex >= first + count)
        return cueIndex - count;
    return cueIndex >= first ? first : cueIndex;
}

int timedRowFrom(const std::vector<CueRow>& rows, int index) {
    const int count = static_cast<int>(rows.size());
    for (int row = std::max(index, 0); row < count; ++row)
        if (!trimControlAndSpace(rows[static_cast<std::size_t>(row)].time).isEmpty())
            return row;
    return count;
}

bool shouldSendFiredRow(const CueRow& row, bool skip, bool hasTarget, bool outputOn) {
    return !skip && hasTarget && outputOn && row.mode.isEmpty();
}

int nextRowWithText(const std::vector<CueRow>& rows, int row) {
    for (int next = row + 1; next < static_cast<int>(rows.size()); ++next)
        if (!rows[static_cast<std::size_t>(next)].text.isEmpty())
            return next;
    return 0;
}

} // namespace lumicue
