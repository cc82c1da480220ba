#pragma once
// M3U playlists as music players write them: one entry a line, "#EXTM3U" and
// "#EXTINF:<seconds>,<title>" understood, every other "#" line a comment.

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace lumicue {

struct M3uEntry {
    int line = 0;     // 1-based line of the entry in the playlist
    QString location; // as written, trimmed: a path or a URL
    QString title;    // from the #EXTINF line just before it, else ""
};

// The entries in playlist order. Blank lines and comments give none; an #EXTINF line belongs
// to the next entry only.
std::vector<M3uEntry> parseM3u(const QString& text);

struct LocationProblem {
    QString message;
};

// The local file an entry names: relative to the playlist's folder or absolute, "\" taken as
// a folder separator as playlists made on Windows write it, "file://" URLs decoded. Other
// URLs name no file.
std::variant<QString, LocationProblem> localPathOfEntry(const QString& location,
                                                        const QString& playlistFolder);

struct M3uSong {
    QString path; // absolute
    QString title;
};

// "#EXTM3U", then "#EXTINF:-1,<title>" (for a song with a title) and the path relative to the
// playlist's folder (absolute where no relative path leads there, e.g. another drive) for each
// song; LF line ends.
QString formatM3u(const std::vector<M3uSong>& songs, const QString& playlistFolder);

} // namespace lumicue
