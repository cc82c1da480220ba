// Script text: line splitting, tag parsing and the whole import with recompute; the same text
// read as LRC, converted, imported, written as LRC and read back.
#include "cues/lrc_format.h"
#include "cues/script_format.h"
#include "fuzz_input.h"

using namespace lumicue;
using lumicue::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::textFromBytes(data, size);
    const QStringList lines = splitScriptLines(text);
    require(lines.size() <= text.size());
    for (const QString& line : lines) {
        require(!line.contains(u'\r') && !line.contains(u'\n'));
        const ParsedLine parsed = parseScriptLine(line);
        require(parsed.time.isEmpty() ||
                (parsed.time.size() == 8 && parsed.time[2] == u':' && parsed.time[5] == u'.'));
        require(parsed.mode.isEmpty() || (parsed.mode == kDisplayMode && !parsed.time.isEmpty()));
        QString normalised = line;
        normalised.replace(QChar(0x3000), QChar(u' '));
        require(trimControlAndSpace(normalised).endsWith(parsed.text));
    }

    const int lineLimit = static_cast<int>(size % 64);
    const std::vector<CueRow> rows = importScript(text, lineLimit);
    require(static_cast<qsizetype>(rows.size()) == lines.size());
    for (const CueRow& row : rows) {
        require(row.text == trimControlAndSpace(row.text));
        const bool over = row.text.size() > lineLimit;
        require(row.charCount.startsWith(u'×') == over);
        require(row.pre.isEmpty() == row.time.isEmpty());
    }

    // Every converted line imports as one timed write-mode row with text, in time order.
    const LrcScript lrc = convertLrcToScript(text);
    const std::vector<CueRow> lrcRows = importScript(lrc.text, lineLimit);
    require(lrcRows.size() == lrc.sourceLines.size());
    QString previous;
    for (std::size_t i = 0; i < lrcRows.size(); ++i) {
        const CueRow& row = lrcRows[i];
        require(row.time.size() == 8 && row.time < QStringLiteral("60:00.00"));
        require(row.time >= previous);
        previous = row.time;
        require(row.mode.isEmpty() && !row.text.isEmpty());
        require(lrc.sourceLines[i] >= 1 && lrc.sourceLines[i] <= lines.size());
    }
    for (std::size_t i = 0; i < lrc.notes.size(); ++i) {
        require(lrc.notes[i].line >= 1 && lrc.notes[i].line <= lines.size());
        require(i == 0 || lrc.notes[i - 1].line <= lrc.notes[i].line);
    }
    // LRC holds every such row, and reading it back gives the same script.
    const LrcText written = formatLrcText(lrcRows);
    require(written.leftOut == 0);
    const LrcScript again = convertLrcToScript(written.text);
    require(again.text == lrc.text && again.notes.empty());
    return 0;
}
