/*
 * Grabs desktop-wide keys for commands through the platform and passes on their presses. Presses
 * arrive on the platform's thread and are delivered on this object's thread as pressed(command).
 * apply releases every held key, numbers the bindings from 1, grabs each non-empty key and keeps
 * the successful ids in grabbed_. listen installs the platform handler once, at the first
 * non-empty key. The handler reaches this object through a Relay it holds weakly; the destructor
 * clears the relay's mutex-guarded receiver pointer, so a press arriving late goes nowhere.
 * chordFromKey and hotkeyStatusText are free helpers that the settings page also uses.
 */
#include "control/global_hotkeys.h"

#include <QMetaObject>
#include <mutex>

namespace lumicue {

using platform::HotkeyGrab;

// Outlives this object on the platform's thread: a press after the end finds no receiver.
struct GlobalHotkeys::Relay {
    // Guards receiver between the platform thread reading it and the destructor clearing it.
    std::mutex mutex;
    GlobalHotkeys* receiver = nullptr;
};

platform::HotkeyChord chordFromKey(const QKeySequence& key) {
    platform::HotkeyChord chord;
    // An empty sequence yields a default-constructed chord.
    if (key.isEmpty())
        return chord;
    const QKeyCombination c = key[0];
    // The key is Qt's own key code, passed as is without translation.
    chord.key = static_cast<std::uint32_t>(c.key());
    chord.shift = c.keyboardModifiers().testFlag(Qt::ShiftModifier);
    chord.control = c.keyboardModifiers().testFlag(Qt::ControlModifier);
    chord.alt = c.keyboardModifiers().testFlag(Qt::AltModifier);
    chord.meta = c.keyboardModifiers().testFlag(Qt::MetaModifier);
    return chord;
}

QString hotkeyStatusText(HotkeyGrab grab, const QString& command, const QKeySequence& key) {
    switch (grab) {
    case HotkeyGrab::Grabbed:
        // An empty text means the page shows nothing beside the field.
        return {};
    case HotkeyGrab::HeldElsewhere:
        return QStringLiteral("%1 はほかのプログラムが使っているため使えません。別のキーを選んで"
                              "ください。")
            .arg(key.toString(QKeySequence::NativeText));
    case HotkeyGrab::UnknownKey:
        return QStringLiteral("%1 はこのキーボードでは全体のキーにできません。別のキーを選んで"
                              "ください。")
            .arg(key.toString(QKeySequence::NativeText));
    case HotkeyGrab::NotPossible:
        break;
    }
    // sway names keys as xkb does: F8, Ctrl+Mod1+1.
    QString sway = key.toString(QKeySequence::PortableText);
    // Example: portable "Ctrl+Alt+1" becomes "Ctrl+Mod1+1", and "Meta+PgDown" becomes "Mod4+Next".
    sway.replace(QStringLiteral("Alt+"), QStringLiteral("Mod1+"));
    sway.replace(QStringLiteral("Meta+"), QStringLiteral("Mod4+"));
    sway.replace(QStringLiteral("PgDown"), QStringLiteral("Next"));
    sway.replace(QStringLiteral("PgUp"), QStringLiteral("Prior"));
    return QStringLiteral("Wayland ではアプリがキーを取れません。デスクトップのショートカット設定"
                          "（KDE・GNOME のカスタムショートカットなど）に次のコマンドを登録して"
                          "ください：lumicue --action=%1（sway の例：bindsym %2 exec lumicue "
                          "--action=%1）")
        .arg(command, sway);
}

GlobalHotkeys::GlobalHotkeys(platform::Platform& platform, QObject* parent)
    : QObject(parent), platform_(platform), relay_(std::make_shared<Relay>()) {
    // The relay points back at this object until the destructor clears it.
    relay_->receiver = this;
}

void GlobalHotkeys::listen() {
    // Only once a key is set: a performer without hotkeys needs no grab connection.
    if (listening_)
        return;
    listening_ = true;
    // The handler holds only a weak pointer; lock() keeps the relay alive while a press is being
    // handled, even if this object is being destroyed.
    std::weak_ptr<Relay> relay = relay_;
    platform_.setHotkeyHandler([relay](int id) {
        const std::shared_ptr<Relay> r = relay.lock();
        if (!r)
            return;
        // The lock is held while the call is posted, so the destructor cannot clear receiver
        // between the check and the post.
        std::lock_guard lock(r->mutex);
        if (GlobalHotkeys* receiver = r->receiver)
            QMetaObject::invokeMethod(
                receiver,
                [receiver, id] {
                    // The lookup runs on this object's thread, so a press whose id was released by
                    // a later apply finds nothing and is dropped.
                    const auto it = receiver->grabbed_.find(id);
                    if (it != receiver->grabbed_.end())
                        emit receiver->pressed(it->second);
                },
                Qt::QueuedConnection);
    });
}

GlobalHotkeys::~GlobalHotkeys() {
    // The keys are released first, and only then is the relay detached.
    releaseAll();
    std::lock_guard lock(relay_->mutex);
    relay_->receiver = nullptr;
}

void GlobalHotkeys::releaseAll() {
    for (const auto& [id, command] : grabbed_)
        platform_.releaseHotkey(id);
    grabbed_.clear();
}

std::map<QString, HotkeyGrab> GlobalHotkeys::apply(const HotkeySettings& settings) {
    releaseAll();
    std::map<QString, HotkeyGrab> answers;
    // An id is the binding's 1-based position, counting bindings with empty keys too.
    int id = 0;
    for (const HotkeyBinding& b : settings.bindings) {
        ++id;
        if (b.key.isEmpty())
            continue;
        listen();
        const HotkeyGrab grab = platform_.grabHotkey(id, chordFromKey(b.key));
        // If two bindings share a command, the later answer overwrites the earlier one.
        answers[b.command] = grab;
        // Only successful grabs are kept, so releaseAll and the press lookup only ever see keys
        // that are actually held.
        if (grab == HotkeyGrab::Grabbed)
            grabbed_[id] = b.command;
    }
    return answers;
}

} // namespace lumicue
