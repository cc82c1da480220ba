#pragma once
// LRC files: read (byte-order mark, else UTF-8, else a chosen encoding) and converted into
// script text; written as UTF-8 from a cue list.

#include "cues/cue_row.h"
#include "cues/lrc_format.h"
#include "cues/script_file.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace lumicue {

// Byte-order mark, else UTF-8 when the bytes are valid UTF-8, else `fallback`.
std::variant<QString, ReadError> decodeLrcBytes(const QByteArray& bytes, TextEncoding fallback);

// What a file gives the memo: its script text, converted when the file is LRC.
struct ScriptFileText {
    QString text;
    std::optional<LrcScript> lrc; // set for a ".lrc" file
    QString notice;               // what reading changed, for the user (overlong lines split)
};

// A ".lrc" name (any case) is read as LRC with `encoding` as the fallback and converted; any
// other file is read as readScriptText reads it. Either way the text has LF line breaks.
std::variant<ScriptFileText, ReadError> readScriptOrLrcFile(const QString& path,
                                                            TextEncoding encoding);

struct LrcWriteResult {
    std::optional<QString> error; // the message for the user; the old file is untouched
    int leftOut = 0;              // rows LRC cannot hold
};

// UTF-8 without a byte-order mark, through the same safe write as every save. A list with no
// row LRC can hold is refused instead of writing an empty file.
LrcWriteResult writeLrcFile(const QString& path, const std::vector<CueRow>& rows);

// "…行は LRC に書けないため書き出していません。" or "" when nothing was left out.
QString lrcLeftOutMessage(int leftOut);

} // namespace lumicue
