// lumicue-script convert: a script file rewritten as "保存" writes it (UTF-16LE with a
// byte-order mark, CR LF, one tagged line per cue row).
#include "commands.h"
#include "cues/script_format.h"
#include "cues/script_save.h"
#include "options.h"

const CommandSpec kConvertCommand{
    QStringLiteral("convert"),
    QStringLiteral("IN OUT"),
    QStringLiteral("Reads IN like show and writes OUT exactly as \"保存\" writes a cue list\n"
                   "(UTF-16LE with a byte-order mark, CR LF) through a temporary file, so OUT is\n"
                   "never left half-written. IN and OUT may be the same file."),
    QStringLiteral("Exit status: 0 written; 1 IN could not be read or OUT could not be written\n"
                   "(OUT is left as it was); 2 bad usage.\n"),
    2,
    false,
};

int runConvert(const ScriptOptions& options) {
    const QString& in = options.files[0];
    const QString& out = options.files[1];
    const auto text = readScriptForTool(in, options);
    if (!text)
        return 1;
    // Counts are not written, so the line limit plays no part here.
    auto rows = lumicue::importScript(*text, 45);
    rows.resize(static_cast<std::size_t>(lumicue::rowCountWithoutTrailingEmpty(rows)));
    // The whole input is read before OUT is opened, so IN and OUT may be the same file.
    if (const auto failure = lumicue::writeScriptFile(out, rows)) {
        writeError(*failure);
        return 1;
    }
    return 0;
}
