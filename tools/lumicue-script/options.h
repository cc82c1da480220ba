#pragma once
// Options and file reading shared by the subcommands, so every command reads a script exactly as
// the program's open dialog does.

#include "cues/script_file.h"

#include <QString>
#include <QStringList>
#include <optional>

struct ScriptOptions {
    // Without --encoding: byte-order mark, else UTF-8.
    std::optional<lumicue::TextEncoding> encoding;
    QString limitText = QStringLiteral("45"); // the text of the line limit box
    QStringList files;                        // the remaining (positional) arguments
};

// Parses [--encoding unicode|utf8|shift-jis] [--limit TEXT] and positional arguments (the
// "--encoding=X" form is accepted too). Returns nothing and fills `error` on a bad argument.
std::optional<ScriptOptions> parseScriptOptions(const QStringList& args, QString& error,
                                                bool acceptLimit = true);

// Reads and decodes a script file as the options say. On failure writes a one-line message
// to stderr and returns nothing.
std::optional<QString> readScriptForTool(const QString& path, const ScriptOptions& options);

// Writes UTF-8 text to stdout / a one-line "lumicue-script: ..." message to stderr.
void writeStdout(const QString& text);
void writeError(const QString& message);
