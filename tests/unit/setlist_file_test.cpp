// Playlists as music players and people write them: entries, titles, paths, encodings, the
// lyrics beside audio files, songs that cannot be opened, and writing one back.
#include "setlist/m3u_playlist.h"
#include "setlist/setlist_file.h"
#include "support/file_bytes.h"
#include "support/print_qstring.h"
#include "support/test_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// Indices of the encoding choice passed to readSetlistFile and readSetlistSong. The cases below
// show their effect only where it matters: a .m3u8 is read as UTF-8 whatever is chosen, and a
// Shift_JIS .m3u needs kShiftJis.
constexpr int kUnicode = 0;
constexpr int kUtf8 = 1;
constexpr int kShiftJis = 2;

// Builds the path the reader is expected to report, so EXPECT_EQ compares like with like.
// cleanPath also removes any trailing separator, so the default empty name gives the fixture
// folder itself.
QString setlistData(const QString& name = {}) {
    // Absolute as the reader makes it: on Windows that adds the drive to the data folder.
    return QDir::cleanPath(
        QFileInfo(testDataPath(QStringLiteral("setlist/") + name)).absoluteFilePath());
}

// Records a non-fatal failure naming the playlist and the reader's message, then returns an empty
// Setlist. The calling test goes on and fails at its own size checks instead of throwing from
// std::get.
Setlist readOrFail(const QString& path, int chosenIndex) {
    auto result = readSetlistFile(path, chosenIndex);
    if (auto* error = std::get_if<ReadError>(&result)) {
        ADD_FAILURE() << path.toStdString() << ": " << error->message.toStdString();
        return {};
    }
    return std::get<Setlist>(std::move(result));
}

using lumicue::testing::writeBytes;

} // namespace

// Checks parseM3u alone, on text already decoded: which lines become entries, which #EXTINF title
// each gets, and the line number each keeps for later messages.
TEST(M3uParseTest, EntriesTitlesAndLines) {
    struct Case {
        const char* name;
        QString text;
        QStringList expected; // "line|location|title"
    };
    const Case cases[] = {
        {"plain entries", "a.lrc\nb.txt\n", {"1|a.lrc|", "2|b.txt|"}},
        {"extinf gives the next entry its title",
         "#EXTM3U\n#EXTINF:215,夜空の歌\nsongs/a.lrc\nb.lrc\n",
         {"3|songs/a.lrc|夜空の歌", "4|b.lrc|"}},
        {"blank and comment lines give nothing",
         "\n# note\n  \n#EXTGRP:live\nx.lrc\n#\n",
         {"5|x.lrc|"}},
        {"the later of two extinf lines counts",
         "#EXTINF:1,一\n#EXTINF:2,二\nx.lrc\n",
         {"3|x.lrc|二"}},
        {"a comma inside a quoted attribute is no separator",
         "#EXTINF:-1 tvg-name=\"a,b\" group=\"c\",題名, その後\nx.lrc\n",
         {"2|x.lrc|題名, その後"}},
        {"extinf without a comma gives no title", "#EXTINF:100\nx.lrc\n", {"2|x.lrc|"}},
        {"extinf in lower case", "#extinf:5,小文字\nx.lrc\n", {"2|x.lrc|小文字"}},
        {"spaces around entries and titles are trimmed",
         "#EXTINF:5,  題  \n   x y.lrc  \n",
         {"2|x y.lrc|題"}},
        {"a byte-order mark left at the start",
         QString(QChar(0xFEFF)) + "#EXTM3U\nx.lrc",
         {"2|x.lrc|"}},
        {"an extinf at the end belongs to nothing", "x.lrc\n#EXTINF:5,余り\n", {"1|x.lrc|"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        // The two-argument arg fills %2 and %3 in one pass, so a location that itself contained %3
        // could not be replaced by the title. An empty title leaves a trailing bar.
        for (const M3uEntry& e : parseM3u(c.text))
            got << QStringLiteral("%1|%2|%3").arg(e.line).arg(e.location, e.title);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// localPathOfEntry turns one entry's location into a path under the playlist's folder, or into a
// LocationProblem whose message is matched only by a part of it.
TEST(M3uParseTest, EntryLocationsBecomeLocalPaths) {
    // Real absolute folders of this system, so the cases mean the same on Windows.
    const QString root = QDir::cleanPath(QDir::tempPath());
    // Stands for the playlist's folder. Relative entries resolve from here, so "../other/c.lrc"
    // lands in root/shows/other.
    const QString folder = root + QStringLiteral("/shows/tonight");
    // FullyEncoded percent-encodes the Japanese and the space, so those cases check that the
    // reader decodes the URL back to the plain local path.
    const auto url = [&](const QString& path) {
        return QUrl::fromLocalFile(root + path).toString(QUrl::FullyEncoded);
    };
    // The same absolute path with every separator turned into a backslash, as a playlist written
    // on Windows would hold it; it must come back with forward slashes.
    QString windowsAbsolute = root + QStringLiteral("/music/w.lrc");
    windowsAbsolute.replace(u'/', u'\\');
    struct Case {
        const char* name;
        QString location;
        QString path;    // expected, "" when a problem is expected
        QString problem; // a part of the expected message
    };
    const Case cases[] = {
        {"relative", "songs/a.lrc", folder + "/songs/a.lrc", ""},
        {"relative with dot segments", "./songs/../b.lrc", folder + "/b.lrc", ""},
        {"parent folder", "../other/c.lrc", root + "/shows/other/c.lrc", ""},
        {"absolute", root + "/music/lyrics/d.lrc", root + "/music/lyrics/d.lrc", ""},
        {"windows separators", "songs\\sub\\e.lrc", folder + "/songs/sub/e.lrc", ""},
        {"absolute with windows separators", windowsAbsolute, root + "/music/w.lrc", ""},
        {"file url", url("/music/f.lrc"), root + "/music/f.lrc", ""},
        {"file url, percent-encoded Japanese and space", url("/music/夜空 の歌.lrc"),
         root + "/music/夜空 の歌.lrc", ""},
        {"file url with localhost",
         url("/music/g.lrc").replace(QLatin1String("file://"), QLatin1String("file://localhost")),
         root + "/music/g.lrc", ""},
#ifdef Q_OS_WIN
        {"rooted on the playlist's drive", "\\music\\r.lrc", root.left(2) + "/music/r.lrc", ""},
#else
        {"file url of another computer", "file://server/share/g.lrc", "",
         "このパソコンのファイルではありません"},
#endif
        {"web address", "https://example.com/h.mp3", "", "このパソコンのファイルではありません"},
        {"stream address", "rtsp://example.com/live", "", "このパソコンのファイルではありません"},
        {"file url without a path", "file://", "", "URL として読めません"},
    };
    // An empty expected path selects the problem branch. ASSERT_NE returns from the whole test, so
    // a wrong kind of result stops the remaining cases rather than dereferencing null.
    for (const Case& c : cases) {
        const auto result = localPathOfEntry(c.location, folder);
        if (c.path.isEmpty()) {
            const auto* problem = std::get_if<LocationProblem>(&result);
            ASSERT_NE(problem, nullptr) << c.name;
            EXPECT_TRUE(problem->message.contains(c.problem))
                << c.name << ": " << problem->message.toStdString();
        } else {
            const auto* path = std::get_if<QString>(&result);
            ASSERT_NE(path, nullptr) << c.name;
            EXPECT_EQ(*path, c.path) << c.name;
        }
    }
}

// Reads the fixture show.m3u8, whose entries cover each way a song is found or fails. It checks
// every song in order: its playlist line, resolved path, title and whether it opens.
TEST(SetlistFileTest, ShowPlaylistResolvesEverySong) {
    const Setlist setlist = readOrFail(setlistData("show.m3u8"), kUnicode);
    EXPECT_EQ(setlist.path, setlistData("show.m3u8"));
    EXPECT_TRUE(setlist.notice.isEmpty());
    struct Expected {
        int line;
        const char* path; // under the fixture folder, "" for none
        const char* title;
        const char* problem; // a part of it, "" when the song opens
    };
    const Expected expected[] = {
        {5, "songs/first.lrc", "一曲目（プレイリストの題）", ""},
        // An empty #EXTINF title: the script's own base name.
        {7, "songs/second.txt", "second", ""},
        {9, "audio/track.lrc", "track", ""},
        // Audio with no .lrc beside it (suffix in capitals): the .txt.
        {11, "audio/plain.txt", "音源テキスト", ""},
        {12, "audio/both.lrc", "both", ""},
        // No #EXTINF: the LRC's [ti:].
        {13, "audio/tagged.lrc", "タグの題", ""},
        {15, "", "来ない曲", "gone.lrc または .txt"},
        {16, "", "absent", "見つかりません"},
        {17, "folder_entry", "folder_entry", "フォルダー"},
        // Another playlist (it exists) would replace this one.
        {18, "", "show_utf8", "セットリストの中のセットリスト"},
    };
    // Asserted first so the indexed loop below never reads past the end of songs.
    ASSERT_EQ(setlist.songs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const SetlistSong& song = setlist.songs[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(song.location.toStdString());
        EXPECT_EQ(song.line, e.line);
        // An empty C string in the table means the song has no path at all, so an empty QString is
        // expected.
        EXPECT_EQ(song.path, *e.path ? setlistData(QString::fromUtf8(e.path)) : QString());
        EXPECT_EQ(song.title, QString::fromUtf8(e.title));
        // Songs that cannot open are still listed, keeping their line and title, and carry a
        // problem message of which only a part is matched.
        if (*e.problem) {
            EXPECT_FALSE(song.playable());
            EXPECT_TRUE(song.problem.contains(QString::fromUtf8(e.problem)))
                << song.problem.toStdString();
        } else {
            EXPECT_TRUE(song.playable()) << song.problem.toStdString();
        }
    }
}

// Each case reads one fixture file with one encoding choice. An empty title means the read must
// fail with a ReadError whose message holds errorPart.
TEST(SetlistFileTest, PlaylistEncodings) {
    struct Case {
        const char* file;
        int chosen;
        const char* title;     // of the one or first song; "" when reading must fail
        const char* errorPart; // for a failure
    };
    const Case cases[] = {
        {"show_cp932.m3u", kShiftJis, "シフトJISの題①", ""},
        // Without the right choice the Shift_JIS playlist is refused, naming the one that fits.
        {"show_cp932.m3u", kUnicode, "", "SHIFT-JIS"},
        {"show_utf8.m3u", kShiftJis, "ユーティーエフ8の題", ""},
        {"show_utf16.m3u8", kShiftJis, "UTF-16の題", ""},
        // A CR LF playlist from Windows with a byte-order mark and "\" separators.
        {"windows_bom.m3u", kShiftJis, "BOM付き", ""},
        // .m3u8 is UTF-8 whatever was chosen.
        {"bad_utf8.m3u8", kShiftJis, "", "UTF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " chosen " + std::to_string(c.chosen));
        auto result = readSetlistFile(setlistData(QString::fromUtf8(c.file)), c.chosen);
        // A failing case checks only the error and skips the song checks with continue.
        if (!*c.title) {
            const auto* error = std::get_if<ReadError>(&result);
            ASSERT_NE(error, nullptr);
            EXPECT_TRUE(error->message.contains(QString::fromUtf8(c.errorPart)))
                << error->message.toStdString();
            continue;
        }
        const auto* setlist = std::get_if<Setlist>(&result);
        ASSERT_NE(setlist, nullptr);
        // Checked non-empty before front(), so a wrong read fails here instead of touching an
        // empty vector.
        ASSERT_FALSE(setlist->songs.empty());
        EXPECT_EQ(setlist->songs.front().title, QString::fromUtf8(c.title));
        EXPECT_TRUE(setlist->songs.front().playable())
            << setlist->songs.front().problem.toStdString();
    }
    // Read again with kUtf8 to check the paths. The backslash entries of the CR LF file must
    // resolve to the same fixture files that forward-slash playlists name, exactly equal, so no
    // carriage return may be left in them.
    const Setlist windows = readOrFail(setlistData("windows_bom.m3u"), kUtf8);
    ASSERT_EQ(windows.songs.size(), 2u);
    EXPECT_EQ(windows.songs[0].path, setlistData("songs/first.lrc"));
    EXPECT_EQ(windows.songs[1].path, setlistData("audio/track.lrc"));
}

// Writes a playlist in a temporary folder that names fixture songs absolutely in three forms: a
// plain path, a fully encoded file URL and one from the default toString. The reader must accept
// all three wherever the playlist lives.
TEST(SetlistFileTest, AbsolutePathsAndFileUrls) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = setlistData("songs/first.lrc");
    const QString audio = setlistData("audio/track.mp3");
    const QString text = QStringLiteral("#EXTM3U\n%1\n%2\n%3\n")
                             .arg(first, QUrl::fromLocalFile(audio).toString(QUrl::FullyEncoded),
                                  QUrl::fromLocalFile(setlistData("songs/second.txt")).toString());
    const QString playlist = dir.filePath(QStringLiteral("abs.m3u8"));
    ASSERT_TRUE(writeBytes(playlist, text.toUtf8()));
    const Setlist setlist = readOrFail(playlist, kUtf8);
    ASSERT_EQ(setlist.songs.size(), 3u);
    EXPECT_EQ(setlist.songs[0].path, first);
    // With no #EXTINF, the title comes from the lyrics file itself.
    EXPECT_EQ(setlist.songs[0].title, QStringLiteral("はじまりの歌"));
    // The .mp3 entry resolves to the .lrc with the same base name beside it, not to the audio
    // file.
    EXPECT_EQ(setlist.songs[1].path, setlistData("audio/track.lrc"));
    EXPECT_EQ(setlist.songs[2].path, setlistData("songs/second.txt"));
}

// readSetlistSong takes the song by reference and refreshes it from the disk. A song that failed
// at read time can open later, and one that opened can fail.
TEST(SetlistFileTest, SongReadNowFollowsTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString playlist = dir.filePath(QStringLiteral("later.m3u"));
    ASSERT_TRUE(writeBytes(playlist, "late.mp3\n"));
    Setlist setlist = readOrFail(playlist, kUtf8);
    ASSERT_EQ(setlist.songs.size(), 1u);
    SetlistSong& song = setlist.songs.front();
    // At read time no lyrics exist beside late.mp3, so the title falls back to the base name.
    EXPECT_FALSE(song.playable());
    EXPECT_EQ(song.title, QStringLiteral("late"));

    // The lyrics written after the list was read: opening reads them now.
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("late.lrc")),
                           "[ti:あとから]\n[00:01.00]あとから来た歌詞\n"));
    auto read = readSetlistSong(song, kUtf8);
    ASSERT_TRUE(std::holds_alternative<MemoFileText>(read));
    EXPECT_TRUE(song.playable());
    EXPECT_EQ(song.title, QStringLiteral("あとから"));
    // The [ti:] line is taken as the title and left out of the returned text.
    EXPECT_EQ(std::get<MemoFileText>(read).content.text,
              QStringLiteral("[00:01.00]あとから来た歌詞\n"));

    // Gone again: the song says so and the read fails.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("late.lrc"))));
    EXPECT_TRUE(std::holds_alternative<ReadError>(readSetlistSong(song, kUtf8)));
    EXPECT_FALSE(song.playable());
    // A failed read clears the path as well as marking the song unplayable.
    EXPECT_TRUE(song.path.isEmpty());
}

// Every entry names a missing file, which shows that songs count toward kMaxSetlistSongs whether
// or not they open. The notice names the 3 that were dropped.
TEST(SetlistFileTest, LongPlaylistIsCutWithANotice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray text;
    for (int i = 0; i < kMaxSetlistSongs + 3; ++i)
        text += "missing" + QByteArray::number(i) + ".lrc\n";
    const QString playlist = dir.filePath(QStringLiteral("long.m3u8"));
    ASSERT_TRUE(writeBytes(playlist, text));
    const Setlist setlist = readOrFail(playlist, kUtf8);
    EXPECT_EQ(setlist.songs.size(), static_cast<std::size_t>(kMaxSetlistSongs));
    EXPECT_TRUE(setlist.notice.contains(QStringLiteral("3 曲"))) << setlist.notice.toStdString();
}

// Both a file that does not exist and a folder are refused as a whole with a ReadError, not read
// as an empty setlist.
TEST(SetlistFileTest, UnreadablePlaylistIsAnError) {
    for (const QString& path : {setlistData("no_such.m3u8"), setlistData("songs")}) {
        const auto result = readSetlistFile(path, kUtf8);
        EXPECT_TRUE(std::holds_alternative<ReadError>(result)) << path.toStdString();
    }
}

// Writes two songs and reads the result back. One sits in the playlist's own folder, with a name
// starting with # and a title holding a line break; the other sits in the folder above.
TEST(SetlistFileTest, WrittenPlaylistReadsBackTheSameSongs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString showFolder = dir.filePath(QStringLiteral("show"));
    ASSERT_TRUE(QDir().mkpath(showFolder));
    const QString inside = showFolder + QStringLiteral("/#1 夜空.lrc");
    const QString beside = dir.filePath(QStringLiteral("beside.txt"));
    ASSERT_TRUE(writeBytes(inside, "[00:01.00]一\n"));
    ASSERT_TRUE(writeBytes(beside, "[00:01.00]二\n"));
    const std::vector<M3uSong> songs = {{inside, QStringLiteral("夜空\nの歌")},
                                        {beside, QString()}};
    const QString playlist = showFolder + QStringLiteral("/出力.m3u8");
    // An empty optional means the write succeeded; a value would be the error.
    ASSERT_FALSE(writeSetlistFile(playlist, songs).has_value());

    QFile f(playlist);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    // Relative paths, the "#" name kept out of the comments, a title on one line, no #EXTINF
    // for a song without a title of its own.
    EXPECT_EQ(written, QStringLiteral("#EXTM3U\n#EXTINF:-1,夜空 の歌\n./#1 夜空.lrc\n"
                                      "../beside.txt\n"));
    // Read back with kUnicode; as an .m3u8 the file is taken as UTF-8 regardless.
    const Setlist back = readOrFail(playlist, kUnicode);
    ASSERT_EQ(back.songs.size(), 2u);
    // cleanPath because the reader reports cleaned absolute paths, while inside and beside come
    // straight from the temporary folder.
    EXPECT_EQ(back.songs[0].path, QDir::cleanPath(inside));
    EXPECT_EQ(back.songs[1].path, QDir::cleanPath(beside));
    EXPECT_TRUE(back.songs[0].playable());
    EXPECT_TRUE(back.songs[1].playable());
}

// Only the last suffix counts, compared without case: "a.mp3.txt" is not audio, and the bare name
// "m3u8" has no suffix, so it is not a setlist.
TEST(SetlistFileTest, FileKinds) {
    struct Case {
        const char* name;
        bool setlist;
        bool audio;
    };
    const Case cases[] = {
        {"show.m3u8", true, false}, {"SHOW.M3U", true, false},   {"a.mp3", false, true},
        {"a.M4A", false, true},     {"a.aac", false, true},      {"a.flac", false, true},
        {"a.ogg", false, true},     {"a.opus", false, true},     {"a.wav", false, true},
        {"a.wma", false, true},     {"a.lrc", false, false},     {"a.txt", false, false},
        {"m3u8", false, false},     {"a.mp3.txt", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSetlistFileName(QString::fromUtf8(c.name)), c.setlist) << c.name;
        EXPECT_EQ(isAudioFileName(QString::fromUtf8(c.name)), c.audio) << c.name;
    }
}

// lrcTitleTag takes the [ti:] tag only at the start of a line, after leading spaces, with the tag
// name in any case and the value trimmed. A [ti:] after a time tag does not count, and text
// without the tag gives an empty title.
TEST(SetlistFileTest, LrcTitleTag) {
    const std::pair<const char*, const char*> cases[] = {
        {"[ti:夜空]\n[00:01.00]a", "夜空"},
        {"[ar:誰か]\n  [TI: 空白つき ]\n", "空白つき"},
        {"[00:01.00]a\n", ""},
        {"[00:01.00][ti:途中]\n", ""},
        {"", ""},
    };
    for (const auto& [text, title] : cases)
        EXPECT_EQ(lrcTitleTag(QString::fromUtf8(text)), QString::fromUtf8(title)) << text;
}

// Reads the playlist kept in the examples folder, found relative to the test data, so a change to
// those examples that breaks a song fails here.
TEST(SetlistFileTest, TheExamplePlaylistOpensEverySong) {
    const Setlist setlist = readOrFail(testDataPath("../../examples/setlist/show.m3u8"), kUnicode);
    ASSERT_EQ(setlist.songs.size(), 3u);
    const QStringList titles = {"はじまりの歌", "夜空のうた", "アンコール"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(setlist.songs[i].playable()) << setlist.songs[i].problem.toStdString();
        EXPECT_EQ(setlist.songs[i].title, titles[static_cast<qsizetype>(i)]);
    }
}
