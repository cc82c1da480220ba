// Stepping through a show's songs past the ones that cannot be opened.
#include "setlist/setlist_steps.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// "o" a song that opens, "x" one that does not.
std::vector<SetlistSong> songsOf(const char* marks) {
    std::vector<SetlistSong> songs;
    for (int i = 0; marks[i]; ++i) {
        SetlistSong song;
        song.title = QStringLiteral("曲%1").arg(i + 1);
        // Only a non-empty problem marks a song that cannot be opened. Titles number the songs
        // from 1, so the messages below can name them.
        if (marks[i] == 'x')
            song.problem = QStringLiteral("ファイルが見つかりません。");
        songs.push_back(song);
    }
    return songs;
}

} // namespace

// stepToSong moves from current by step, passing over songs that cannot open and listing them in
// skipped. A current of -1 means nothing is chosen yet, so +1 goes to the first song that opens.
// With no song that opens in that direction, or a step of 0, there is no result: "oxx" from 0 by
// +1 is refused, not a move with skips.
TEST(SetlistStepsTest, StepsSkipSongsThatCannotBeOpened) {
    struct Case {
        const char* marks;
        int current;
        int step;
        int expected; // -1: refused
        std::vector<int> skipped;
    };
    const Case cases[] = {
        {"ooo", -1, +1, 0, {}},
        {"ooo", 0, +1, 1, {}},
        {"ooo", 1, +1, 2, {}},
        {"ooo", 2, +1, -1, {}},
        {"oxo", 0, +1, 2, {1}},
        {"oxxo", 0, +1, 3, {1, 2}},
        {"xxo", -1, +1, 2, {0, 1}},
        {"oxx", 0, +1, -1, {}},
        {"ooo", 2, -1, 1, {}},
        {"oxo", 2, -1, 0, {1}},
        {"ooo", 0, -1, -1, {}},
        {"xoo", 1, -1, -1, {}},
        {"ooo", -1, -1, -1, {}},
        {"", -1, +1, -1, {}},
        {"xxx", -1, +1, -1, {}},
        // A current song past the end (the list was read again, shorter).
        {"oo", 5, -1, 1, {}},
        {"oo", 5, +1, -1, {}},
        {"ooo", 1, 0, -1, {}},
    };
    for (const Case& c : cases) {
        const auto songs = songsOf(c.marks);
        const auto got = stepToSong(songs, c.current, c.step);
        SCOPED_TRACE(std::string(c.marks) + " from " + std::to_string(c.current) + " by " +
                     std::to_string(c.step));
        if (c.expected < 0) {
            EXPECT_FALSE(got.has_value());
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->index, c.expected);
        EXPECT_EQ(got->skipped, c.skipped);
    }
}

// nextSongTitle names the song a forward step would reach, passing over unplayable ones (from 0 it
// gives the third song), and is empty at the last. refusedStepMessage differs for the last song,
// the first song and an empty list.
TEST(SetlistStepsTest, WordsForTheStep) {
    const auto songs = songsOf("oxo");
    EXPECT_EQ(nextSongTitle(songs, -1), QStringLiteral("曲1"));
    EXPECT_EQ(nextSongTitle(songs, 0), QStringLiteral("曲3"));
    EXPECT_EQ(nextSongTitle(songs, 2), QString());
    EXPECT_EQ(skippedSongsMessage(songs, *stepToSong(songs, 0, +1)),
              QStringLiteral("「曲2」は開けないため飛ばしました（ファイルが見つかりません）。"));
    EXPECT_TRUE(refusedStepMessage(songs, +1).contains(QStringLiteral("最後の曲")));
    EXPECT_TRUE(refusedStepMessage(songs, -1).contains(QStringLiteral("最初の曲")));
    EXPECT_TRUE(refusedStepMessage({}, +1).contains(QStringLiteral("読み込まれていません")));
}
