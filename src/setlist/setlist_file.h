#pragma once
// A show's songs from an M3U playlist: every entry resolved to the lyrics file it opens and
// checked the way "読込み" reads that file, so the list says before the show which songs
// cannot be opened and why.

#include "cues/memo_file.h"
#include "cues/script_file.h"
#include "setlist/m3u_playlist.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace lumicue {

struct SetlistSong {
    int line = 0;      // 1-based line of the entry in the playlist
    QString location;  // the entry as written
    QString entryPath; // the local file the entry names, absolute; "" when it names none
    QString path;      // the lyrics file it opens, absolute; "" when there is none
    QString listTitle; // the playlist's own title (#EXTINF), else ""
    QString title;     // the playlist's, else the LRC's [ti:], else the file's base name
    QString problem;   // why the song cannot be opened; "" when it can
    bool playable() const { return problem.isEmpty(); }
};

struct Setlist {
    QString path; // the playlist, absolute; "" for none
    std::vector<SetlistSong> songs;
    QString notice; // what reading left out, for the user; "" when nothing
};

// More entries than any show has: the rest of a larger file are left out with a notice.
inline constexpr int kMaxSetlistSongs = 500;

// ".m3u8" or ".m3u", any case.
bool isSetlistFileName(const QString& path);
// ".mp3 .m4a .aac .flac .ogg .opus .wav .wma", any case.
bool isAudioFileName(const QString& path);

// The file an entry's song opens: the entry itself, or for an audio file the ".lrc" beside it
// with the same base name, else the ".txt".
std::variant<QString, LocationProblem> lyricsFileOf(const QString& entryPath);

// The "[ti:…]" tag of LRC text, trimmed; "" when there is none.
QString lrcTitleTag(const QString& lrcText);

// Decodes a playlist's bytes: ".m3u8" as UTF-8 (after a byte-order mark, which may also name
// UTF-16); ".m3u" by its byte-order mark, else UTF-8, else the encoding chosen in "読込み"
// (chosenIndex into kOpenEncodingNames).
std::variant<QString, ReadError> decodeSetlistBytes(const QByteArray& bytes, const QString& path,
                                                    int chosenIndex);

// Reads the playlist and names every song's lyrics file (entryPath, path, title from the
// playlist, problem for a song without one) without reading the songs themselves.
std::variant<Setlist, ReadError> readSetlistEntries(const QString& path, int chosenIndex);

// Reads the playlist and checks every song. Only a playlist that cannot be read at all is an
// error; a song that cannot be opened stays in the list with its problem.
std::variant<Setlist, ReadError> readSetlistFile(const QString& path, int chosenIndex);

// One song's text as "読込み" would put it into the memo, read now (the file may have changed
// since the list was read). Its title and problem are brought up to date.
std::variant<MemoFileText, ReadError> readSetlistSong(SetlistSong& song, int chosenIndex);

// Writes the songs as an M3U playlist (UTF-8, paths relative to its folder) through the safe
// write of every save. Returns the message for the user on failure.
std::optional<QString> writeSetlistFile(const QString& path, const std::vector<M3uSong>& songs);

} // namespace lumicue
