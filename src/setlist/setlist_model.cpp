/*
 * Presents a Setlist as a three-column table (mark, title, file) and tracks which song is current,
 * with -1 for none. It also keeps a separate list of songs opened during this run, which save
 * uses. Changes notify views first with reset or dataChanged and then emit songsChanged, so
 * listeners that read titles see the new state. Callers that edit a song through songForUpdate
 * must call songUpdated afterwards.
 */
#include "setlist/setlist_model.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFileInfo>

namespace lumicue {

SetlistModel::SetlistModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset wraps the swap so views never read the old rows against the new data. load leaves the
// opened-songs list alone.
void SetlistModel::load(Setlist setlist) {
    beginResetModel();
    setlist_ = std::move(setlist);
    current_ = -1;
    endResetModel();
    emit songsChanged();
}

void SetlistModel::clear() {
    load(Setlist{});
}

const SetlistSong& SetlistModel::song(int index) const {
    // at() throws std::out_of_range for a bad index, so callers check the range first.
    return setlist_.songs.at(static_cast<std::size_t>(index));
}

SetlistSong& SetlistModel::songForUpdate(int index) {
    return setlist_.songs.at(static_cast<std::size_t>(index));
}

void SetlistModel::songUpdated(int index) {
    rowChanged(index);
    emit songsChanged();
}

void SetlistModel::setCurrent(int index) {
    // With 5 songs, setCurrent(7) or setCurrent(-3) becomes -1; setting the index that is already
    // current does nothing.
    if (index < -1 || index >= size())
        index = -1;
    if (index == current_)
        return;
    const int before = current_;
    current_ = index;
    // Repaints the old and the new row; rowChanged ignores -1.
    rowChanged(before);
    rowChanged(current_);
    emit songsChanged();
}

QString SetlistModel::currentTitle() const {
    return current_ >= 0 ? song(current_).title : QString();
}

void SetlistModel::noteOpened(const QString& path, const QString& title) {
    // Paths are compared absolute and cleaned. Opening A, B, then A again keeps [A, B], and a
    // later non-empty title fills an empty one.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (M3uSong& song : opened_)
        if (song.path == absolute) {
            if (song.title.isEmpty())
                song.title = title;
            return;
        }
    opened_.push_back({absolute, title});
}

QString SetlistModel::markOf(bool current, bool playable) {
    // The unplayable mark wins over the current-song mark.
    if (!playable)
        return QStringLiteral("×");
    return current ? QStringLiteral("▶") : QString();
}

int SetlistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : size();
}

int SetlistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SetlistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size())
        return {};
    const SetlistSong& s = song(index.row());
    const bool isCurrent = index.row() == current_;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case MarkColumn:
            return markOf(isCurrent, s.playable());
        case TitleColumn:
            return s.title;
        case FileColumn:
            // Shows the lyrics file's name, or the entry as written when there is no lyrics file.
            return s.path.isEmpty() ? s.location : QFileInfo(s.path).fileName();
        }
        break;
    case Qt::ToolTipRole:
        // The tooltip is the problem for an unplayable song, else the full lyrics path.
        if (!s.playable())
            return s.problem;
        return s.path;
    case Qt::ForegroundRole:
        if (!s.playable())
            return QBrush(QColor(0xB0, 0x00, 0x00));
        break;
    case Qt::AccessibleDescriptionRole:
        // Screen readers hear the problem first; otherwise the current song is described as such.
        if (!s.playable())
            return QStringLiteral("開けません: ") + s.problem;
        if (isCurrent)
            return QStringLiteral("今の曲");
        break;
    }
    return {};
}

QVariant SetlistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case MarkColumn:
        return QString();
    case TitleColumn:
        return QStringLiteral("曲名");
    case FileColumn:
        return QStringLiteral("ファイル");
    }
    return {};
}

void SetlistModel::rowChanged(int index) {
    // Ignores -1 and any index past the end, so callers may pass the "none" value.
    if (index < 0 || index >= size())
        return;
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

} // namespace lumicue
