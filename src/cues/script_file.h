#pragma once
// Reading script files in the encodings the program offers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

namespace lumicue {

enum class TextEncoding {
    Utf16LE,               // "UNICODE"
    Utf8,                  // "UTF8"; invalid UTF-8 is an error
    ShiftJis,              // "SHIFT-JIS", code page 932; invalid bytes become U+FFFD
    ByteOrderMark,         // a dropped file: byte-order mark, else the system's ANSI code page
    ByteOrderMarkElseUtf8, // byte-order mark, else strict UTF-8 (the command-line tool)
};

struct ReadError {
    QString message;
};

// The open dialog's encoding list, in order.
inline const QStringList kOpenEncodingNames = {QStringLiteral("UNICODE"), QStringLiteral("UTF8"),
                                               QStringLiteral("SHIFT-JIS")};
TextEncoding encodingFromDialogIndex(int index);

// Scripts are lyrics: a few hundred kilobytes at most. Anything past this is refused rather
// than freezing the window while the memo lays out the text.
inline constexpr qint64 kMaxScriptFileBytes = 32 * 1024 * 1024;

// Decodes file bytes; a byte-order mark of the encoding is skipped, line breaks are kept.
std::variant<QString, ReadError> decodeScriptBytes(const QByteArray& bytes, TextEncoding encoding);

// The bytes of a regular file of at most maxBytes. Folders, pipes, devices and larger files
// are refused without being read. The name may hold kept bytes (native_file_name.h).
std::variant<QByteArray, ReadError> readRegularFile(const QString& path, qint64 maxBytes);

// Reads and decodes a whole file. Errors carry a message fit for the user.
std::variant<QString, ReadError> readScriptFile(const QString& path, TextEncoding encoding);

// A line longer than this is no cue (a comment box takes a few dozen characters), and laying
// out one such line takes the memo and the list seconds: reading splits it.
inline constexpr qsizetype kMaxScriptLineChars = 1000;

// Splits every line of an LF-broken text that is longer than kMaxScriptLineChars into lines of
// at most that many characters. When it splits, *notice (if given) says so for the user.
QString splitOverlongLines(const QString& text, QString* notice);

// The one way a script file becomes script text, for "読込み", a drop and lumicue-script alike:
// read, decode, every line break made LF, overlong lines split. The memo shows this text and
// the import reads it. *notice (if given) is set to what the user should be told, or cleared.
std::variant<QString, ReadError> readScriptText(const QString& path, TextEncoding encoding,
                                                QString* notice = nullptr);

} // namespace lumicue
