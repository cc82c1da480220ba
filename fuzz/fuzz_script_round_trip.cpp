// Saving then reading a cue list: every row comes back with its time, mode and text, apart
// from what the script format cannot carry (a row without time has no mode and no escape for
// a tag shape; ideographic spaces come back as ASCII spaces and trimmed).
#include "cues/script_file.h"
#include "cues/script_format.h"
#include "cues/script_save.h"
#include "fuzz_input.h"

using namespace lumicue;
using lumicue::fuzz::require;

namespace {

// A text the cue list can hold: one line, trimmed.
QString holdableText(QString text) {
    for (QChar& c : text)
        if (isScriptLineBreak(c))
            c = u' ';
    return trimControlAndSpace(text);
}

// Saving writes a lone surrogate as U+FFFD, so that the file stays valid UTF-16.
QString asSaved(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// One row per input line: the first character picks time and mode, the next six the digits.
std::vector<CueRow> rowsFromText(const QString& input) {
    std::vector<CueRow> rows;
    for (const QString& line : input.split(u'\n')) {
        CueRow row;
        const int kind = line.isEmpty() ? 0 : line[0].unicode() % 4;
        qsizetype rest = line.isEmpty() ? 0 : 1;
        if (kind >= 2) {
            QString digits;
            for (int i = 0; i < 6; ++i, ++rest)
                digits += QChar(u'0' + (rest < line.size() ? line[rest].unicode() % 10 : 0));
            row.time = digits.left(2) + u':' + digits.mid(2, 2) + u'.' + digits.mid(4, 2);
        }
        if (kind % 2 == 1)
            row.mode = kDisplayMode;
        row.text = holdableText(line.mid(rest));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<CueRow> saved = rowsFromText(fuzz::textFromBytes(data, size));
    const QByteArray file = encodeScriptFile(formatScriptText(saved));
    auto decoded = decodeScriptBytes(file, TextEncoding::Utf16LE);
    require(std::holds_alternative<QString>(decoded)); // a saved script always opens again
    const std::vector<CueRow> read =
        importScript(normalizeLineBreaks(std::get<QString>(decoded)), 45);
    require(read.size() == saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const CueRow& before = saved[i];
        const CueRow& after = read[i];
        const QString text = asSaved(before.text);
        if (before.time.isEmpty()) {
            // Read as any line is: a tag shape at its start becomes the time.
            const ParsedLine parsed = parseScriptLine(text);
            require(after.time == parsed.time && after.mode == parsed.mode);
            require(after.text == trimControlAndSpace(parsed.text));
            continue;
        }
        require(after.time == before.time);
        require(after.mode == before.mode);
        require(after.text == trimControlAndSpace(QString(text).replace(QChar(0x3000), u' ')));
    }
    return 0;
}
