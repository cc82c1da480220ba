#pragma once
// One cue row and its recompute rules.

#include <QString>

namespace lumicue {

struct CueRow {
    QString time;      // "", "mm:ss.zz" or the unset time "99:99.99"
    QString charCount; // decimal, "×" in front past the line limit
    QString pre;       // count mark or ""
    QString text;
    QString byteCount; // bytes in code page 932
    QString mode;      // "" write mode, "表示" display only
    // A line the playback clock fired that did not reach the target; shown until it is sent by
    // hand. Not part of the script.
    bool missed = false;
};

inline const QString kUnsetTime = QStringLiteral("99:99.99");
inline const QString kDisplayMode = QStringLiteral("表示");
inline const QString kEndMarkText = QStringLiteral("@");

// Field numbers used by GetItemLV / SetItemLV. Any other number: read "" / write nothing.
enum CueFieldNumber : int {
    kFieldText = 1,
    kFieldCharCount = 2,
    kFieldByteCount = 3,
    kFieldTime = 4,
    kFieldPre = 5, // the count mark
    kFieldMode = 6,
};
QString cueField(const CueRow& row, int field);
void setCueField(CueRow& row, int field, const QString& value);

// Removes code units U+0000..U+0020 at both ends (U+3000 is not among them).
QString trimControlAndSpace(const QString& text);

// The line limit from the text of the limit box; 46 when it is not a decimal integer.
int lineLimitFromText(const QString& text);

// "①".."⑳" at 1-based position countIndex, then advances countIndex with wrap 20 -> 1.
QString takeCountMark(int& countIndex);

// Trim the text, set character and byte counts, and draw a count mark when the row has a time.
void recomputeRow(CueRow& row, int lineLimit, int& countIndex);

} // namespace lumicue
