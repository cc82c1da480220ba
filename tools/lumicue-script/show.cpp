// lumicue-script show: the cue list an import would make, one row per line.
#include "commands.h"
#include "cues/cue_row.h"
#include "cues/script_format.h"
#include "options.h"

namespace {

// Keeps every row on one output line and the six fields apart.
QString escapeField(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

const CommandSpec kShowCommand{
    QStringLiteral("show"),
    QStringLiteral("FILE"),
    QT_TRANSLATE_NOOP("LumicueScript",
                      "Prints the cue list \"準備完了\" would make of FILE, one row per line:\n"
                      "time, character count (× past the limit), count mark, text, code page 932\n"
                      "byte count and mode, separated by TAB, in UTF-8. Inside a field \\\\, \\t,\n"
                      "\\r and \\n stand for backslash, TAB, CR and LF."),
    QT_TRANSLATE_NOOP(
        "LumicueScript",
        "Exit status: 0 printed; 1 the file could not be read or decoded, or standard\n"
        "output could not be written; 2 bad usage.\n"),
};

int runShow(const ScriptOptions& options) {
    const auto text = readScriptForTool(options.files.front(), options);
    if (!text)
        return 1;
    const auto rows =
        lumicue::importScript(text->text, lumicue::lineLimitFromText(options.limitText));
    QString out;
    for (const lumicue::CueRow& row : rows) {
        const QString fields[] = {row.time, row.charCount, row.pre,
                                  row.text, row.byteCount, row.mode};
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                out += u'\t';
            out += escapeField(fields[i]);
        }
        out += u'\n';
    }
    return writeStdout(out) ? 0 : 1;
}
