// ワンタッチ without widgets: the row and text that go out, where the selection waits, and what
// a line that did not arrive takes back.

#include "show/one_touch.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// Only text and pre are set; every other field keeps its default.
CueRow row(const char* text, const char* pre = "") {
    CueRow r;
    r.text = QString::fromUtf8(text);
    r.pre = QString::fromUtf8(pre);
    return r;
}

// All three options are off, so the text goes out unchanged apart from the dot a repeat gets.
const OutgoingOptions kPlain{false, {}, false};

} // namespace

// With rows a, empty, b, a, empty: from no selection, row 0 goes out and the selection skips the
// empty row 1 to land on 2. From row 3, text equal to the last copy goes out as "a.", and the
// search wraps past the empty row 4 to 0.
TEST(OneTouchTest, TheSelectedRowGoesOutAndTheSelectionWalksToTheNextRowWithText) {
    const std::vector<CueRow> rows = {row("a"), row(""), row("b", "3"), row("a"), row("")};
    struct Case {
        const char* name;
        int selected;
        const char* lastCopy;
        OutgoingOptions options;
        int row;
        const char* text;
        int nextRow;
    };
    const Case cases[] = {
        {"nothing selected: the first row", -1, "", kPlain, 0, "a", 2},
        {"over an empty row", 0, "", kPlain, 0, "a", 2},
        {"an empty row goes out as it is", 1, "x", kPlain, 1, "", 2},
        {"the same text as the last line gets a dot", 3, "a", kPlain, 3, "a.", 0},
        {"past the last row with text: back to the first", 4, "x", kPlain, 4, "", 0},
        {"prefix and count mark", 2, "", OutgoingOptions{true, "P", true}, 2, "P3 b", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OneTouchStep step =
            planOneTouch(rows, c.selected, c.options, QString::fromUtf8(c.lastCopy));
        EXPECT_EQ(step.row, c.row);
        EXPECT_EQ(step.text, QString::fromUtf8(c.text));
        EXPECT_EQ(step.nextRow, c.nextRow);
        // rowText stays the row's own text even when a dot or prefix is added, and lastCopy echoes
        // the value passed in.
        EXPECT_EQ(step.rowText, rows[static_cast<std::size_t>(c.row)].text);
        EXPECT_EQ(step.lastCopy, QString::fromUtf8(c.lastCopy));
    }
}

TEST(OneTouchTest, ALineThatDidNotArriveIsTakenBackOnlyWhereNothingNewerStands) {
    const std::vector<CueRow> rows = {row("a"), row("b"), row("c")};
    // Row 1 is sent as "b" while the last copy was "a". Each case then gives the delivery result
    // and what the row and the copy hold now.
    const OneTouchStep step = planOneTouch(rows, 1, kPlain, QStringLiteral("a"));
    ASSERT_EQ(step.text, QStringLiteral("b"));
    ASSERT_EQ(step.nextRow, 2);
    struct Case {
        const char* name;
        bool delivered;
        const char* rowTextNow;
        const char* copyNow;
        bool clearMissed;
        int selectRow;
        const char* copy; // nullptr: LECopy stays
    };
    const Case cases[] = {
        {"delivered", true, "b", "b", true, -1, nullptr},
        {"delivered, the row was edited meanwhile", true, "B", "b", false, -1, nullptr},
        {"missed: the same row goes next, the copy is the last line sent", false, "b", "b", false,
         1, "a"},
        {"missed, the row was edited meanwhile", false, "x", "b", false, -1, "a"},
        {"missed while the clock fired a newer line", false, "b", "c", false, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A miss reselects row 1 only while its text is unchanged. It restores "a" only while the
        // copy still holds the "b" just sent. A selectRow of -1 leaves the selection alone.
        const OneTouchOutcome outcome = afterOneTouch(
            step, c.delivered, QString::fromUtf8(c.rowTextNow), QString::fromUtf8(c.copyNow));
        EXPECT_EQ(outcome.clearMissed, c.clearMissed);
        EXPECT_EQ(outcome.selectRow, c.selectRow);
        EXPECT_EQ(outcome.copy.has_value(), c.copy != nullptr);
        if (outcome.copy && c.copy) {
            EXPECT_EQ(*outcome.copy, QString::fromUtf8(c.copy));
        }
    }
}
