#pragma once
// Reading script files in the encodings the program offers.

#include <QString>
#include <QStringList>
#include <variant>

namespace lumicue {

enum class TextEncoding {
    Utf16LE,     // "UNICODE"
    Utf8,        // "UTF8"
    ShiftJis,    // "SHIFT-JIS", code page 932
    ByteOrderMark // a dropped file: byte-order mark, else the system's ANSI code page
};

struct ReadError {
    QString message;
};

// The open dialog's encoding list, in order.
inline const QStringList kOpenEncodingNames = {QStringLiteral("UNICODE"), QStringLiteral("UTF8"),
                                                QStringLiteral("SHIFT-JIS")};
TextEncoding encodingFromDialogIndex(int index);

// Decodes file bytes; line breaks are left as they are.
std::variant<QString, ReadError> decodeScriptBytes(const QByteArray& bytes, TextEncoding encoding);

// Reads and decodes a whole file. Errors carry a message fit for the user.
std::variant<QString, ReadError> readScriptFile(const QString& path, TextEncoding encoding);

} // namespace lumicue
