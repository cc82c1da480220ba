#include "settings/side_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumicue {

QString chooseSideFileDirectory(const QString& programFolder, bool programFolderReadOnly,
                                const QString& xdgConfigHome, const QString& home) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // An installed program's folder is not its users' to write: their files live in the
    // XDG configuration folder (a relative XDG_CONFIG_HOME is ignored, as the XDG rules say).
    if (programFolderReadOnly) {
        const QString base = !xdgConfigHome.isEmpty() && QDir::isAbsolutePath(xdgConfigHome)
                                 ? xdgConfigHome
                                 : home + QStringLiteral("/.config");
        return QDir::cleanPath(base + QStringLiteral("/lumicue"));
    }
#else
    Q_UNUSED(programFolderReadOnly);
    Q_UNUSED(xdgConfigHome);
    Q_UNUSED(home);
#endif
    return programFolder;
}

QString sideFileDirectory(const QString& programPath) {
    const QString folder = QFileInfo(programPath).absolutePath();
    const QFileInfo info(folder);
    const QString chosen =
        chooseSideFileDirectory(folder, info.isDir() && !info.isWritable(),
                                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                QDir::homePath());
    if (chosen != folder)
        QDir().mkpath(chosen); // so the settings can be written at the first close
    return chosen;
}

QString programStem(const QString& programPath) {
    const QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString sideFilePath(const QString& programPath, const QString& suffix) {
    return sideFileDirectory(programPath) + QLatin1Char('/') + programStem(programPath) + suffix;
}

QString settingsFilePath(const QString& programPath, const QString& userName,
                         const QString& extension, bool ownName,
                         const std::function<bool(const QString&)>& fileExists) {
    if (!userName.isEmpty()) {
        const QString own = sideFilePath(programPath, QLatin1Char('_') + userName + extension);
        if (ownName || fileExists(own))
            return own;
    }
    return sideFilePath(programPath, extension);
}

QString captionWithUser(const QString& title, const QString& userName) {
    if (userName.isEmpty())
        return title;
    return title + QLatin1Char('(') + userName + QLatin1Char(')');
}

} // namespace lumicue
