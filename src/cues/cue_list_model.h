#pragma once
// The cue list: rows of six text fields behind a report-style view.

#include "cues/cue_row.h"

#include <QAbstractTableModel>
#include <vector>

namespace lumicue {

class CueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTime, ColCharCount, ColPre, ColText, ColByteCount, ColMode, ColumnCount };

    // The list shows at most this many characters of a text, then "…": measuring and drawing a
    // text of a million characters would hold the window for seconds, and no screen shows it.
    static constexpr qsizetype kShownTextChars = 200;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int size() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const CueRow& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    const std::vector<CueRow>& rows() const { return rows_; }

    // Field access by field number (see cueField); out-of-range rows read "" and write nothing.
    QString field(int rowIndex, int field) const;
    void setField(int rowIndex, int field, const QString& value);
    void setRow(int rowIndex, const CueRow& value);
    // Marks a row whose line did not go out (red, "未送信"), or clears the mark.
    void setMissed(int rowIndex, bool missed);

    void appendRow(const CueRow& value = {});
    void insertRow(int rowIndex, const CueRow& value);
    void removeRowAt(int rowIndex);
    void clear();
    // Replaces every row with one model reset, so a long list is drawn once.
    void resetRows(std::vector<CueRow> rows);

private:
    void emitRowChanged(int rowIndex);
    std::vector<CueRow> rows_;
};

} // namespace lumicue
