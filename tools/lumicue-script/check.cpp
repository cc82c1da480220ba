#include "commands.h"
#include "cues/cue_row.h"
#include "cues/script_check.h"
#include "options.h"

// lumicue-script check [--encoding …] [--limit TEXT] FILE
// One line per finding, "FILE:LINE: message"; exit 0 clean, 1 with findings, 2 when the file
// cannot be read or the arguments are wrong.
int runCheck(const QStringList& args) {
    QString error;
    const auto options = parseScriptOptions(args, error);
    if (!options || options->files.size() != 1) {
        writeError(options ? QStringLiteral("check takes exactly one FILE") : error);
        return 2;
    }
    const QString& path = options->files.front();
    const auto text = readScriptForTool(path, *options);
    if (!text)
        return 2;
    const auto warnings =
        lumicue::checkScript(*text, lumicue::lineLimitFromText(options->limitText));
    QString report;
    for (const auto& w : warnings)
        report += QStringLiteral("%1:%2: %3\n").arg(path).arg(w.line).arg(w.message);
    writeStdout(report);
    return warnings.empty() ? 0 : 1;
}
