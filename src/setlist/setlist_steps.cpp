/*
 * Walks the song vector one place at a time from the current index in the direction of the step,
 * and returns the first song whose playable() holds, together with the indices it passed over. The
 * message helpers turn a refused or skipping step into the words shown, and nextSongTitle reuses
 * the walk with a step of +1.
 */
#include "setlist/setlist_steps.h"

#include <QStringList>

namespace lumicue {

std::optional<SongStep> stepToSong(const std::vector<SetlistSong>& songs, int current, int step) {
    if (step == 0)
        return std::nullopt;
    const int count = static_cast<int>(songs.size());
    SongStep found;
    // A current song that left the list counts from its place at the end or the start.
    int i = current < -1 ? -1 : (current > count ? count : current);
    for (i += step > 0 ? 1 : -1; i >= 0 && i<count; i += step> 0 ? 1 : -1) {
        if (songs[static_cast<std::size_t>(i)].playable()) {
            found.index = i;
            return found;
        }
        found.skipped.push_back(i);
    }
    return std::nullopt;
}

QString refusedStepMessage(const std::vector<SetlistSong>& songs, int step) {
    if (songs.empty())
        return QStringLiteral("セットリストが読み込まれていません。");
    if (step > 0)
        return QStringLiteral("セットリストの最後の曲です。次に開ける曲はありません。");
    return QStringLiteral("セットリストの最初の曲です。前に開ける曲はありません。");
}

QString skippedSongsMessage(const std::vector<SetlistSong>& songs, const SongStep& step) {
    QStringList lines;
    for (int i : step.skipped) {
        const SetlistSong& song = songs.at(static_cast<std::size_t>(i));
        QString reason = song.problem;
        if (reason.endsWith(u'。'))
            reason.chop(1);
        lines << QStringLiteral("「%1」は開けないため飛ばしました（%2）。").arg(song.title, reason);
    }
    return lines.join(u'\n');
}

QString nextSongTitle(const std::vector<SetlistSong>& songs, int current) {
    const auto next = stepToSong(songs, current, +1);
    return next ? songs.at(static_cast<std::size_t>(next->index)).title : QString();
}

} // namespace lumicue
