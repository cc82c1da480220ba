#pragma once
// The desktop's own global shortcut service over D-Bus, for Wayland, where no program may grab
// a key: KDE's kglobalaccel, or the desktop portal's GlobalShortcuts. Every call is
// asynchronous: a slow or stuck service never holds up the window.

#include "control/desktop_shortcut_text.h"

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumicue {

struct ShortcutWish {
    QString command; // the shortcut's id: the command's name
    QString label;   // what the desktop's settings show for it
    QKeySequence key;
};

class DesktopShortcuts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The service in the page's words.
    virtual QString serviceName() const = 0;
    // Asks for exactly these keys; those asked for before and not now are let go. Each wish
    // gets answered() once the service has said what it holds.
    virtual void bind(const std::vector<ShortcutWish>& wishes) = 0;

signals:
    void answered(const QString& command, const lumicue::DesktopShortcutAnswer& answer);
    void pressed(const QString& command);
};

// A monotonic clock in milliseconds, for telling a held key's repeats (steady by default).
using ShortcutClock = std::function<std::int64_t()>;

// KDE's service when it runs on the bus, else the portal's when the bus has it; null for none.
std::unique_ptr<DesktopShortcuts> findDesktopShortcuts(const QDBusConnection& bus);
std::unique_ptr<DesktopShortcuts> makeKdeShortcuts(const QDBusConnection& bus,
                                                   ShortcutClock clock = {});
std::unique_ptr<DesktopShortcuts> makePortalShortcuts(const QDBusConnection& bus,
                                                      ShortcutClock clock = {});
// The steady clock, where none is given.
ShortcutClock steadyShortcutClock(ShortcutClock clock);

} // namespace lumicue
