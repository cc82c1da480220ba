#include "settings/side_files.h"

#include <QFileInfo>

namespace lumicue {

QString sideFileDirectory(const QString& programPath) {
    return QFileInfo(programPath).absolutePath();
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
