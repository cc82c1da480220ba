/*
 * Converts time texts to milliseconds, moves them and converts back, stopping at zero.
 * shiftTimeText handles one row; shiftAllTimeTexts adds to every timed row the difference between
 * an old and a new first time.
 */
#include "playback/time_shift.h"

#include "cues/cue_row.h"
#include "cues/time_text.h"

#include <algorithm>

namespace lumicue {
namespace {

// No time text form exists below zero: stop there rather than wrap to the end of the hour.
QString timeTextNotBelowZero(std::int64_t milliseconds) {
    return ValueToTimeText(std::max<std::int64_t>(milliseconds, 0));
}

} // namespace

std::variant<QString, ShiftError> shiftTimeText(const QString& timeText, std::int64_t deltaMs) {
    QString error;
    // Trimming first lets a time with stray blanks or control characters still convert.
    const auto value = TimeTextToValue(trimControlAndSpace(timeText), &error);
    if (!value)
        return ShiftError{error};
    return timeTextNotBelowZero(*value + deltaMs);
}

int firstTimedIndex(const std::vector<QString>& timeTexts) {
    const auto it = std::find_if(timeTexts.begin(), timeTexts.end(),
                                 [](const QString& t) { return !t.isEmpty(); });
    return it == timeTexts.end() ? -1 : static_cast<int>(it - timeTexts.begin());
}

std::variant<std::vector<QString>, ShiftError>
shiftAllTimeTexts(const std::vector<QString>& timeTexts, const QString& oldFirst,
                  const QString& newFirst) {
    QString error;
    const auto oldValue = TimeTextToValue(oldFirst, &error);
    if (!oldValue)
        return ShiftError{error};
    const auto newValue = TimeTextToValue(newFirst, &error);
    if (!newValue)
        return ShiftError{error};
    // Example: an old first of 10000 ms and a new one of 12500 ms give a delta of 2500 added to
    // each timed row.
    const std::int64_t delta = *newValue - *oldValue;

    std::vector<QString> shifted = timeTexts;
    for (QString& text : shifted) {
        if (text.isEmpty() || text == kUnsetTime)
            continue;
        const auto value = TimeTextToValue(text, &error);
        // Returning here discards the local copy, so the caller gets no partly shifted list.
        if (!value)
            return ShiftError{error};
        text = timeTextNotBelowZero(*value + delta);
    }
    return shifted;
}

} // namespace lumicue
