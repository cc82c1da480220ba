#pragma once
// Command-line parsing and file reading shared by the subcommands, so every command reads a
// script exactly as the program's open dialog does.

#include "cues/lrc_file.h"
#include "cues/script_file.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// Exit codes the README promises.
inline constexpr int kExitUsage = 2;

// The messages are English source texts, translated for the user's locale (Qt Linguist,
// context "LumicueScript"; tools/lumicue-script/translations/).
struct CommandSpec {
    QString name;           // "show"
    QString arguments;      // "FILE" or "IN OUT", for the usage line
    const char* summary;    // one line under the usage line (source text)
    const char* exitStatus; // the help's last paragraph (source text)
    int fileCount = 1;      // positional arguments the command needs
    bool acceptLimit = true;
};

struct ScriptOptions {
    // Without --encoding: byte-order mark, else UTF-8.
    std::optional<lumicue::TextEncoding> encoding;
    QString limitText = QStringLiteral("45"); // the text of the line limit box
    QStringList files;                        // the positional arguments
};

// Parses a command's own arguments (those after its name). Returns the options to run with,
// or the exit status when there is nothing to run: 0 after --help (printed on stdout),
// kExitUsage after a usage error (one line on stderr).
std::variant<ScriptOptions, int> parseCommandArguments(const CommandSpec& spec,
                                                       const QStringList& args);

// What the program prints for "lumicue-script --help" and for a usage error without a command.
QString programHelpText();
QString programUsageLine();
QString versionLine();

// Reads a script file into the text the memo would show, as the options say; a ".lrc" file is
// read as LRC (the encoding only when it has no byte-order mark and is not UTF-8) and
// converted. On failure writes a one-line message to stderr and returns nothing. When reading
// had to change the text (overlong lines split) it says so on stderr and sets *changed.
std::optional<lumicue::ScriptFileText>
readScriptForTool(const QString& path, const ScriptOptions& options, bool* changed = nullptr);

// Writes UTF-8 text to stdout and flushes it; false (with a message on stderr) when the
// output could not be written, e.g. a full disk or a closed pipe.
[[nodiscard]] bool writeStdout(const QString& text);
// A one-line "lumicue-script: ..." message on stderr.
void writeError(const QString& message);

// The tool's own translation and Qt's for the system's locale, where there is one.
void installToolTranslations(QCoreApplication& app);
