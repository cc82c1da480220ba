#pragma once
// Moving time texts of cue rows: the single-row nudge and the shift of every timed row.

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

namespace lumicue {

inline constexpr std::int64_t kTimeNudgeMs = 100;

struct ShiftError {
    QString message; // the conversion error, fit for the error box
};

// The time text moved by deltaMs: blanks and control characters trimmed, "" reads as 0.
// A result below zero stops at 00:00.00; past the hour it keeps the minutes within the hour.
std::variant<QString, ShiftError> shiftTimeText(const QString& timeText, std::int64_t deltaMs);

// Position of the first non-empty time text; -1 when there is none.
int firstTimedIndex(const std::vector<QString>& timeTexts);

// Every time text moved by newFirst - oldFirst. Empty texts and the unset time "99:99.99" are
// passed over (returned unchanged). Every text is checked before any result is made, so on an
// error nothing is to change.
std::variant<std::vector<QString>, ShiftError>
shiftAllTimeTexts(const std::vector<QString>& timeTexts, const QString& oldFirst,
                  const QString& newFirst);

} // namespace lumicue
