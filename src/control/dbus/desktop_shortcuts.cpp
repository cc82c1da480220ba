#include "control/dbus/desktop_shortcuts.h"

#include <QDBusConnectionInterface>
#include <chrono>

namespace lumicue {

ShortcutClock steadyShortcutClock(ShortcutClock clock) {
    if (clock)
        return clock;
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

std::unique_ptr<DesktopShortcuts> findDesktopShortcuts(const QDBusConnection& bus) {
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return nullptr;
    // KDE's own service where it runs (the portal's KDE side only hands on to it). It is never
    // started for us: elsewhere it would grab keys on an X server the desktop does not read.
    if (daemon->isServiceRegistered(QStringLiteral("org.kde.kglobalaccel")))
        return makeKdeShortcuts(bus);
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    if (daemon->isServiceRegistered(portal) ||
        daemon->activatableServiceNames().value().contains(portal))
        return makePortalShortcuts(bus);
    return nullptr;
}

} // namespace lumicue
