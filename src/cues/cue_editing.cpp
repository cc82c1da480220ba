/*
 * Edits a CueListModel in place: trims empty rows at the end, joins and splits rows, appends the
 * end mark, sets modes and turns rows back into script text. Join and split rebuild each changed
 * row through recomputeRow, then put back the count mark (pre) the row had, or clear it for new
 * rows.
 */
#include "cues/cue_editing.h"

#include "cues/script_save.h"

namespace lumicue {

int removeTrailingEmptyRows(CueListModel& list) {
    const int keep = rowCountWithoutTrailingEmpty(list.rows());
    const int removed = list.size() - keep;
    while (list.size() > keep)
        list.removeRowAt(list.size() - 1);
    return removed;
}

QString scriptTextForMemo(const CueListModel& list) {
    QString text;
    for (const CueRow& row : list.rows()) {
        text += scriptLineForRow(row);
        text += QLatin1Char('\n');
    }
    return text;
}

bool joinWithNext(CueListModel& list, int row, int lineLimit, int& countIndex) {
    if (row < 0 || row + 1 >= list.size())
        return false;
    CueRow joined = list.row(row);
    const QString& next = list.row(row + 1).text;
    // Measured before the recompute, e.g. with limit 20, "abc" and "de fgh" make 3 + 1 + 6 = 10
    // units and join.
    if (joined.text.size() + 1 + next.size() > lineLimit)
        return false;
    const QString mark = joined.pre;
    joined.text = joined.text + QLatin1Char(' ') + next;
    recomputeRow(joined, lineLimit, countIndex);
    joined.pre = mark;
    list.setRow(row, joined);
    list.removeRowAt(row + 1);
    // The appended empty row keeps the list as long as before the join.
    list.appendRow(CueRow{});
    return true;
}

void splitRow(CueListModel& list, int row, const QStringList& lines, int lineLimit,
              int& countIndex) {
    if (row < 0 || row >= list.size())
        return;
    CueRow first = list.row(row);
    const QString mark = first.pre;
    first.text = lines.value(0);
    recomputeRow(first, lineLimit, countIndex);
    first.pre = mark;
    list.setRow(row, first);

    // Added rows get the unset time only when the split row has a time, so splitting an untimed
    // row adds untimed rows.
    const QString newTime = first.time.isEmpty() ? QString() : kUnsetTime;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        CueRow added;
        added.time = newTime;
        added.text = lines[i];
        recomputeRow(added, lineLimit, countIndex);
        // Cleared after the recompute, so the added rows carry no count mark.
        added.pre.clear();
        list.insertRow(row + static_cast<int>(i), added);
    }
}

void appendEndMark(CueListModel& list) {
    CueRow mark;
    mark.time = kUnsetTime;
    mark.text = kEndMarkText;
    list.appendRow(mark);
}

// Column 6 is the mode field; rows already in that mode are not touched.
void setModeOfTimedRows(CueListModel& list, const QString& mode) {
    for (int i = 0; i < list.size(); ++i)
        if (!list.row(i).time.isEmpty() && list.row(i).mode != mode)
            list.setField(i, 6, mode);
}

} // namespace lumicue
