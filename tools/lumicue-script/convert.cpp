// lumicue-script convert: a script file rewritten as "保存" writes it (UTF-16LE with a
// byte-order mark, CR LF, one tagged line per cue row).
#include "commands.h"
#include "cues/script_format.h"
#include "cues/script_save.h"
#include "options.h"

int runConvert(const QStringList& args) {
    QString error;
    const auto options = parseScriptOptions(args, error, /*acceptLimit=*/false);
    if (!options || options->files.size() != 2) {
        writeError(options ? QStringLiteral("convert needs IN and OUT") : error);
        return 2;
    }
    const QString& in = options->files[0];
    const QString& out = options->files[1];
    const auto text = readScriptForTool(in, *options);
    if (!text)
        return 1;
    // Counts are not written, so the line limit plays no part here.
    auto rows = lumicue::importScript(lumicue::normalizeLineBreaks(*text), 45);
    rows.resize(static_cast<std::size_t>(lumicue::rowCountWithoutTrailingEmpty(rows)));
    // The whole input is read before OUT is opened, so IN and OUT may be the same file.
    if (const auto failure = lumicue::writeScriptFile(out, rows)) {
        writeError(*failure);
        return 1;
    }
    return 0;
}
