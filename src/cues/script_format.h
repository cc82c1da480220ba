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

// Splits on CR LF, LF or CR; a final line break opens no further line.
QStringList splitScriptLines(const QString& text);

// CR LF and lone CR become LF; nothing else changes, so final line breaks keep their meaning.
QString normalizeLineBreaks(QString text);

// The rows an import makes of a script text: parse and recompute every line, with the count
// marks starting at 1.
std::vector<CueRow> importScript(const QString& text, int lineLimit);

} // namespace lumicue
