#include "cues/cue_list_model.h"

#include <QBrush>
#include <QColor>

namespace lumicue {

int CueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : size();
}

int CueListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

QString shownText(const QString& text) {
    if (text.size() <= CueListModel::kShownTextChars)
        return text;
    qsizetype cut = CueListModel::kShownTextChars;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.first(cut) + QChar(0x2026);
}

} // namespace

QVariant CueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size())
        return {};
    const CueRow& r = row(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case ColTime:
            return r.time;
        case ColCharCount:
            return r.charCount;
        case ColPre:
            return r.pre;
        case ColText:
            return shownText(r.text);
        case ColByteCount:
            return r.byteCount;
        case ColMode:
            // Said in words, not only in red: the row's line did not go out.
            return r.missed ? QStringLiteral("未送信") : r.mode;
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole) {
        if (r.missed)
            return QBrush(QColor(255, 0, 0));
        return QBrush(r.mode.isEmpty() ? QColor(0, 0, 0) : QColor(0, 0, 255));
    }
    if (role == Qt::ToolTipRole && r.missed)
        return QStringLiteral("未送信");
    return {};
}

QVariant CueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColTime:
        return QStringLiteral("時間");
    case ColCharCount:
        return QStringLiteral("文字数");
    case ColPre:
        return QStringLiteral("Pre");
    case ColText:
        return QStringLiteral("文字列");
    case ColByteCount:
        return QStringLiteral("バイト数");
    case ColMode:
        return QStringLiteral("Mode");
    default:
        return {};
    }
}

QString CueListModel::field(int rowIndex, int fieldNumber) const {
    if (rowIndex < 0 || rowIndex >= size())
        return {};
    return cueField(row(rowIndex), fieldNumber);
}

void CueListModel::setField(int rowIndex, int fieldNumber, const QString& value) {
    if (rowIndex < 0 || rowIndex >= size())
        return;
    setCueField(rows_[static_cast<std::size_t>(rowIndex)], fieldNumber, value);
    emitRowChanged(rowIndex);
}

void CueListModel::setRow(int rowIndex, const CueRow& value) {
    if (rowIndex < 0 || rowIndex >= size())
        return;
    rows_[static_cast<std::size_t>(rowIndex)] = value;
    emitRowChanged(rowIndex);
}

void CueListModel::setMissed(int rowIndex, bool missed) {
    if (rowIndex < 0 || rowIndex >= size() ||
        rows_[static_cast<std::size_t>(rowIndex)].missed == missed)
        return;
    rows_[static_cast<std::size_t>(rowIndex)].missed = missed;
    emitRowChanged(rowIndex);
}

void CueListModel::appendRow(const CueRow& value) {
    insertRow(size(), value);
}

void CueListModel::insertRow(int rowIndex, const CueRow& value) {
    rowIndex = std::clamp(rowIndex, 0, size());
    beginInsertRows({}, rowIndex, rowIndex);
    rows_.insert(rows_.begin() + rowIndex, value);
    endInsertRows();
}

void CueListModel::removeRowAt(int rowIndex) {
    if (rowIndex < 0 || rowIndex >= size())
        return;
    beginRemoveRows({}, rowIndex, rowIndex);
    rows_.erase(rows_.begin() + rowIndex);
    endRemoveRows();
}

void CueListModel::clear() {
    resetRows({});
}

void CueListModel::resetRows(std::vector<CueRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void CueListModel::emitRowChanged(int rowIndex) {
    emit dataChanged(index(rowIndex, 0), index(rowIndex, ColumnCount - 1));
}

} // namespace lumicue
