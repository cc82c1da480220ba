#pragma once
// Editing commands of the cue list: join, split, end mark, modes, back to script text.

#include "cues/cue_list_model.h"

#include <QString>
#include <QStringList>

namespace lumicue {

// Deletes the rows with empty text at the end of the list; returns how many went.
int removeTrailingEmptyRows(CueListModel& list);

// The script text of every row, one line each, each line ended by "\n" (the memo's break).
QString scriptTextForMemo(const CueListModel& list);

// Joins the row with the next one, separated by one space, when the joined text is no longer
// than the line limit (UTF-16 code units). The row keeps its time, mode and count mark; the
// next row goes and an empty row is appended, so the row count stays. Returns whether it joined.
bool joinWithNext(CueListModel& list, int row, int lineLimit, int& countIndex);

// Replaces the row's text by the first line ("" when there is none) and inserts one row after
// it for each further line, in order: unset time when the row has a time, else none; write
// mode; no count mark. Lines are taken as typed; the recompute trims them.
void splitRow(CueListModel& list, int row, const QStringList& lines, int lineLimit,
              int& countIndex);

// Appends the end mark: time "99:99.99", text "@", nothing else, not recomputed.
void appendEndMark(CueListModel& list);

// Sets the mode of every row that has a time; rows without a time keep theirs.
void setModeOfTimedRows(CueListModel& list, const QString& mode);

} // namespace lumicue
