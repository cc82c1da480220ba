// lumicue-script convert: a script file rewritten as "保存" writes it (UTF-16LE with a
// byte-order mark, CR LF, one tagged line per cue row; UTF-8 LRC for an OUT named .lrc).
#include "commands.h"
#include "cues/lrc_file.h"
#include "cues/script_format.h"
#include "cues/script_save.h"
#include "options.h"

const CommandSpec kConvertCommand{
    QStringLiteral("convert"),
    QStringLiteral("IN OUT"),
    QT_TRANSLATE_NOOP(
        "LumicueScript",
        "Reads IN like show and writes OUT exactly as \"保存\" writes a cue list\n"
        "(UTF-16LE with a byte-order mark, CR LF) through a temporary file, so OUT is\n"
        "never left half-written. IN and OUT may be the same file. IN named .lrc is\n"
        "read as LRC; OUT named .lrc gets UTF-8 LRC, one [mm:ss.xx] line per timed\n"
        "row that is sent, and the rows LRC cannot hold are counted on stderr."),
    QT_TRANSLATE_NOOP("LumicueScript",
                      "Exit status: 0 written; 1 IN could not be read or OUT could not be written\n"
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
    auto rows = lumicue::importScript(text->text, 45);
    rows.resize(static_cast<std::size_t>(lumicue::rowCountWithoutTrailingEmpty(rows)));
    // The whole input is read before OUT is opened, so IN and OUT may be the same file.
    if (lumicue::isLrcFileName(out)) {
        const auto written = lumicue::writeLrcFile(out, rows);
        if (written.error) {
            writeError(*written.error);
            return 1;
        }
        if (written.leftOut > 0)
            writeError(QCoreApplication::translate(
                           "LumicueScript",
                           "%1 rows left out of %2: LRC holds only timed rows that "
                           "are sent (no untimed, display-only or end mark rows)")
                           .arg(written.leftOut)
                           .arg(out));
        return 0;
    }
    if (const auto failure = lumicue::writeScriptFile(out, rows)) {
        writeError(*failure);
        return 1;
    }
    return 0;
}
