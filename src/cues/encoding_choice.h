#pragma once
// Which encoding a script file is read in: its byte-order mark; else UTF-8 when the bytes are
// valid UTF-8 and hold more than ASCII; else the encoding the user chose. A decoding that would
// show mojibake (replacement or control characters) is refused, naming the one that fits.

#include "cues/script_file.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace lumicue {

struct ChosenDecoding {
    QString text;
    // What the status line says: "UTF8（BOM）", "UTF8（自動判定）", "SHIFT-JIS", ...
    QString encodingLabel;
};

// chosenIndex: index into kOpenEncodingNames.
std::variant<ChosenDecoding, ReadError> decodeWithChoice(const QByteArray& bytes, int chosenIndex);

// A character no script holds and a wrong decoding makes: U+FFFD, or a control character
// other than TAB, LF and CR.
bool holdsMojibakeSign(const QString& text);

} // namespace lumicue
