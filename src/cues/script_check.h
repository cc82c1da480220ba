#pragma once
// Finds what would go wrong on stage with a script before it is imported: the rows come from
// the same import the program runs, so the findings match what the cue list will hold.

#include <QString>
#include <vector>

namespace lumicue {

enum class ScriptIssue {
    OverLimit,     // text longer than the line limit
    TimeRejected,  // a time "開始" and time shifting refuse (60 or more minutes or seconds)
    UnsetTime,     // "99:99.99": playback waits at the row for good
    TimeBackwards, // earlier than the timed row before it: fires at once after that one
    TagInText,     // a tag out of order stayed in the text and will be sent
    BrokenTag,     // a bracket at the start that looks like a mistyped tag
    LrcIdTag,      // an LRC ID tag at the top of a script not read as LRC: sent as a comment
    // Only for files read as LRC:
    LrcOffsetIgnored, // [offset:…] that is no number
    LrcTimeTooLate,   // an hour or later: no row
    LrcNoTime,        // a line with text but no time tag: no row
};

struct ScriptWarning {
    int line = 0; // 1-based, as in the file
    ScriptIssue issue = ScriptIssue::OverLimit;
    QString message;
};

// Warnings in line order; within a line in the order of ScriptIssue.
std::vector<ScriptWarning> checkScript(const QString& text, int lineLimit);

} // namespace lumicue
