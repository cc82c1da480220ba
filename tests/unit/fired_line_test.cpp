// What becomes of a row the clock fired, for every state of the output.

#include "show/fired_line.h"

#include <gtest/gtest.h>

using namespace lumicue;
using Delivery = ShowState::Delivery;
using Target = ShowState::Target;

// Each case sets the row's mode, the skip flag, the target's state and the two output flags, and
// expects where fateOfFiredRow puts the row and, for a miss, a word of its reason.
TEST(FiredLineTest, SentShownOrMissedByTheStateOfTheOutput) {
    struct Case {
        const char* name;
        const char* mode; // "" write, "表示" display only
        bool skip;
        Target target;
        bool outputOn;
        bool stopped;
        Delivery delivery;
        // Checked only for Missed rows, where it must appear in missReason.
        const char* reasonPart;
    };
    // Display-only and skipped rows are Shown whatever the target. A lost target is a miss. Output
    // that is off gives Shown unless it was stopped, which makes it a miss.
    const Case cases[] = {
        {"target, output on", "", false, Target::Chosen, true, false, Delivery::Pending, ""},
        {"output off by the performer", "", false, Target::Chosen, false, false, Delivery::Shown,
         ""},
        {"output stopped by text left in the box", "", false, Target::Chosen, false, true,
         Delivery::Missed, "入力欄"},
        {"target closed", "", false, Target::Lost, false, false, Delivery::Missed,
         "閉じられました"},
        {"no target chosen", "", false, Target::None, false, false, Delivery::Shown, ""},
        {"display-only row", "表示", false, Target::Chosen, true, false, Delivery::Shown, ""},
        {"display-only row, target closed", "表示", false, Target::Lost, false, false,
         Delivery::Shown, ""},
        {"SKIP", "", true, Target::Chosen, true, false, Delivery::Shown, ""},
        {"SKIP, target closed", "", true, Target::Lost, false, false, Delivery::Shown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueRow row;
        row.text = QStringLiteral("line");
        row.mode = QString::fromUtf8(c.mode);
        const FiredLineFate fate = fateOfFiredRow(row, c.skip, c.target, c.outputOn, c.stopped);
        EXPECT_EQ(static_cast<int>(fate.delivery), static_cast<int>(c.delivery));
        // A row that is not missed must carry no reason at all.
        if (c.delivery == Delivery::Missed)
            EXPECT_TRUE(fate.missReason.contains(QString::fromUtf8(c.reasonPart)));
        else
            EXPECT_TRUE(fate.missReason.isEmpty());
    }
}
