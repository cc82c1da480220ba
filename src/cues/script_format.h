#pragma once
// The script text format: lines, optional time tags, text.

#include "cues/cue_row.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lumicue {

struct ParsedLine {
    QString time; // "" when the line had no tag
    QString mode; // "" or "表示"
    QString text; // not yet trimmed after the tags
};

// Ideographic spaces to ASCII, trim, then the four tag shapes once each in order.
ParsedLine parseScriptLine(const QString& line);

// True when the text begins with a display-only tag shape, (mm:ss) or (mm:ss.zz).
bool startsWithDisplayTag(const QString& text);

// Besides CR LF, LF and CR, the characters the memo's document can only show as a new line
// (U+2028, U+2029 and the frame marks U+FDD0/U+FDD1) end a line too, so a file gives the same
// rows whether it went through the memo or not.
bool isScriptLineBreak(QChar c);

// Splits on CR LF or any single line break character; a final line break opens no further line.
QStringList splitScriptLines(const QString& text);

// Every line break becomes LF; nothing else changes, so final line breaks keep their meaning.
QString normalizeLineBreaks(QString text);

// The rows an import makes of a script text: parse and recompute every line, with the count
// marks starting at 1. The window passes the memo's raw text, lumicue-script the file's text.
std::vector<CueRow> importScript(const QString& text, int lineLimit);

} // namespace lumicue
