/*
 * Turns an M3U playlist into a Setlist and writes one back. Reading takes the size-capped bytes,
 * decodes them by suffix, normalizes line breaks and parses the entries with parseM3u. Each entry
 * is resolved with localPathOfEntry and then lyricsFileOf, giving entryPath, path, problem and
 * title. readSetlistFile then passes each song with a local file through readSetlistSong, the same
 * check that runs when a song is opened, so the list shows problems before the show. Writing
 * formats with formatM3u and saves through writeFileSafely.
 */
#include "setlist/setlist_file.h"

#include "cues/encoding_choice.h"
#include "cues/lrc_file.h"
#include "cues/lrc_format.h"
#include "cues/script_format.h"
#include "cues/script_save.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace lumicue {
namespace {

// A playlist of songs holds a few hundred short lines.
constexpr qint64 kMaxSetlistFileBytes = 4 * 1024 * 1024;

// Compares only the text after the last dot, ignoring case: "Show.M3U" matches "m3u".
bool hasSuffix(const QString& path, const QStringList& suffixes) {
    const QString suffix = QFileInfo(path).suffix();
    return suffixes.contains(suffix, Qt::CaseInsensitive);
}

// completeBaseName drops only the last suffix: "a.b.lrc" gives "a.b".
QString baseTitle(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

// The title a song shows when its playlist gives none: the LRC's [ti:], else the base name.
QString titleFromFile(const QString& path, int chosenIndex) {
    // Only LRC files are read for a tag. Any read or decode failure, or an empty tag, falls back
    // to the base name.
    if (isLrcFileName(path)) {
        auto bytes = readRegularFile(path, kMaxScriptFileBytes);
        if (auto* data = std::get_if<QByteArray>(&bytes)) {
            auto decoded = decodeWithChoice(*data, chosenIndex);
            if (auto* chosen = std::get_if<ChosenDecoding>(&decoded)) {
                const QString tag = lrcTitleTag(chosen->text);
                if (!tag.isEmpty())
                    return tag;
            }
        }
    }
    return baseTitle(path);
}

} // namespace

bool isSetlistFileName(const QString& path) {
    return hasSuffix(path, {QStringLiteral("m3u8"), QStringLiteral("m3u")});
}

bool isAudioFileName(const QString& path) {
    return hasSuffix(path, {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                            QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("opus"),
                            QStringLiteral("wav"), QStringLiteral("wma")});
}

// The checks run in order: setlist file refused, non-audio file used as is if it exists, audio
// file mapped to a lyrics file beside it.
std::variant<QString, LocationProblem> lyricsFileOf(const QString& entryPath) {
    // Opening it would replace the setlist being played.
    if (isSetlistFileName(entryPath))
        return LocationProblem{QStringLiteral("セットリストの中のセットリストは開けません。")};
    if (!isAudioFileName(entryPath)) {
        if (!QFileInfo::exists(entryPath))
            return LocationProblem{QStringLiteral("ファイルが見つかりません。")};
        return entryPath;
    }
    const QFileInfo audio(entryPath);
    const QString stem = audio.dir().filePath(audio.completeBaseName());
    // The first candidate that is a regular file wins, .lrc before .txt: "/show/song.mp3" gives
    // "/show/song.lrc" when that file exists.
    for (const char* suffix : {".lrc", ".LRC", ".txt", ".TXT"}) {
        const QString candidate = stem + QLatin1String(suffix);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // The message names the audio file's base name so the user knows which lyrics file to add.
    return LocationProblem{QStringLiteral("歌詞ファイル（同じ名前の %1.lrc または .txt）が"
                                          "見つかりません。")
                               .arg(audio.completeBaseName())};
}

QString lrcTitleTag(const QString& lrcText) {
    // The regex is built once. Because of MultilineOption, ^ matches at every line start, so the
    // first [ti:] line anywhere counts. The capture stops at "]" or a newline: "[ti: Encore ]"
    // gives "Encore".
    static const QRegularExpression tag(QStringLiteral("^\\s*\\[ti:([^\\]\\n]*)\\]"),
                                        QRegularExpression::MultilineOption |
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = tag.match(lrcText);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

std::variant<QString, ReadError> decodeSetlistBytes(const QByteArray& bytes, const QString& path,
                                                    int chosenIndex) {
    // ".m3u8" is always read as UTF-8, and chosenIndex is not used.
    if (QFileInfo(path).suffix().compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0)
        return decodeLrcBytes(bytes, TextEncoding::Utf8);
    auto decoded = decodeWithChoice(bytes, chosenIndex);
    if (auto* error = std::get_if<ReadError>(&decoded))
        return std::move(*error);
    return std::get<ChosenDecoding>(std::move(decoded)).text;
}

std::variant<Setlist, ReadError> readSetlistEntries(const QString& path, int chosenIndex) {
    // The byte limit goes to readRegularFile, and its ReadError is passed on unchanged.
    auto bytes = readRegularFile(path, kMaxSetlistFileBytes);
    if (auto* error = std::get_if<ReadError>(&bytes))
        return std::move(*error);
    auto text = decodeSetlistBytes(std::get<QByteArray>(bytes), path, chosenIndex);
    if (auto* error = std::get_if<ReadError>(&text))
        return std::move(*error);
    Setlist setlist;
    // The stored path is absolute, so relative entries resolve against the playlist's folder
    // whatever the working folder is.
    setlist.path = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(setlist.path).absolutePath();
    // parseM3u splits only on "\n", so other line endings are normalized first.
    std::vector<M3uEntry> entries = parseM3u(normalizeLineBreaks(std::get<QString>(text)));
    // For example, 620 entries keeps the first 500, and the notice reports the other 120.
    if (entries.size() > static_cast<std::size_t>(kMaxSetlistSongs)) {
        setlist.notice =
            QStringLiteral("セットリストの %1 曲目より後（%2 曲）は読み込んでいません。")
                .arg(kMaxSetlistSongs)
                .arg(entries.size() - kMaxSetlistSongs);
        entries.resize(kMaxSetlistSongs);
    }
    for (const M3uEntry& entry : entries) {
        SetlistSong song;
        song.line = entry.line;
        song.location = entry.location;
        song.listTitle = entry.title;
        auto local = localPathOfEntry(entry.location, folder);
        // An entry that names no local file keeps an empty entryPath, and its raw location serves
        // as the title when the playlist gives none.
        if (auto* problem = std::get_if<LocationProblem>(&local)) {
            song.problem = problem->message;
            song.title = entry.title.isEmpty() ? entry.location : entry.title;
        } else {
            song.entryPath = std::get<QString>(local);
            auto lyrics = lyricsFileOf(song.entryPath);
            if (auto* problem = std::get_if<LocationProblem>(&lyrics))
                song.problem = problem->message;
            else
                song.path = std::get<QString>(lyrics);
            // Without a playlist title, the title is the lyrics file's base name, or the entry's
            // when no lyrics file was found: "song.mp3" with no lyrics gives "song".
            song.title = entry.title.isEmpty()
                             ? baseTitle(song.path.isEmpty() ? song.entryPath : song.path)
                             : entry.title;
        }
        setlist.songs.push_back(std::move(song));
    }
    return setlist;
}

// Second pass: each song with a local file is checked again by readSetlistSong. Its return value
// is ignored, since only the song's updated fields matter here. Songs whose location failed keep
// their first problem.
std::variant<Setlist, ReadError> readSetlistFile(const QString& path, int chosenIndex) {
    auto read = readSetlistEntries(path, chosenIndex);
    if (auto* setlist = std::get_if<Setlist>(&read))
        for (SetlistSong& song : setlist->songs)
            if (!song.entryPath.isEmpty())
                readSetlistSong(song, chosenIndex);
    return read;
}

// Resolves the lyrics file again because files may have been added or removed since the list was
// read. On every outcome path, problem and title are rewritten.
std::variant<MemoFileText, ReadError> readSetlistSong(SetlistSong& song, int chosenIndex) {
    // A song with no local file returns its stored problem as the error.
    if (song.entryPath.isEmpty())
        return ReadError{song.problem};
    auto lyrics = lyricsFileOf(song.entryPath);
    if (auto* problem = std::get_if<LocationProblem>(&lyrics)) {
        song.path.clear();
        song.problem = problem->message;
        song.title = song.listTitle.isEmpty() ? baseTitle(song.entryPath) : song.listTitle;
        return ReadError{song.problem};
    }
    song.path = std::get<QString>(lyrics);
    auto read = readFileForMemo(song.path, chosenIndex);
    if (auto* error = std::get_if<ReadError>(&read)) {
        // Line breaks become spaces so the problem fits the one-line list cell and status text.
        song.problem = QString(error->message).replace(u'\n', u' ');
        song.title = song.listTitle.isEmpty() ? baseTitle(song.path) : song.listTitle;
        return std::move(*error);
    }
    song.problem.clear();
    // Only a successful read can take the title from the LRC's [ti:] tag; failures use the base
    // name.
    song.title = song.listTitle.isEmpty() ? titleFromFile(song.path, chosenIndex) : song.listTitle;
    return read;
}

std::optional<QString> writeSetlistFile(const QString& path, const std::vector<M3uSong>& songs) {
    // Uses the folder of the absolute target, so song paths are written relative to where the
    // playlist will sit.
    const QString folder = QFileInfo(QFileInfo(path).absoluteFilePath()).absolutePath();
    return writeFileSafely(path, formatM3u(songs, folder).toUtf8());
}

} // namespace lumicue
