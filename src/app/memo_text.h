#pragma once

#include <QString>

class QPlainTextEdit;

namespace lumicue {

// The text of a memo as typed, its lines ended by the document's block separators (which
// the script's line splitting takes as line breaks). Not toPlainText(): that also turns
// no-break spaces into plain ones, which the trim of a row would then drop.
QString memoText(const QPlainTextEdit& memo);

} // namespace lumicue
