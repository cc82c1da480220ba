#pragma once
// Keys held for us by the desktop's own shortcut service (Wayland, where no program grabs):
// what the service made of each key, the desktop portal's key text, and the page's words.

#include <QKeySequence>
#include <QString>

namespace lumicue {

struct DesktopShortcutAnswer {
    enum class Outcome {
        Pending,     // asked, no answer yet
        Held,        // the service holds the key asked for
        Changed,     // the service holds another key for the command
        Refused,     // the service holds no key for it (taken, or the performer said no)
        Unavailable, // the service is not there after all
    };
    Outcome outcome = Outcome::Pending;
    QString given; // the service's words for the key it holds (Changed)
};

// The key as the desktop portal's preferred_trigger wants it: CTRL+ALT+1, LOGO+F8, SHIFT+Next
// (modifier names, then the XKB key name).
QString portalTrigger(const QKeySequence& key);

// What the field's status says. service: the service's name in the page's words.
QString desktopShortcutStatusText(const QString& service, const DesktopShortcutAnswer& answer,
                                  const QString& command, const QKeySequence& key);

} // namespace lumicue
