#pragma once
// Writing a cue list back as a script file: UTF-16LE with a byte-order mark, CR LF after
// every line, the old file replaced only once the new one is complete.

#include "cues/cue_row.h"
#include "cues/safe_write.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace lumicue {

// The script line of one row: the text alone without a time, "[time]text" in write mode,
// "(time)text" in display-only mode. A write-mode text that begins with a round tag shape is
// set off by one space, "[time] (mm:ss)text", so that reading gives the same row back.
QString scriptLineForRow(const CueRow& row);

// Every row's line, each followed by CR LF.
QString formatScriptText(const std::vector<CueRow>& rows);

// Number of rows left once the rows with empty text at the end are dropped.
int rowCountWithoutTrailingEmpty(const std::vector<CueRow>& rows);

// Byte-order mark FF FE followed by the text in UTF-16LE; a lone surrogate becomes U+FFFD.
QByteArray encodeScriptFile(const QString& scriptText);

// formatScriptText + encodeScriptFile + writeFileSafely: what "保存" and the converter write.
std::optional<QString> writeScriptFile(const QString& path, const std::vector<CueRow>& rows);

} // namespace lumicue
