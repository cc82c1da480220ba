#pragma once
// Moving through a show's songs: the next or previous song that can be opened, past the
// ones that cannot, and the words for a step that goes nowhere.

#include "setlist/setlist_file.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumicue {

struct SongStep {
    int index = -1;           // the song to open
    std::vector<int> skipped; // songs passed over because they cannot be opened, in order
};

// From `current` (-1: before the first song) `step` songs on (+1 next, -1 previous), passing
// over songs that cannot be opened. Nothing when no song that can be opened lies that way.
std::optional<SongStep> stepToSong(const std::vector<SetlistSong>& songs, int current, int step);

// Why a step goes nowhere: no setlist, the last song, the first song.
QString refusedStepMessage(const std::vector<SetlistSong>& songs, int step);

// "「曲名」は開けないため飛ばしました（理由）。" for each skipped song, one line each.
QString skippedSongsMessage(const std::vector<SetlistSong>& songs, const SongStep& step);

// The title of the song a next step would open ("" when there is none): what the display
// panel shows as the next song.
QString nextSongTitle(const std::vector<SetlistSong>& songs, int current);

} // namespace lumicue
