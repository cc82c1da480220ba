#pragma once
// A script row as the tests write one: its time, its text and its mode (empty: write mode).

#include "cues/cue_row.h"

#include <QString>

namespace lumicue::testing {

inline CueRow row(const QString& time, const QString& text, const QString& mode = {}) {
    CueRow r;
    r.time = time;
    r.text = text;
    r.mode = mode;
    return r;
}

} // namespace lumicue::testing
