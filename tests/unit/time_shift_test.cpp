// Moving time texts: the 0.10 s nudge of one row and the shift of every timed row.
#include "cues/time_text.h"
#include "playback/time_shift.h"
#include "support/print_qstring.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// Returns the message TimeTextToValue writes for a text it rejects, and fails the test if the text
// converts after all. The shift tests compare their errors with this, so a shift must pass the
// conversion's message through unchanged.
QString errorOf(const QString& text) {
    QString error;
    EXPECT_FALSE(TimeTextToValue(text, &error).has_value()) << text.toStdString();
    return error;
}

} // namespace

// Deltas are in milliseconds. "59:59.95" + 100 is 3600050 ms, which is written modulo the hour as
// "00:00.05". "01:02.3" reads as 62030 ms, so + 100 gives 62130, written as "01:02.13". A result
// below zero is clamped to "00:00.00" and does not wrap.
TEST(Nudge, MovesByATenthAndStopsAtZero) {
    struct Case {
        QString before;
        std::int64_t delta;
        QString after;
    };
    const Case cases[] = {
        {"01:23.45", +100, "01:23.55"},
        {"01:23.05", -100, "01:22.95"},
        {"00:59.95", +100, "01:00.05"},
        {"", +100, "00:00.10"},
        {" 01:00.00\t", +100, "01:00.10"},
        {"59:59.95", +100, "00:00.05"}, // minutes within the hour
        {"00:00.05", -100, "00:00.00"}, // no form below zero: never wraps to the end
        {"00:00.00", -100, "00:00.00"},
        {"", -100, "00:00.00"},
        {"01:02.3", +100, "01:02.13"}, // "0" appended: a count of milliseconds
    };
    for (const Case& c : cases) {
        // The result is either the new text or a ShiftError, never both.
        const auto result = shiftTimeText(c.before, c.delta);
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.before.toStdString();
        EXPECT_EQ(std::get<QString>(result), c.after) << c.before.toStdString();
    }
}

// Each text here fails conversion before any arithmetic, so the delta plays no part.
TEST(Nudge, TimeThatDoesNotConvertGivesTheConversionError) {
    for (const QString text : {"99:99.99", "01:75.00", "60:00.00", "ab"}) {
        const auto result = shiftTimeText(text, 100);
        ASSERT_TRUE(std::holds_alternative<ShiftError>(result)) << text.toStdString();
        EXPECT_EQ(std::get<ShiftError>(result).message, errorOf(text));
    }
    // The same message comes back for a backward nudge. It quotes the text in the form the
    // conversion saw it, not as typed.
    EXPECT_EQ(std::get<ShiftError>(shiftTimeText("99:99.99", -100)).message,
              QStringLiteral("'00:99:99.990' は日付または時刻ではありません"));
}

// The index of the first non-empty row, or -1 when there is none. Only emptiness counts:
// "99:99.99" is taken as timed even though it does not convert.
TEST(ShiftAll, FirstTimedIndexSkipsRowsWithoutTime) {
    EXPECT_EQ(firstTimedIndex({}), -1);
    EXPECT_EQ(firstTimedIndex({"", ""}), -1);
    EXPECT_EQ(firstTimedIndex({"", "00:12.30", "00:01.00"}), 1);
    EXPECT_EQ(firstTimedIndex({"", "99:99.99", "00:01.00"}), 1);
}

TEST(ShiftAll, EveryTimedRowMovesByTheSameAmount) {
    struct Case {
        std::vector<QString> before;
        QString oldFirst, newFirst;
        std::vector<QString> after;
    };
    const Case cases[] = {
        {{"", "00:12.30", "", "00:15.00", "01:00.00"},
         "00:12.30",
         "00:10.00",
         {"", "00:10.00", "", "00:12.70", "00:57.70"}},
        {{"00:10.00", "00:20.00"}, "00:10.00", "01:02.3", {"01:02.03", "01:12.03"}},
        {{"00:10.00", "00:20.00"}, "00:10.00", "00:10.00", {"00:10.00", "00:20.00"}},
        // The unset time is passed over wherever it stands below the first row.
        {{"00:10.00", "99:99.99", "00:11.00", "99:99.99"},
         "00:10.00",
         "00:12.00",
         {"00:12.00", "99:99.99", "00:13.00", "99:99.99"}},
        // Below zero stops at 00:00.00 instead of writing the magnitude.
        {{"00:01.00", "00:02.50", "00:05.00"},
         "00:01.00",
         "00:00.00",
         {"00:00.00", "00:01.50", "00:04.00"}},
        {{"00:05.00", "00:01.00"}, "00:05.00", "00:02.00", {"00:02.00", "00:00.00"}},
        {{"59:00.00"}, "59:00.00", "59:59.00", {"59:59.00"}},
        // An emptied field reads as 00:00.00.
        {{"00:10.00", "00:20.00"}, "00:10.00", "", {"00:00.00", "00:10.00"}},
    };
    for (const Case& c : cases) {
        const auto result = shiftAllTimeTexts(c.before, c.oldFirst, c.newFirst);
        // On failure the error message is printed, so a wrong rejection shows its reason.
        ASSERT_TRUE(std::holds_alternative<std::vector<QString>>(result))
            << std::get<ShiftError>(result).message.toStdString();
        EXPECT_EQ(std::get<std::vector<QString>>(result), c.after) << c.newFirst.toStdString();
    }
}

// A bad text in oldFirst, newFirst or any row gives a ShiftError instead of a vector, so no row is
// left half shifted. The message is the conversion error of that text.
TEST(ShiftAll, AnyTimeThatDoesNotConvertStopsBeforeAnyChange) {
    struct Case {
        std::vector<QString> before;
        QString oldFirst, newFirst, bad;
    };
    const Case cases[] = {
        {{"99:99.99", "00:10.00"}, "99:99.99", "00:10.00", "99:99.99"},
        {{"00:10.00", "00:20.00"}, "00:10.00", "60:00.00", "60:00.00"},
        {{"00:10.00", "00:20.00", "01:75.00", "00:40.00"}, "00:10.00", "00:11.00", "01:75.00"},
        {{"00:10.00", "00:20.00", "ab"}, "00:10.00", "00:11.00", "ab"},
    };
    for (const Case& c : cases) {
        const auto result = shiftAllTimeTexts(c.before, c.oldFirst, c.newFirst);
        ASSERT_TRUE(std::holds_alternative<ShiftError>(result)) << c.bad.toStdString();
        EXPECT_EQ(std::get<ShiftError>(result).message, errorOf(c.bad));
    }
}
