#pragma once
// The ways in from outside the window, as the main window keeps them: the global keys, the
// remote control's switch and token (page 「その他」), and the presses they give, which go to
// the show's commands like a click.

#include "control/desktop_shortcut_text.h"
#include "control/gui_key_field.h"
#include "control/hotkey_settings.h"
#include "control/remote_settings.h"
#include "platform/platform.h"
#include "show/show_commands.h"

#include <QObject>
#include <map>
#include <memory>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFormMain;

namespace lumicue {

class DesktopShortcuts;
class GlobalHotkeys;
class IniFile;

class HandsFree : public QObject {
    Q_OBJECT
public:
    // page: the layout of 「その他」, which gains the fields when they are first asked for or
    // buildPage() runs (the page is not in sight at start). settingsPath: where the token is
    // kept at once when it is made (the settings file, written owner-only).
    HandsFree(TFormMain& form, QBoxLayout& page, QString settingsPath);
    ~HandsFree() override;

    void load(const IniFile& ini);
    void save(IniFile& ini) const;

    // lumicue --action=NAME and the remote control: a command by its name.
    CommandAnswer pressByName(const QString& name);

    bool remoteOn() const { return remote_.enabled && !remote_.token.isEmpty(); }
    const RemoteSettings& remote() const { return remote_; }
    const HotkeySettings& hotkeys() const { return hotkeys_; }

    // Makes the page's fields, once; they show the settings as they are by then.
    void buildPage();
    // The page's fields, made first if need be.
    KeyField* keyEdit(const QString& command);
    QLabel* keyStatus(const QString& command);

    // Where the platform cannot grab (Wayland), the desktop's own shortcut service holds the
    // keys: the one on the session bus unless one is given here (null: none).
    void useDesktopShortcuts(std::unique_ptr<DesktopShortcuts> service);
    QSpinBox* repeatGuardBox() { return buildPage(), guardBox_; }
    QCheckBox* remoteBox() { return buildPage(), remoteBox_; }
    QLineEdit* tokenEdit() { return buildPage(), tokenEdit_; }
    QPushButton* copyTokenButton() { return buildPage(), copyToken_; }
    QPushButton* newTokenButton() { return buildPage(), newToken_; }

private:
    void showSettings();
    void grabKeys();
    void listenToDesktop();
    void showKeyStatus(const QString& command);
    void keyEdited(const QString& command);
    void hotkeyPressed(const QString& command);
    void remoteClicked(bool on);
    void makeNewToken();
    void showRemote();
    void keepRemoteNow();

    TFormMain& form_;
    QString settingsPath_;
    HotkeySettings hotkeys_;
    RemoteSettings remote_;
    GlobalHotkeys* grabber_ = nullptr; // a child
    std::map<QString, platform::HotkeyGrab> grabs_;
    std::unique_ptr<DesktopShortcuts> desktop_;
    bool desktopLooked_ = false;
    std::map<QString, DesktopShortcutAnswer> desktopAnswers_;
    QBoxLayout* page_ = nullptr; // until the fields are made
    std::map<QString, KeyField*> edits_;
    std::map<QString, QLabel*> statuses_;
    QSpinBox* guardBox_ = nullptr;
    QCheckBox* remoteBox_ = nullptr;
    QLineEdit* tokenEdit_ = nullptr;
    QPushButton* copyToken_ = nullptr;
    QPushButton* newToken_ = nullptr;
    QLabel* remoteNote_ = nullptr;
};

} // namespace lumicue
