/*
 * Holds an INI file as a vector of lines, each with its decoded text, its original bytes, its own
 * line break and a modified flag. fromBytes splits the bytes by encoding. findSection and findKey
 * locate lines without regard to case, the reads parse the value found, and the writes rewrite or
 * insert single lines. toBytes puts unmodified ANSI and UTF-8 lines back from their original bytes
 * and encodes the rest again, so a load, a few writes and a save change only the lines written.
 */
#include "settings/ini_file.h"

#include "cues/safe_write.h"
#include "platform/codepage.h"
#include "settings/side_file_read.h"

#include <QFile>
#include <QFileInfo>
#include <limits>

namespace lumicue {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Only ASCII blanks: a full-width space at the edge of a guidance text is content.
QStringView trimBlanks(QStringView s) {
    // The result is a view into s, so it is valid only while the string it views lives.
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// "[name]" with blanks around; the last "]" of the line closes the name.
std::optional<QString> sectionName(const QString& line) {
    // The line need not end at "]": "  [Show] ; note" gives "Show", and "[a]b]" gives "a]b". A "["
    // with no "]" after it is no section.
    const QStringView t = trimBlanks(line);
    if (t.isEmpty() || t.front() != u'[')
        return std::nullopt;
    const qsizetype close = t.lastIndexOf(u']');
    if (close <= 0)
        return std::nullopt;
    return trimBlanks(t.mid(1, close - 1)).toString();
}

struct KeyLine {
    QStringView key;
    QStringView value;
};

// The first "=" splits the line, so a value may hold "=": "Key = a=b" gives key "Key" and value "
// a=b", which stays untrimmed until profileValue. A line with nothing before "=" is no key line.
// Both views point into line.
std::optional<KeyLine> keyLine(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QStringView key = trimBlanks(QStringView(line).left(eq));
    if (key.isEmpty())
        return std::nullopt;
    return KeyLine{key, QStringView(line).mid(eq + 1)};
}

// One pair of matching quotes is removed only after trimming, so "  x  " in quotes keeps its inner
// blanks. A lone quote character stays, and a value of two quotes becomes empty. The result is cut
// to kProfileValueMax characters.
QString profileValue(QStringView raw) {
    QStringView v = trimBlanks(raw);
    if (v.size() > 1 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(kProfileValueMax).toString();
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Dividing by two drops an odd last byte. Each pair is low byte first, so the bytes 0x41 0x00 give
// "A".
QString decodeUtf16Le(const char* data, qsizetype byteCount) {
    QString text(byteCount / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto lo = static_cast<unsigned char>(data[2 * i]);
        const auto hi = static_cast<unsigned char>(data[2 * i + 1]);
        text[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
    }
    return text;
}

void appendUtf16Le(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
}

} // namespace

// A sign comes first, then "$" or "0x" chooses base 16, and digits must fill the rest with no
// blanks. The sum stops with nothing as soon as it passes 32 bits, so the 64-bit value never
// overflows.
std::optional<int> parseProfileInteger(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A bare sign or prefix, such as "-", "$" or "0x", has no digits and is no number, and neither
    // is "".
    if (i == n)
        return std::nullopt;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Hex spells the 32 bits, as Delphi reads "$FFFFFFFF" as -1.
        const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        // Example: "-$1" negates the 32 bits to 0xFFFFFFFF, which is -1, and "-$FFFFFFFF" gives 1.
        return negative ? static_cast<int>(0u - static_cast<std::uint32_t>(bits)) : bits;
    }
    // Decimal allows one more on the negative side: "-2147483648" parses, but "2147483648" does
    // not.
    const std::uint64_t limit = negative
                                    ? 1ull + std::numeric_limits<int>::max()
                                    : static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (value > limit)
        return std::nullopt;
    return negative ? static_cast<int>(-static_cast<std::int64_t>(value)) : static_cast<int>(value);
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile file;
    // UTF-16LE lines keep no raw bytes, so toBytes encodes every one of them again from its text.
    // A file holding only the mark gives no lines.
    if (bytes.startsWith("\xFF\xFE")) {
        file.enc = Encoding::Utf16Le;
        const QString text = decodeUtf16Le(bytes.constData() + 2, bytes.size() - 2);
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype lf = text.indexOf(u'\n', start);
            const qsizetype stop = lf < 0 ? text.size() : lf;
            // cr needs a "\n" after it, so a lone "\r" at the very end stays in the last line's
            // text. Example: "a\r\nb" gives "a" with break "\r\n", then "b" with break "". A break
            // at the very end adds no empty line.
            const bool cr = stop > start && text[stop - 1] == u'\r' && lf >= 0;
            Line line;
            line.text = text.mid(start, stop - start - (cr ? 1 : 0));
            line.eol = lf < 0 ? QString() : cr ? QStringLiteral("\r\n") : QStringLiteral("\n");
            line.modified = false;
            file.lines.push_back(std::move(line));
            start = lf < 0 ? text.size() : lf + 1;
        }
        return file;
    }
    qsizetype start = 0;
    // The UTF-8 mark is skipped here and is not part of the first line's raw bytes; toBytes writes
    // it again.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        file.enc = Encoding::Utf8Bom;
        start = 3;
    }
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype stop = lf < 0 ? bytes.size() : lf;
        const bool cr = stop > start && bytes[stop - 1] == '\r' && lf >= 0;
        Line line;
        line.raw = bytes.mid(start, stop - start - (cr ? 1 : 0));
        if (file.enc == Encoding::Utf8Bom) {
            line.text = QString::fromUtf8(line.raw);
        } else {
            const std::u16string decoded =
                platform::decodeAnsi(std::string_view(line.raw.constData(), line.raw.size()));
            line.text = QString::fromUtf16(decoded.data(), static_cast<qsizetype>(decoded.size()));
        }
        line.eol = lf < 0 ? QString() : cr ? QStringLiteral("\r\n") : QStringLiteral("\n");
        line.modified = false;
        file.lines.push_back(std::move(line));
        start = lf < 0 ? bytes.size() : lf + 1;
    }
    return file;
}

// A missing file and a refused file both give an empty IniFile, and only the status tells them
// apart. A caller that writes back can use Unreadable to keep from replacing a file it could not
// read with its own keys alone.
IniFile IniFile::load(const QString& path, LoadStatus* status, QString* error) {
    const auto report = [&](LoadStatus s) {
        if (status)
            *status = s;
    };
    SideFileBytes file = readSideFile(path);
    switch (file.status) {
    case SideFileBytes::Status::Missing:
        report(LoadStatus::Missing);
        return {};
    case SideFileBytes::Status::Refused:
        if (error)
            *error = file.error;
        report(LoadStatus::Unreadable);
        return {};
    case SideFileBytes::Status::Loaded:
        break;
    }
    report(LoadStatus::Loaded);
    return fromBytes(file.bytes);
}

// Each line's break goes back as that line had it. In ANSI and UTF-8 files the break is written as
// Latin-1, which holds CR and LF as single bytes.
QByteArray IniFile::toBytes() const {
    QByteArray out;
    if (enc == Encoding::Utf16Le) {
        out.append("\xFF\xFE", 2);
        for (const Line& line : lines)
            appendUtf16Le(out, line.text + line.eol);
        return out;
    }
    if (enc == Encoding::Utf8Bom)
        out.append("\xEF\xBB\xBF", 3);
    for (const Line& line : lines) {
        if (!line.modified)
            out.append(line.raw);
        else if (enc == Encoding::Utf8Bom)
            out.append(line.text.toUtf8());
        else
            out.append(line.text.toLocal8Bit()); // the ANSI code page (UTF-8 on Linux)
        out.append(line.eol.toLatin1());
    }
    return out;
}

bool IniFile::save(const QString& path, QString* error) const {
    // failure is set only when the write failed, and then it holds the reason.
    const auto failure = lumicue::writeFileSafely(path, toBytes());
    if (failure && error)
        *error = *failure;
    return !failure;
}

// Only the first section with a matching name counts, because the scan stops at the next header
// after it. Example: for lines "[A]", "k=1", "[B]", the section "a" gives header 0 and end 2. A
// missing section keeps header -1, and end is the line count.
IniFile::Range IniFile::findSection(const QString& section) const {
    Range range;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const auto name = sectionName(lines[i].text);
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, section))
            range.header = i;
    }
    range.end = static_cast<int>(lines.size());
    return range;
}

int IniFile::findKey(const Range& range, const QString& key) const {
    if (range.header < 0)
        return -1;
    // Only lines between the header and end are searched, and the first match wins. Lines without
    // "=", such as comments and blanks, are passed over.
    for (int i = range.header + 1; i < range.end; ++i) {
        const auto k = keyLine(lines[i].text);
        if (k && sameName(k->key, key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const int i = findKey(findSection(section), key);
    if (i < 0)
        return defaultValue;
    // keyLine cannot fail here, because findKey returns only lines it parsed.
    return profileValue(keyLine(lines[i].text)->value);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    // A value that is present but no number, such as "abc" or "", falls back to defaultValue just
    // as a missing key does.
    return parseProfileInteger(readString(section, key, QString())).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // Any nonzero integer is true. "yes" or "true" is no number and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// New lines copy the first line's break. An empty file, or a file whose only line has no break,
// gets "\r\n".
QString IniFile::newLineBreak() const {
    if (!lines.empty() && !lines.front().eol.isEmpty())
        return lines.front().eol;
    return QStringLiteral("\r\n");
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString eol = newLineBreak();
    const auto newLine = [&](const QString& text) { return Line{text, {}, eol, true}; };
    const Range range = findSection(section);
    // A missing section is added at the end of the file, with a blank line before it unless the
    // last line is already blank. Without a break on the old last line, the header would join that
    // line in the output.
    if (range.header < 0) {
        if (!lines.empty()) {
            if (lines.back().eol.isEmpty())
                lines.back().eol = eol;
            if (!trimBlanks(lines.back().text).isEmpty())
                lines.push_back(newLine(QString()));
        }
        lines.push_back(newLine(QLatin1Char('[') + section + QLatin1Char(']')));
        lines.push_back(newLine(key + QLatin1Char('=') + value));
        return;
    }
    if (const int i = findKey(range, key); i >= 0) {
        Line& line = lines[i];
        // The key keeps its own spelling and case but loses its blanks, and everything after "="
        // is replaced. Example: "  Top = 5" written with 7 becomes "Top=7".
        line.text = keyLine(line.text)->key.toString() + QLatin1Char('=') + value;
        line.modified = true;
        return;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    int at = range.end;
    // Example: for lines "[S]", "k=1", "", "[T]", the section S has end 3. at steps back to 2, so
    // the new key lands at index 2, and the blank line stays before "[T]".
    while (at - 1 > range.header && trimBlanks(lines[at - 1].text).isEmpty())
        --at;
    // lines[at - 1] is the header or the section's last line with content, and it may be the
    // file's last line with no break.
    if (lines[at - 1].eol.isEmpty())
        lines[at - 1].eol = eol;
    lines.insert(lines.begin() + at, newLine(key + QLatin1Char('=') + value));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace lumicue
