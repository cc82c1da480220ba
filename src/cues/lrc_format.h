#pragma once
// LRC, the timed-lyrics format of lyric editors and karaoke tools: converted into the program's
// own script text on reading, and written from a cue list.

#include "cues/cue_row.h"

#include <QString>
#include <vector>

namespace lumicue {

enum class LrcIssue {
    OffsetNotNumber, // [offset:…] that is not a whole number of milliseconds: ignored
    TimeTooLate,     // an hour or more: past what the playback clock shows
    NoTime,          // a line with text but no time tag: it gives no row
};

struct LrcNote {
    int line = 0; // 1-based line of the LRC text
    LrcIssue issue = LrcIssue::NoTime;
    QString message;
};

struct LrcScript {
    // Script text, one "[mm:ss.zz]text" line per row in time order, each ended by LF.
    QString text;
    // For every line of `text`, the 1-based LRC line it came from.
    std::vector<int> sourceLines;
    // In LRC line order.
    std::vector<LrcNote> notes;
};

// ID tags give no row; [offset:±N] moves every time N ms sooner; each leading time tag gives a
// row with the line's text; word tags and later time tags leave the text; lines without a time
// or without text give no row; rows are stably sorted by time and rounded to hundredths.
LrcScript convertLrcToScript(const QString& lrc);

// "[ti:…]", "[offset:+500]", "[#:…]" at the start of the (trimmed) line.
bool startsWithLrcIdTag(const QString& line);

// True for names ending in ".lrc" in any case.
bool isLrcFileName(const QString& path);

struct LrcText {
    QString text;    // one "[mm:ss.zz]text" line per row, each ended by CR LF
    int leftOut = 0; // rows LRC cannot hold
};

// Timed write-mode rows with text and a time below an hour are written in list order; the others
// (no time, display only, the end mark or the unset time, empty text) are left out and counted.
LrcText formatLrcText(const std::vector<CueRow>& rows);

} // namespace lumicue
