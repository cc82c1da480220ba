#include "commands.h"
#include "cues/cue_row.h"
#include "cues/lrc_check.h"
#include "cues/script_check.h"
#include "options.h"
#include "setlist/setlist_file.h"

namespace {

// What one file gives: its findings as report lines and whether reading changed it.
struct FileCheck {
    bool read = false;
    bool changed = false;
    QString report;
    bool clean() const { return read && !changed && report.isEmpty(); }
};

FileCheck checkFile(const QString& path, const ScriptOptions& options) {
    FileCheck out;
    const auto text = readScriptForTool(path, options, &out.changed);
    if (!text)
        return out;
    out.read = true;
    const int limit = lumicue::lineLimitFromText(options.limitText);
    const auto warnings = text->lrc ? lumicue::checkLrcScript(*text->lrc, limit)
                                    : lumicue::checkScript(text->text, limit);
    for (const auto& w : warnings)
        out.report += QStringLiteral("%1:%2: %3\n").arg(path).arg(w.line).arg(w.message);
    return out;
}

int encodingIndex(const std::optional<lumicue::TextEncoding>& encoding) {
    if (!encoding)
        return 1; // UTF8: a playlist with neither a byte-order mark nor UTF-8 needs --encoding
    switch (*encoding) {
    case lumicue::TextEncoding::Utf16LE:
        return 0;
    case lumicue::TextEncoding::ShiftJis:
        return 2;
    default:
        return 1;
    }
}

// Every song of the playlist as its own file; a song that cannot be opened is a finding on
// the playlist's line.
int checkSetlist(const QString& path, const ScriptOptions& options) {
    auto read = lumicue::readSetlistEntries(path, encodingIndex(options.encoding));
    if (auto* error = std::get_if<lumicue::ReadError>(&read)) {
        writeError(path + QStringLiteral(": ") + error->message);
        return 2;
    }
    const auto& setlist = std::get<lumicue::Setlist>(read);
    bool clean = setlist.notice.isEmpty();
    if (!setlist.notice.isEmpty())
        writeError(path + QStringLiteral(": ") + setlist.notice);
    for (const lumicue::SetlistSong& song : setlist.songs) {
        QString report;
        if (!song.playable()) {
            report = QStringLiteral("%1:%2: %3: %4\n")
                         .arg(path)
                         .arg(song.line)
                         .arg(song.location, song.problem);
            clean = false;
        } else {
            const FileCheck file = checkFile(song.path, options);
            if (!file.read)
                report = QStringLiteral("%1:%2: %3: 読めません\n")
                             .arg(path)
                             .arg(song.line)
                             .arg(song.location);
            else
                report = file.report;
            clean = clean && file.clean();
        }
        if (!writeStdout(report))
            return 2;
    }
    return clean ? 0 : 1;
}

} // namespace

// One line per finding, "FILE:LINE: message".
const CommandSpec kCheckCommand{
    QStringLiteral("check"),
    QStringLiteral("FILE"),
    QT_TRANSLATE_NOOP(
        "LumicueScript",
        "Warns, one line each, about what would go wrong on stage: texts over the line\n"
        "limit, times \"開始\" would reject, times going backwards, unset times, tags\n"
        "left in the text, brackets that look like broken tags, LRC tags at the top\n"
        "of a script not named .lrc. A .lrc file is checked as LRC, on its own lines:\n"
        "also offsets that are no number and lines left out. A setlist (.m3u8, .m3u)\n"
        "has every song checked, each finding on its song's file; a song that cannot\n"
        "be opened is a finding on the setlist's line."),
    // Output that cannot be written is a failure to check, not a finding.
    QT_TRANSLATE_NOOP("LumicueScript",
                      "Exit status: 0 clean; 1 warnings (for a setlist also a song that cannot be\n"
                      "opened); 2 the file could not be read or decoded, standard output could not\n"
                      "be written, or bad usage.\n"),
};

int runCheck(const ScriptOptions& options) {
    const QString& path = options.files.front();
    if (lumicue::isSetlistFileName(path))
        return checkSetlist(path, options);
    const FileCheck file = checkFile(path, options);
    if (!file.read)
        return 2;
    if (!writeStdout(file.report))
        return 2;
    return file.clean() ? 0 : 1;
}
