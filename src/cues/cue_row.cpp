#include "cues/cue_row.h"

#include "platform/codepage.h"

namespace lumicue {

QString cueField(const CueRow& row, int field) {
    switch (field) {
    case 1: return row.text;
    case 2: return row.charCount;
    case 3: return row.byteCount;
    case 4: return row.time;
    case 5: return row.pre;
    case 6: return row.mode;
    default: return {};
    }
}

void setCueField(CueRow& row, int field, const QString& value) {
    switch (field) {
    case 1: row.text = value; break;
    case 2: row.charCount = value; break;
    case 3: row.byteCount = value; break;
    case 4: row.time = value; break;
    case 5: row.pre = value; break;
    case 6: row.mode = value; break;
    default: break;
    }
}

QString trimControlAndSpace(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

int lineLimitFromText(const QString& text) {
    bool ok = false;
    // Decimal only, as the line limit box is read as a plain integer; blanks are not allowed.
    const int value = text.toInt(&ok, 10);
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return 46;
    return value;
}

QString takeCountMark(int& countIndex) {
    if (countIndex < 1 || countIndex > 20)
        countIndex = 1;
    const QString mark(QChar(char16_t(0x2460 + countIndex - 1)));
    if (countIndex >= 20)
        countIndex = 0;
    ++countIndex;
    return mark;
}

void recomputeRow(CueRow& row, int lineLimit, int& countIndex) {
    row.text = trimControlAndSpace(row.text);
    const qsizetype n = row.text.size();
    const auto bytes = platform::cp932ByteCount(
        std::u16string_view(reinterpret_cast<const char16_t*>(row.text.utf16()),
                            static_cast<std::size_t>(row.text.size())));
    row.charCount = n > lineLimit ? QStringLiteral("×") + QString::number(n) : QString::number(n);
    row.byteCount = QString::number(bytes);
    row.pre = row.time.isEmpty() ? QString() : takeCountMark(countIndex);
}

} // namespace lumicue
