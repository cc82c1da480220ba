// Script text: line splitting, tag parsing and the whole import with recompute.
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
    return 0;
}
