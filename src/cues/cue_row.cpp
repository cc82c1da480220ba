#include "cues/cue_row.h"

#include "platform/codepage.h"

namespace lumicue {

QString cueField(const CueRow& row, int field) {
    switch (field) {
    case kFieldText:
        return row.text;
    case kFieldCharCount:
        return row.charCount;
    case kFieldByteCount:
        return row.byteCount;
    case kFieldTime:
        return row.time;
    case kFieldPre:
        return row.pre;
    case kFieldMode:
        return row.mode;
    default:
        return {};
    }
}

void setCueField(CueRow& row, int field, const QString& value) {
    switch (field) {
    case kFieldText:
        row.text = value;
        break;
    case kFieldCharCount:
        row.charCount = value;
        break;
    case kFieldByteCount:
        row.byteCount = value;
        break;
    case kFieldTime:
        row.time = value;
        break;
    case kFieldPre:
        row.pre = value;
        break;
    case kFieldMode:
        row.mode = value;
        break;
    default:
        break;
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
