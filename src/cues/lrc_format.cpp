#include "cues/lrc_format.h"

#include "cues/script_format.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace lumicue {
namespace {

// The playback clock shows minutes within the hour.
constexpr std::int64_t kHourMs = 60 * 60 * 1000;
// Far past any song; keeps the arithmetic of absurd minute counts and offsets in range.
constexpr std::int64_t kFarMs = std::int64_t(1) << 50;

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

qsizetype skipBlanks(const QString& s, qsizetype i) {
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

struct TimeTag {
    std::int64_t ms = 0;
    qsizetype end = 0; // index just past the closing bracket
};

// open, blanks, minutes (1+ digits), ':', seconds (2 digits), optional '.' with 0 to 3 digits,
// blanks, close.
std::optional<TimeTag> matchTimeTag(const QString& s, qsizetype i, QChar open, QChar close) {
    if (i >= s.size() || s[i] != open)
        return std::nullopt;
    i = skipBlanks(s, i + 1);
    std::int64_t minutes = 0;
    const qsizetype minutesStart = i;
    for (; i < s.size() && isDigit(s[i]); ++i)
        minutes = std::min<std::int64_t>(minutes * 10 + s[i].digitValue(), kFarMs / 60000);
    if (i == minutesStart || i + 3 > s.size() || s[i] != u':' || !isDigit(s[i + 1]) ||
        !isDigit(s[i + 2]))
        return std::nullopt;
    const int seconds = s[i + 1].digitValue() * 10 + s[i + 2].digitValue();
    i += 3;
    int fraction = 0;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        int digits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            if (++digits > 3)
                return std::nullopt;
            fraction = fraction * 10 + s[i].digitValue();
        }
        for (; digits < 3; ++digits)
            fraction *= 10;
    }
    i = skipBlanks(s, i);
    if (i >= s.size() || s[i] != close)
        return std::nullopt;
    return TimeTag{minutes * 60000 + seconds * 1000 + fraction, i + 1};
}

struct IdTag {
    QString key; // lower case
    QString value;
    qsizetype end = 0;
};

// '[', blanks, key of ASCII letters (or '#', the comment tag), blanks, ':', value, ']'.
std::optional<IdTag> matchIdTag(const QString& s, qsizetype i) {
    if (i >= s.size() || s[i] != u'[')
        return std::nullopt;
    i = skipBlanks(s, i + 1);
    const qsizetype keyStart = i;
    while (i < s.size() &&
           ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z') || s[i] == u'#'))
        ++i;
    const qsizetype keyEnd = i;
    i = skipBlanks(s, i);
    if (keyEnd == keyStart || i >= s.size() || s[i] != u':')
        return std::nullopt;
    const qsizetype close = s.indexOf(u']', i + 1);
    if (close < 0)
        return std::nullopt;
    return IdTag{s.mid(keyStart, keyEnd - keyStart).toLower(), s.mid(i + 1, close - i - 1),
                 close + 1};
}

// "+500", "-250", " 0 ": whole milliseconds. Empty means no offset.
std::optional<std::int64_t> parseOffset(const QString& value) {
    const QString v = value.trimmed();
    if (v.isEmpty())
        return 0;
    qsizetype i = 0;
    const bool negative = v[0] == u'-';
    if (v[0] == u'+' || v[0] == u'-')
        ++i;
    if (i == v.size())
        return std::nullopt;
    std::int64_t n = 0;
    for (; i < v.size(); ++i) {
        if (!isDigit(v[i]))
            return std::nullopt;
        n = std::min<std::int64_t>(n * 10 + v[i].digitValue(), kFarMs);
    }
    return negative ? -n : n;
}

// Removes "<time>" word tags and "[time]" tags from anywhere in the text, again until none is
// left, since taking one out can join the pieces of another.
QString removeInlineTimeTags(QString text) {
    for (bool removed = true; removed;) {
        removed = false;
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size();) {
            std::optional<TimeTag> tag = matchTimeTag(text, i, u'<', u'>');
            if (!tag)
                tag = matchTimeTag(text, i, u'[', u']');
            if (tag) {
                i = tag->end;
                removed = true;
            } else {
                out += text[i++];
            }
        }
        text = std::move(out);
    }
    return text;
}

QString timeText(std::int64_t hundredths) {
    return QStringLiteral("%1:%2.%3")
        .arg(hundredths / 6000, 2, 10, QLatin1Char('0'))
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// "[time]text", or "[time] text" where the import would read the start of the text as a
// further tag: the blank stops the tag match and the recompute trims it away.
QString scriptLine(const QString& time, const QString& text) {
    const QString tag = QLatin1Char('[') + time + QLatin1Char(']');
    const ParsedLine parsed = parseScriptLine(tag + text);
    if (parsed.time == time && parsed.mode.isEmpty() && parsed.text == text)
        return tag + text;
    return tag + QLatin1Char(' ') + text;
}

// "mm:ss.zz" below an hour: the only time texts that read back as the same time.
bool isClockTimeText(const QString& t) {
    return t.size() == 8 && isDigit(t[0]) && isDigit(t[1]) && t[2] == u':' && isDigit(t[3]) &&
           isDigit(t[4]) && t[5] == u'.' && isDigit(t[6]) && isDigit(t[7]) && t[0] < u'6' &&
           t[3] < u'6';
}

struct Entry {
    std::int64_t ms;
    int line;
    QString text;
};

} // namespace

bool startsWithLrcIdTag(const QString& line) {
    QString s = line;
    s.replace(QChar(0x3000), QChar(u' '));
    return matchIdTag(trimControlAndSpace(s), 0).has_value();
}

bool isLrcFileName(const QString& path) {
    return path.endsWith(QLatin1String(".lrc"), Qt::CaseInsensitive);
}

LrcScript convertLrcToScript(const QString& lrc) {
    LrcScript out;
    std::vector<Entry> entries;
    std::int64_t offset = 0;
    const QStringList lines = splitScriptLines(lrc);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n) + 1;
        // The same blanks as the import: ideographic spaces count, both ends trimmed.
        QString s = lines[n];
        s.replace(QChar(0x3000), QChar(u' '));
        s = trimControlAndSpace(s);

        std::vector<std::int64_t> times;
        qsizetype pos = 0;
        while (const auto tag = matchTimeTag(s, skipBlanks(s, pos), u'[', u']')) {
            times.push_back(tag->ms);
            pos = tag->end;
        }
        if (times.empty()) {
            if (!matchIdTag(s, 0)) {
                if (!s.isEmpty())
                    out.notes.push_back({lineNo, LrcIssue::NoTime,
                                         QCoreApplication::translate(
                                             "LrcFormat", "line has no time tag and is left out")});
                continue;
            }
            qsizetype i = 0;
            while (const auto id = matchIdTag(s, skipBlanks(s, i))) {
                i = id->end;
                if (id->key != QLatin1String("offset"))
                    continue;
                if (const auto value = parseOffset(id->value))
                    offset = *value;
                else
                    out.notes.push_back(
                        {lineNo, LrcIssue::OffsetNotNumber,
                         QCoreApplication::translate(
                             "LrcFormat", "offset '%1' is not a whole number of milliseconds and "
                                          "is ignored")
                             .arg(id->value)});
            }
            continue;
        }
        const QString text = trimControlAndSpace(removeInlineTimeTags(s.mid(pos)));
        if (text.isEmpty())
            continue;
        for (const std::int64_t ms : times)
            entries.push_back({ms, lineNo, text});
    }

    // A positive offset makes lines come sooner; nothing goes before the start.
    for (Entry& e : entries)
        e.ms = std::max<std::int64_t>(0, e.ms - offset);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.ms < b.ms; });
    for (const Entry& e : entries) {
        const std::int64_t hundredths = (e.ms + 5) / 10;
        if (hundredths * 10 >= kHourMs) {
            out.notes.push_back({e.line, LrcIssue::TimeTooLate,
                                 QCoreApplication::translate(
                                     "LrcFormat", "time is an hour or later and is left out: the "
                                                  "clock shows 59:59.99 at most")});
            continue;
        }
        out.text += scriptLine(timeText(hundredths), e.text);
        out.text += u'\n';
        out.sourceLines.push_back(e.line);
    }
    std::stable_sort(out.notes.begin(), out.notes.end(),
                     [](const LrcNote& a, const LrcNote& b) { return a.line < b.line; });
    return out;
}

LrcText formatLrcText(const std::vector<CueRow>& rows) {
    LrcText out;
    for (const CueRow& row : rows) {
        const bool held = isClockTimeText(row.time) && row.mode.isEmpty() && !row.text.isEmpty();
        if (!held) {
            ++out.leftOut;
            continue;
        }
        out.text += QLatin1Char('[') + row.time + QLatin1Char(']') + row.text;
        out.text += QLatin1String("\r\n");
    }
    return out;
}

} // namespace lumicue
