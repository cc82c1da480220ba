#include "settings/session_key.h"

#include <QStandardPaths>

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

} // namespace lumicue
