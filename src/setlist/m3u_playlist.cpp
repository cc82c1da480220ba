#include "setlist/m3u_playlist.h"

#include <QDir>
#include <QStringList>
#include <QUrl>

namespace lumicue {
namespace {

// The title of "#EXTINF:<seconds> [attributes],<title>": after the first comma outside quotes
// (attribute values such as tvg-name="a,b" may hold commas).
QString extinfTitle(const QString& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            return line.mid(i + 1).trimmed();
    }
    return {};
}

bool startsWithScheme(const QString& location) {
    const qsizetype colon = location.indexOf(u':');
    // One letter before the colon is a Windows drive, not a scheme.
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = location.at(i);
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.') || c.unicode() > 127)
            return false;
    }
    return location.at(0).isLetter();
}

} // namespace

std::vector<M3uEntry> parseM3u(const QString& text) {
    std::vector<M3uEntry> entries;
    const QStringList lines = text.split(u'\n');
    QString pendingTitle;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i).trimmed();
        // A byte-order mark that decoding left in place.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            if (line.startsWith(QLatin1String("#EXTINF:"), Qt::CaseInsensitive))
                pendingTitle = extinfTitle(line);
            continue;
        }
        entries.push_back({static_cast<int>(i + 1), line, pendingTitle});
        pendingTitle.clear();
    }
    return entries;
}

std::variant<QString, LocationProblem> localPathOfEntry(const QString& location,
                                                        const QString& playlistFolder) {
    QString path;
    if (location.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QUrl url(location);
        if (!url.isValid() || !url.isLocalFile() || url.path().isEmpty())
            return LocationProblem{QStringLiteral("ファイルの URL として読めません。")};
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost(QString());
#ifndef Q_OS_WIN
        // A share on another computer is reached through a mounted folder, not its URL.
        if (!url.host().isEmpty())
            return LocationProblem{
                QStringLiteral("このパソコンのファイルではありません（%1）。").arg(location)};
#endif
        path = url.toLocalFile();
        // file:///C:/… names a drive on Windows; elsewhere the slash before it is kept.
#ifdef Q_OS_WIN
        if (path.size() > 2 && path.at(0) == u'/' && path.at(2) == u':')
            path.remove(0, 1);
#endif
    } else if (startsWithScheme(location)) {
        return LocationProblem{
            QStringLiteral("このパソコンのファイルではありません（%1）。").arg(location)};
    } else {
        path = location;
        path.replace(u'\\', u'/');
    }
    if (path.contains(QChar(0)))
        return LocationProblem{QStringLiteral("ファイル名として読めません。")};
#ifdef Q_OS_WIN
    // "\Music\a.lrc": from the root of the playlist's own drive.
    if (path.startsWith(u'/') && !path.startsWith(QLatin1String("//")) &&
        playlistFolder.size() >= 2 && playlistFolder.at(1) == u':')
        path.prepend(playlistFolder.left(2));
#endif
    if (QDir::isRelativePath(path))
        path = QDir(playlistFolder).filePath(path);
    return QDir::cleanPath(QDir(playlistFolder).absoluteFilePath(path));
}

QString formatM3u(const std::vector<M3uSong>& songs, const QString& playlistFolder) {
    const QDir folder(playlistFolder);
    QString out = QStringLiteral("#EXTM3U\n");
    for (const M3uSong& song : songs) {
        QString title = song.title;
        title.replace(u'\n', u' ').replace(u'\r', u' ');
        if (!title.trimmed().isEmpty())
            out += QStringLiteral("#EXTINF:-1,%1\n").arg(title.trimmed());
        QString relative = folder.relativeFilePath(song.path);
        // A line starting with "#" would be read back as a comment.
        if (relative.startsWith(u'#'))
            relative.prepend(QLatin1String("./"));
        out += relative + u'\n';
    }
    return out;
}

} // namespace lumicue
