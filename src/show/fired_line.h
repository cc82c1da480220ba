#pragma once
// What becomes of a row the clock fired: sent, only shown, or missed, and why.

#include "cues/cue_row.h"
#include "show/show_state.h"

#include <QString>

namespace lumicue {

struct FiredLineFate {
    ShowState::Delivery delivery = ShowState::Delivery::Shown; // Pending: it is to be sent
    QString missReason;                                        // set when Missed
};

// Output off by the performer, "SKIP" and display-only rows are choices: the line is only shown.
// A target gone, or a box left with text in it (output stopped), is not: the line is missed.
FiredLineFate fateOfFiredRow(const CueRow& row, bool skip, ShowState::Target target, bool outputOn,
                             bool outputStopped);

} // namespace lumicue
