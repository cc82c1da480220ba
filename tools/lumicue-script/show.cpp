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

int runShow(const QStringList& args) {
    QString error;
    const auto options = parseScriptOptions(args, error);
    if (!options || options->files.size() != 1) {
        writeError(options ? QStringLiteral("show needs exactly one FILE") : error);
        return 2;
    }
    const auto text = readScriptForTool(options->files.front(), *options);
    if (!text)
        return 1;
    // The memo normalises line breaks before the import sees them.
    const auto rows = lumicue::importScript(lumicue::normalizeLineBreaks(*text),
                                            lumicue::lineLimitFromText(options->limitText));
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
    writeStdout(out);
    return 0;
}
