#pragma once
// ワンタッチ's walk through the cue list: which row goes out with which text, where the selection
// waits while it goes out, and what is taken back when the line did not reach the target.

#include "cues/cue_row.h"
#include "delivery/outgoing_text.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumicue {

struct OneTouchStep {
    int row = 0;      // the row that goes out: the selected one, or the first
    QString rowText;  // its text at the press
    QString text;     // what goes out (the repeat rule compared with lastCopy)
    QString lastCopy; // LECopy before the press
    int nextRow = 0;  // selected while it goes out: the next row with text, else the first
};

// rows must not be empty; selected is -1 when no row is selected.
OneTouchStep planOneTouch(const std::vector<CueRow>& rows, int selected,
                          const OutgoingOptions& options, const QString& lastCopy);

struct OneTouchOutcome {
    bool clearMissed = false;    // the row's 未送信 mark goes: the line went out by hand
    int selectRow = -1;          // the row to select again; -1 leaves the selection
    std::optional<QString> copy; // what LECopy goes back to
};

// After the send: rowTextNow and copyNow are what the row and LECopy hold by then (the list may
// have been edited, the clock may have fired a newer line meanwhile).
OneTouchOutcome afterOneTouch(const OneTouchStep& step, bool delivered, const QString& rowTextNow,
                              const QString& copyNow);

} // namespace lumicue
