#include "commands.h"
#include "cues/cue_row.h"
#include "cues/lrc_check.h"
#include "cues/script_check.h"
#include "options.h"

// One line per finding, "FILE:LINE: message".
const CommandSpec kCheckCommand{
    QStringLiteral("check"),
    QStringLiteral("FILE"),
    QStringLiteral("Warns, one line each, about what would go wrong on stage: texts over the line\n"
                   "limit, times \"開始\" would reject, times going backwards, unset times, tags\n"
                   "left in the text, brackets that look like broken tags, LRC tags at the top\n"
                   "of a script not named .lrc. A .lrc file is checked as LRC, on its own lines:\n"
                   "also offsets that are no number and lines left out."),
    // Output that cannot be written is a failure to check, not a finding.
    QStringLiteral("Exit status: 0 clean; 1 warnings; 2 the file could not be read or decoded,\n"
                   "standard output could not be written, or bad usage.\n"),
};

int runCheck(const ScriptOptions& options) {
    const QString& path = options.files.front();
    bool changed = false;
    const auto text = readScriptForTool(path, options, &changed);
    if (!text)
        return 2;
    const int limit = lumicue::lineLimitFromText(options.limitText);
    const auto warnings = text->lrc ? lumicue::checkLrcScript(*text->lrc, limit)
                                    : lumicue::checkScript(text->text, limit);
    QString report;
    for (const auto& w : warnings)
        report += QStringLiteral("%1:%2: %3\n").arg(path).arg(w.line).arg(w.message);
    if (!writeStdout(report))
        return 2;
    return warnings.empty() && !changed ? 0 : 1;
}
