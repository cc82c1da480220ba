#pragma once
// The commands' keys for the whole desktop, grabbed through the platform. A press arrives on
// the platform's thread and is passed to this object's thread as pressed(command).

#include "control/hotkey_settings.h"
#include "platform/platform.h"

#include <QObject>
#include <map>
#include <memory>

namespace lumicue {

// The platform's chord for a key of a QKeySequenceEdit.
platform::HotkeyChord chordFromKey(const QKeySequence& key);

// What the settings page says beside a key field (empty for a key that is ours now or for
// none set). waylandHelp: on Wayland, where no program can grab, the command line to bind in
// the desktop's own shortcut settings.
QString hotkeyStatusText(platform::HotkeyGrab grab, const QString& command,
                         const QKeySequence& key);

class GlobalHotkeys : public QObject {
    Q_OBJECT
public:
    explicit GlobalHotkeys(platform::Platform& platform, QObject* parent = nullptr);
    ~GlobalHotkeys() override;

    // Grabs the keys set (and lets go of those grabbed before); the answer for each command
    // that has a key.
    std::map<QString, platform::HotkeyGrab> apply(const HotkeySettings& settings);
    void releaseAll();

signals:
    void pressed(const QString& command);

private:
    struct Relay;
    void listen();

    platform::Platform& platform_;
    bool listening_ = false;
    std::shared_ptr<Relay> relay_;
    std::map<int, QString> grabbed_; // id → command
};

} // namespace lumicue
