#pragma once
// The show's setlist as the window lists it: its songs with a mark for the current one and for
// those that cannot be opened, which song is current, and the songs opened in this run (what
// "セットリストを保存" writes).

#include "setlist/m3u_playlist.h"
#include "setlist/setlist_file.h"
#include "setlist/setlist_steps.h"

#include <QAbstractTableModel>
#include <optional>

namespace lumicue {

class SetlistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { MarkColumn, TitleColumn, FileColumn, ColumnCount };

    explicit SetlistModel(QObject* parent = nullptr);

    // A new setlist: no song is current yet, so the next step opens its first song.
    void load(Setlist setlist);
    void clear();
    bool loaded() const { return !setlist_.path.isEmpty() || !setlist_.songs.empty(); }
    const Setlist& setlist() const { return setlist_; }
    int size() const { return static_cast<int>(setlist_.songs.size()); }
    const SetlistSong& song(int index) const;
    // For reading a song again: its title and problem may change.
    SetlistSong& songForUpdate(int index);
    void songUpdated(int index);

    // -1 when none.
    int current() const { return current_; }
    void setCurrent(int index);
    std::optional<SongStep> step(int step) const {
        return stepToSong(setlist_.songs, current_, step);
    }
    // The title of the song the next step opens, "" at the end or without a setlist.
    QString nextTitle() const { return nextSongTitle(setlist_.songs, current_); }
    QString currentTitle() const;

    // A song opened in this run, by any way; the first opening fixes its place. A song opened
    // without a title of its own keeps the one its file gives.
    void noteOpened(const QString& path, const QString& title);
    const std::vector<M3uSong>& openedSongs() const { return opened_; }

    // The list's text for a song: "▶" current, "×" cannot be opened.
    static QString markOf(bool current, bool playable);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The current song or the songs changed: the next title may be another.
    void songsChanged();

private:
    void rowChanged(int index);

    Setlist setlist_;
    int current_ = -1;
    std::vector<M3uSong> opened_;
};

} // namespace lumicue
