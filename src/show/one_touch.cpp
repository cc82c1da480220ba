#include "show/one_touch.h"

#include "playback/playback_clock.h"

#include <algorithm>

namespace lumicue {

OneTouchStep planOneTouch(const std::vector<CueRow>& rows, int selected,
                          const OutgoingOptions& options, const QString& lastCopy) {
    OneTouchStep step;
    step.row = std::clamp(selected, 0, std::max(static_cast<int>(rows.size()) - 1, 0));
    const CueRow& row = rows.at(static_cast<std::size_t>(step.row));
    step.rowText = row.text;
    step.lastCopy = lastCopy;
    step.text = applyRepeatRule(composeOutgoingText(row.text, row.pre, options), lastCopy);
    step.nextRow = nextRowWithText(rows, step.row);
    return step;
}

OneTouchOutcome afterOneTouch(const OneTouchStep& step, bool delivered, const QString& rowTextNow,
                              const QString& copyNow) {
    OneTouchOutcome outcome;
    // An edit during the send put another row there: nothing of this one applies to it.
    const bool sameRow = rowTextNow == step.rowText;
    if (delivered) {
        // A line the clock missed has now gone out by hand.
        outcome.clearMissed = sameRow;
        return outcome;
    }
    // Nothing reached the audience: the same row goes next, and the repeat rule keeps comparing
    // with the last line that was really sent. A line the clock fired during the send is newer
    // than both and stays.
    if (sameRow)
        outcome.selectRow = step.row;
    if (copyNow == step.text)
        outcome.copy = step.lastCopy;
    return outcome;
}

} // namespace lumicue
