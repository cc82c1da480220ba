#pragma once
// The playback clock's arithmetic and the decision each 100 ms tick takes, free of widgets.
// Moments are monotonic milliseconds; 0 marks a moment field as clear.

#include "cues/cue_row.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumicue {

struct PlaybackState {
    std::int64_t startTime = 0; // the moment the clock read 00:00.00
    bool running = false;       // ticks fire rows
    int cueIndex = 0;           // the row that fires next; 0 when idle
    float tempo = 1.0f;
    std::int64_t tempoTime = 0; // latest tempo change; 0 = none since the clock (re)started
};

// What the display panel asks of the clock between two ticks; each press assigns, never adds.
struct PanelRequests {
    int pendingShift = 0; // ms; +500 makes the reading drop
    float pendingTempoStep = 0.0f;
    std::int64_t pendingTempoTime = 0; // 0 = no tempo press pending
    bool stopRequest = false;
};

// Moves the requests into the state and clears them (the stop request stays set).
// Returns true when a stop was asked.
bool takePanelRequests(PlaybackState& state, PanelRequests& requests);

// Raw reading in ms: (tempoTime - startTime) + (now - tempoTime) * tempo, the scaled span
// truncated toward zero in single precision. Negative when a nudge moved the start past now.
std::int64_t rawClockReading(const PlaybackState& state, std::int64_t now);

// The reading shown and compared: never below zero, so a start moment pushed past now holds
// the clock at 00:00.00 instead of counting the magnitude back down.
std::int64_t clockReading(const PlaybackState& state, std::int64_t now);

// "テンポダウン" / "テンポアップ": the sum taken in double, stored in single precision.
float steppedTempo(float tempo, double step);

// Back to idle after a stop, an end mark or the last timed row.
void resetPlayback(PlaybackState& state);

enum class TickOutcome {
    Counting,      // playback off: the clock only counts
    Waiting,       // no row due (or none at CueIndex, or the reading is still negative)
    EndMark,       // the end mark came due: the stop steps run, nothing is shown
    Fired,         // firedRow fires; CueIndex moved to the next timed row
    FiredLast,     // firedRow fires and was the last timed row: back to idle, row 0 selected
    StopRequested, // the display panel asked to stop
};

struct TickStep {
    TickOutcome outcome = TickOutcome::Counting;
    std::int64_t readingMs = 0; // the reading, never below zero
    QString clockText;          // the reading as a time text
    bool tempoShown = false;    // a tempo change is in force: clock panels yellow
    int dueRow = -1;            // the row that came due (end mark included)
    int firedRow = -1;          // the row whose text is shown and maybe sent
    int selectRow = -1;         // the row to select after the advance
};

// One tick after the clock has been read: takes the panel's requests (when the panel stands
// in), reads the clock and decides whether the row at CueIndex fires. Updates the state as
// the tick would; showing, composing and sending are left to the caller. With a lead the row
// fires that many real milliseconds before its time, so that its send ends on the beat.
TickStep decideTick(PlaybackState& state, PanelRequests* requests, std::int64_t now,
                    const std::vector<CueRow>& rows, std::int64_t leadMs = 0);

// Real milliseconds from now until the clock's reading reaches a row's time text, so the tick
// can be armed for that moment instead of waiting for the next 100 ms tick. 0 when it is due
// already; nothing when it never comes due at the present tempo (a time that does not convert,
// the clock standing still or running backwards). Rounded up: the row is never read early.
std::optional<std::int64_t> msUntilDue(const PlaybackState& state, const QString& rowTime,
                                       std::int64_t now);

// Keeping the clock on its next row while the list is edited under it: the row that was next
// stays next. Rows inserted at or before it push it down; rows removed before it pull it up;
// when the next row itself is removed, the row that took its place is next.
// An index past the end of the list (no next row) stays past the end.
int cueIndexAfterInsert(int cueIndex, int first, int count, int rowsBefore);
int cueIndexAfterRemove(int cueIndex, int first, int count);
// The next row must have a time (the advance passes over rows without one): from `index` on,
// the first row that has one; rows.size() when none does.
int timedRowFrom(const std::vector<CueRow>& rows, int index);

// Whether a fired row goes to the target: only write-mode rows, with a target, output on and
// "SKIP" not ticked.
bool shouldSendFiredRow(const CueRow& row, bool skip, bool hasTarget, bool outputOn);

// The row that "時間セット" moves to after stamping `row`: the next row with text, or row 0
// when none follows.
int nextRowWithText(const std::vector<CueRow>& rows, int row);

} // namespace lumicue
