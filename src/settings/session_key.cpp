/*
 * Supplies the names and folders behind one program per user and desktop: the display name from
 * the environment, a key for file names made from user and display, the state folder, and the
 * private folder for the lock and socket. instanceFolder tries its candidate folders in order,
 * making each private with makePrivateFolder, and takes the first one short enough for a socket
 * name.
 */
#include "settings/session_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumicue {

QString currentDisplayName() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("SESSIONNAME");
#else
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    return wayland.isEmpty() ? qEnvironmentVariable("DISPLAY") : wayland;
#endif
}

QString sessionKey(const QString& userName, const QString& displayName) {
    QString key = userName + u'-' + displayName;
    // Example: user "a b" and display "wayland-0" give "a_b-wayland-0".
    for (QChar& c : key)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.'))
            c = u'_';
    return key;
}

QString stateFolder() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    const auto location = QStandardPaths::GenericStateLocation;
#else
    const auto location = QStandardPaths::GenericDataLocation;
#endif
    return QStandardPaths::writableLocation(location) + QStringLiteral("/lumicue");
}

bool makePrivateFolder(const QString& path) {
    if (path.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return QDir().mkpath(path);
#else
    // The parents are made with default modes; only the last folder is made 0700. mkdir's result
    // is ignored because lstat checks whatever is there next.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    ::mkdir(native.constData(), 0700);
    struct stat status {};
    // lstat refuses a symbolic link at path rather than following it.
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid())
        return false;
    // Any group or other bit is cleared; a folder already closed to others is left as it is.
    if ((status.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
#endif
}

QString instanceFolder() {
#ifdef Q_OS_WIN
    const QString state = stateFolder();
    return makePrivateFolder(state) ? state : QString();
#else
    const auto shortEnough = [](const QString& folder) {
        return QFile::encodeName(folder).size() < kSocketFolderMaxBytes;
    };
    QStringList candidates;
    // The runtime folder counts only when it is the user's own and closed to others.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat status {};
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) &&
        ::stat(QFile::encodeName(runtime).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid() && (status.st_mode & 077) == 0)
        candidates << runtime + QStringLiteral("/lumicue");
    candidates << stateFolder();
    candidates << QStringLiteral("/tmp/lumicue-%1").arg(::geteuid());
    QString usable;
    for (const QString& folder : candidates) {
        // Once a long folder is held, later long ones are not even created, but a short one can
        // still win.
        if (!shortEnough(folder) && !usable.isEmpty())
            continue;
        if (!makePrivateFolder(folder))
            continue;
        if (shortEnough(folder))
            return folder;
        // Lock only, no socket: kept in case no shorter folder can be had.
        if (usable.isEmpty())
            usable = folder;
    }
    return usable;
#endif
}

} // namespace lumicue
