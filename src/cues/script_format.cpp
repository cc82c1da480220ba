#include "cues/script_format.h"

namespace lumicue {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Matches "<open>dd:dd<close>" (length 7) or "<open>dd:dd.dd<close>" (length 10) at the start.
bool matchTag(const QString& s, char16_t open, char16_t close, bool hundredths) {
    const qsizetype len = hundredths ? 10 : 7;
    if (s.size() < len || s[0] != open || s[len - 1] != close)
        return false;
    if (!isDigit(s[1]) || !isDigit(s[2]) || s[3] != u':' || !isDigit(s[4]) || !isDigit(s[5]))
        return false;
    if (hundredths && (s[6] != u'.' || !isDigit(s[7]) || !isDigit(s[8])))
        return false;
    return true;
}

} // namespace

bool startsWithDisplayTag(const QString& text) {
    return matchTag(text, u'(', u')', false) || matchTag(text, u'(', u')', true);
}

ParsedLine parseScriptLine(const QString& line) {
    QString s = line;
    s.replace(QChar(0x3000), QChar(u' '));
    s = trimControlAndSpace(s);
    ParsedLine out;
    struct Shape {
        char16_t open, close;
        bool hundredths;
        bool display;
    };
    static constexpr Shape shapes[] = {
        {u'[', u']', false, false},
        {u'[', u']', true, false},
        {u'(', u')', false, true},
        {u'(', u')', true, true},
    };
    for (const Shape& shape : shapes) {
        if (!matchTag(s, shape.open, shape.close, shape.hundredths))
            continue;
        out.time = shape.hundredths ? s.mid(1, 8) : s.mid(1, 5) + QStringLiteral(".00");
        if (shape.display)
            out.mode = kDisplayMode;
        s.remove(0, shape.hundredths ? 10 : 7);
    }
    out.text = s;
    return out;
}

bool isScriptLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x2028:
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1:
        return true;
    default:
        return false;
    }
}

QStringList splitScriptLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!isScriptLineBreak(c))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString normalizeLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar& c : text)
        if (isScriptLineBreak(c))
            c = u'\n';
    return text;
}

std::vector<CueRow> importScript(const QString& text, int lineLimit) {
    const QStringList lines = splitScriptLines(text);
    std::vector<CueRow> rows;
    rows.reserve(static_cast<std::size_t>(lines.size()));
    int countIndex = 1;
    for (const QString& line : lines) {
        ParsedLine parsed = parseScriptLine(line);
        CueRow row;
        row.time = parsed.time;
        row.mode = parsed.mode;
        row.text = parsed.text;
        recomputeRow(row, lineLimit, countIndex);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace lumicue
