/*
 * Runs the hands-free settings page: desktop-wide hotkeys for the commands, the repeat guard, and
 * remote HTTP control with its token. The settings live in hotkeys_ and remote_. load reads them,
 * applies the repeat guard, grabs the keys and restarts the local server when remote is on; save
 * writes them back. The page is built lazily: page_ holds the layout until buildPage uses it, and
 * showSettings and showRemote do nothing while it is set, so settings can be loaded before any
 * widget exists. grabKeys is the one path for grabbing. It applies the keys through GlobalHotkeys
 * and, when D-Bus shortcuts are built in, hands keys the platform cannot grab to the desktop
 * shortcut service. Presses from either source reach hotkeyPressed and then pressByName.
 */
#include "control/gui_hands_free.h"

#include "app/form_main.h"
#include "control/action_handover.h"
#include "control/global_hotkeys.h"
#include "control/remote_token.h"
#include "settings/ini_file.h"
#include "settings/owner_only_file.h"

#ifdef LUMICUE_HAVE_OVERLAY
#include "overlay/overlay_server.h"
#endif
#ifdef LUMICUE_HAVE_DESKTOP_SHORTCUTS
#include "control/dbus/desktop_shortcuts.h"
#else
namespace lumicue {
// Without D-Bus there is no desktop service to ask.
class DesktopShortcuts {};
} // namespace lumicue
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace lumicue {

namespace {

// The page's names for the commands a key can be set for.
QString labelOf(const QString& command) {
    // A command without an entry is shown under its own name.
    static const std::map<QString, QString> labels = {
        {QStringLiteral("one-touch"), QStringLiteral("ワンタッチ")},
        {QStringLiteral("copy"), QStringLiteral("コピー")},
        {QStringLiteral("clock"), QStringLiteral("時計（開始・停止）")},
        {QStringLiteral("start"), QStringLiteral("開始")},
        {QStringLiteral("slower"), QStringLiteral("遅らせる")},
        {QStringLiteral("faster"), QStringLiteral("早める")},
        {QStringLiteral("tempo-down"), QStringLiteral("テンポダウン")},
        {QStringLiteral("tempo-up"), QStringLiteral("テンポアップ")},
        {QStringLiteral("output"), QStringLiteral("出力の入・切")},
        {QStringLiteral("acknowledge"), QStringLiteral("未送信の確認")},
        {QStringLiteral("next-song"), QStringLiteral("次の曲")},
        {QStringLiteral("previous-song"), QStringLiteral("前の曲")},
    };
    const auto it = labels.find(command);
    return it == labels.end() ? command : it->second;
}

} // namespace

HandsFree::HandsFree(TFormMain& form, QBoxLayout& page, QString settingsPath)
    : QObject(&form), form_(form), settingsPath_(std::move(settingsPath)),
      hotkeys_(readHotkeySettings(IniFile())), grabber_(new GlobalHotkeys(form.platform(), this)),
      page_(&page) {
    connect(grabber_, &GlobalHotkeys::pressed, this, &HandsFree::hotkeyPressed);
    // Presses dropped by the repeat guard are reported in the status bar with the running total.
    connect(&form_.commands(), &ShowCommands::pressIgnored, this, [this](Command, int total) {
        form_.showStatus(QStringLiteral("二度押しを無視しました（%1 回）").arg(total));
    });
}

HandsFree::~HandsFree() = default;

void HandsFree::buildPage() {
    if (!page_)
        return;
    QBoxLayout& page = *page_;
    // Clearing page_ first makes any later call return at once and switches the show* methods on.
    page_ = nullptr;
    auto* keys = new QGroupBox(QStringLiteral("ホットキー（ほかのウィンドウが前面でも効くキー）"));
    auto* grid = new QGridLayout(keys);
    int row = 0;
    // One grid row per command, in the order hotkeyCommands gives; the field's object name comes
    // from its ini key.
    for (const HotkeyCommand& c : hotkeyCommands()) {
        const QString command = QString::fromLatin1(c.command);
        auto* edit = new KeyField(keys);
        edit->setObjectName(QStringLiteral("Hotkey") + QString::fromLatin1(c.iniKey));
        edit->setAccessibleName(labelOf(command));
        edit->setClearButtonEnabled(true);
        // Every child button of the field gets the tooltip, including the clear button enabled
        // just above.
        for (QAbstractButton* clear : edit->findChildren<QAbstractButton*>())
            clear->setToolTip(QStringLiteral("このキーを外します。"));
        edit->setToolTip(QStringLiteral("lumicue --action=%1 と同じ操作です。").arg(command));
        auto* status = new QLabel(keys);
        status->setWordWrap(true);
        status->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(new QLabel(labelOf(command), keys), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(status, row, 2);
        grid->setColumnStretch(2, 1);
        edits_[command] = edit;
        statuses_[command] = status;
        // Finishing an edit commits the key through keyEdited, which regrabs only if the key
        // changed.
        connect(edit, &KeyField::editingFinished, this, [this, command] { keyEdited(command); });
        connect(edit, &KeyField::keySequenceChanged, this, [this, command, edit] {
            // One key with its modifiers: a second key would make a sequence no system grabs.
            if (edit->keySequence().count() > 1) {
                edit->setKeySequence(QKeySequence(edit->keySequence()[0]));
                keyEdited(command);
            }
            // The clear button empties the field without finishing an edit.
            if (edit->keySequence().isEmpty())
                keyEdited(command);
        });
        ++row;
    }
    guardBox_ = new QSpinBox(keys);
    guardBox_->setObjectName(QStringLiteral("SpinRepeatGuard"));
    // 0 switches the guard off; kMaxRepeatGuardMs is the ceiling.
    guardBox_->setRange(0, kMaxRepeatGuardMs);
    guardBox_->setSuffix(QStringLiteral(" ms"));
    guardBox_->setAccessibleName(QStringLiteral("二度押しの無視"));
    guardBox_->setToolTip(QStringLiteral("同じ操作がこの時間内にもう一度来たら、二度押しとして"
                                         "無視します。0 で無視しません。"));
    grid->addWidget(new QLabel(QStringLiteral("二度押しの無視"), keys), row, 0);
    grid->addWidget(guardBox_, row, 1);
    connect(guardBox_, &QSpinBox::valueChanged, this, [this](int ms) {
        hotkeys_.repeatGuardMs = ms;
        // The guard's clock is the platform's monotonic milliseconds; the same setter is used in
        // load.
        form_.commands().setRepeatGuard(ms, [this] { return form_.platform().monotonicMs(); });
    });

    auto* remote =
        new QGroupBox(QStringLiteral("リモート操作（Stream Deck・Companion などから HTTP で）"));
    auto* box = new QGridLayout(remote);
    remoteBox_ = new QCheckBox(QStringLiteral("リモート操作"), remote);
    remoteBox_->setObjectName(QStringLiteral("CheckBoxRemote"));
    tokenEdit_ = new QLineEdit(remote);
    tokenEdit_->setObjectName(QStringLiteral("EditRemoteToken"));
    tokenEdit_->setReadOnly(true);
    tokenEdit_->setAccessibleName(QStringLiteral("トークン"));
    copyToken_ = new QPushButton(QStringLiteral("コピー"), remote);
    copyToken_->setObjectName(QStringLiteral("Btn_CopyToken"));
    copyToken_->setToolTip(QStringLiteral("トークンをクリップボードにコピーします（Stream Deck や "
                                          "Companion の設定に貼り付けます）。"));
    newToken_ = new QPushButton(QStringLiteral("新しいトークン"), remote);
    newToken_->setObjectName(QStringLiteral("Btn_NewToken"));
    newToken_->setToolTip(QStringLiteral("トークンを作り直します。古いトークンはすぐに使えなく"
                                         "なります。"));
    remoteNote_ = new QLabel(remote);
    remoteNote_->setWordWrap(true);
    remoteNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(remoteBox_, 0, 0);
    box->addWidget(new QLabel(QStringLiteral("トークン"), remote), 1, 0);
    box->addWidget(tokenEdit_, 1, 1);
    box->addWidget(copyToken_, 1, 2);
    box->addWidget(newToken_, 1, 3);
    box->addWidget(remoteNote_, 2, 0, 1, 4);
    connect(remoteBox_, &QCheckBox::clicked, this, &HandsFree::remoteClicked);
    connect(copyToken_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(remote_.token); });
    connect(newToken_, &QPushButton::clicked, this, &HandsFree::makeNewToken);
#ifndef LUMICUE_HAVE_OVERLAY
    // Without the overlay there is no server to take requests, so remote control cannot be
    // switched on.
    remoteBox_->setEnabled(false);
    remoteBox_->setToolTip(QStringLiteral("このビルドにはローカルサーバーがないため、リモート"
                                          "操作は使えません。"));
#endif

    // Before the stretch at the page's end.
    const int at = page.count() > 0 ? page.count() - 1 : 0;
    page.insertWidget(at, keys);
    page.insertWidget(at + 1, remote);
    // Fills the new widgets with whatever load has already read.
    showSettings();
}

// The fields as the settings are now (they may have been read before the page was made).
void HandsFree::showSettings() {
    if (page_)
        return;
    // Setting a stored key can fire keySequenceChanged, but keyEdited then finds the key unchanged
    // and does not regrab.
    for (const auto& [command, edit] : edits_)
        edit->setKeySequence(hotkeys_.keyFor(command));
    guardBox_->setValue(hotkeys_.repeatGuardMs);
    for (const auto& [command, label] : statuses_)
        showKeyStatus(command);
    showRemote();
}

void HandsFree::load(const IniFile& ini) {
    hotkeys_ = readHotkeySettings(ini);
    remote_ = readRemoteSettings(ini);
    // The guard takes effect on load, even if the page is never built.
    form_.commands().setRepeatGuard(hotkeys_.repeatGuardMs,
                                    [this] { return form_.platform().monotonicMs(); });
    if (!hotkeys_.problems.isEmpty())
        form_.showStatus(hotkeys_.problems.join(u' '));
    grabKeys();
    // When ensureRemoteToken returns true, the remote settings are written to the file straight
    // away.
    if (remote_.enabled && ensureRemoteToken(remote_))
        keepRemoteNow();
    if (remoteOn())
        form_.restartLocalServer();
    showSettings();
}

void HandsFree::save(IniFile& ini) const {
    writeHotkeySettings(ini, hotkeys_);
    writeRemoteSettings(ini, remote_);
}

CommandAnswer HandsFree::pressByName(const QString& name) {
    const std::optional<Command> c = commandFromName(name);
    // An unknown name and a command that isOutsideCommand rejects both get the same "no such
    // command" answer.
    if (!c || !isOutsideCommand(*c))
        return {false, QStringLiteral("「%1」というコマンドはありません。").arg(name)};
    return form_.commands().press(*c);
}

KeyField* HandsFree::keyEdit(const QString& command) {
    // The getters build the page on first use, so the fields exist whenever someone asks for them.
    buildPage();
    const auto it = edits_.find(command);
    return it == edits_.end() ? nullptr : it->second;
}

QLabel* HandsFree::keyStatus(const QString& command) {
    buildPage();
    const auto it = statuses_.find(command);
    return it == statuses_.end() ? nullptr : it->second;
}

void HandsFree::useDesktopShortcuts(std::unique_ptr<DesktopShortcuts> service) {
    desktop_ = std::move(service);
    // Marking the service as looked-for stops grabKeys from searching the bus itself, even when
    // the service passed in is null.
    desktopLooked_ = true;
    listenToDesktop();
    grabKeys();
}

void HandsFree::listenToDesktop() {
#ifdef LUMICUE_HAVE_DESKTOP_SHORTCUTS
    if (!desktop_)
        return;
    connect(desktop_.get(), &DesktopShortcuts::pressed, this, &HandsFree::hotkeyPressed);
    connect(desktop_.get(), &DesktopShortcuts::answered, this,
            [this](const QString& command, const DesktopShortcutAnswer& answer) {
                // Answers for commands not in desktopAnswers_ are dropped; that map is rebuilt on
                // every grabKeys, so answers to an earlier request are ignored.
                if (!desktopAnswers_.contains(command))
                    return;
                desktopAnswers_[command] = answer;
                showKeyStatus(command);
            });
#endif
}

void HandsFree::grabKeys() {
    // apply releases every key and grabs again, so each call here redoes all grabs.
    grabs_ = grabber_->apply(hotkeys_);
#ifdef LUMICUE_HAVE_DESKTOP_SHORTCUTS
    std::vector<ShortcutWish> wishes;
    for (const auto& [command, grab] : grabs_)
        if (grab == platform::HotkeyGrab::NotPossible)
            wishes.push_back({command, labelOf(command), hotkeys_.keyFor(command)});
    // Looked for once a key cannot be grabbed: X11 and Windows never touch the bus.
    if (!wishes.empty() && !desktopLooked_) {
        desktopLooked_ = true;
        desktop_ = findDesktopShortcuts(QDBusConnection::sessionBus());
        listenToDesktop();
    }
    // Answers are cleared before each bind, so statuses never mix the old answers with the new
    // request.
    desktopAnswers_.clear();
    if (desktop_) {
        for (const ShortcutWish& w : wishes)
            desktopAnswers_[w.command] = {};
        // bind gets the whole list, even when it is empty.
        desktop_->bind(wishes);
    }
#endif
    for (const auto& [command, label] : statuses_)
        showKeyStatus(command);
}

void HandsFree::showKeyStatus(const QString& command) {
    const auto field = statuses_.find(command); // none before the page is made
    if (field == statuses_.end())
        return;
    QLabel* label = field->second;
    const auto it = grabs_.find(command);
    // A command with no key set has no entry in grabs_, so its label is cleared.
    if (it == grabs_.end()) {
        label->setText({});
        return;
    }
    const QKeySequence key = hotkeys_.keyFor(command);
#ifdef LUMICUE_HAVE_DESKTOP_SHORTCUTS
    const auto answer = desktopAnswers_.find(command);
    // The desktop sentence is used only for a NotPossible key when there is a service and a
    // pending or received answer; otherwise hotkeyStatusText gives the Wayland guidance.
    if (it->second == platform::HotkeyGrab::NotPossible && desktop_ &&
        answer != desktopAnswers_.end()) {
        label->setText(
            desktopShortcutStatusText(desktop_->serviceName(), answer->second, command, key));
        return;
    }
#endif
    label->setText(hotkeyStatusText(it->second, command, key));
}

void HandsFree::keyEdited(const QString& command) {
    const QKeySequence key =
        hotkeyFromText(keyEdit(command)->keySequence().toString(QKeySequence::PortableText));
    // An unchanged key returns early, so finishing an edit without a change does not release and
    // regrab every key.
    if (key == hotkeys_.keyFor(command))
        return;
    hotkeys_.setKey(command, key);
    grabKeys();
}

void HandsFree::hotkeyPressed(const QString& command) {
    const CommandAnswer answer = pressByName(command);
    // Only failures are reported, as key, label and the reason from the command set.
    if (!answer.done)
        form_.showStatus(QStringLiteral("%1（%2）：%3")
                             .arg(hotkeys_.keyFor(command).toString(QKeySequence::NativeText),
                                  labelOf(command), answer.reason));
}

void HandsFree::remoteClicked(bool on) {
    remote_.enabled = on;
    if (on && ensureRemoteToken(remote_))
        keepRemoteNow();
    // The server runs while the overlay or the remote control is on.
    form_.restartLocalServer();
    if (on && !form_.overlayServer())
        remote_.enabled = false; // the port could not be opened; the performer was told
    showRemote();
}

void HandsFree::makeNewToken() {
    remote_.token = makeRemoteToken();
    // The new token is saved first, and only then does the server restart with it.
    keepRemoteNow();
    // The old token stops working at once.
    if (remoteOn())
        form_.restartLocalServer();
    showRemote();
}

// A new token is written at once, so a crash cannot lose the one a Stream Deck was given.
void HandsFree::keepRemoteNow() {
    // With no settings path, nothing is written.
    if (settingsPath_.isEmpty())
        return;
    IniFile::LoadStatus status = IniFile::LoadStatus::Missing;
    IniFile ini = IniFile::load(settingsPath_, &status);
    // A missing file is treated as an empty ini; an unreadable one is left alone rather than
    // overwritten with remote settings only.
    if (status == IniFile::LoadStatus::Unreadable)
        return;
    writeRemoteSettings(ini, remote_);
    const bool created = prepareOwnerOnlyFile(settingsPath_);
    // The file is removed after a failed save only if this call created it, so an existing
    // settings file is never deleted.
    if (!ini.save(settingsPath_) && created)
        QFile::remove(settingsPath_);
}

void HandsFree::showRemote() {
    if (page_)
        return;
    remoteBox_->setChecked(remote_.enabled);
    tokenEdit_->setText(remote_.token);
    copyToken_->setEnabled(!remote_.token.isEmpty());
    // While the server is not running, the note shows the example URL with the configured port;
    // once it runs, it shows the server's actual port.
    if (!remoteOn() || !form_.overlayServer()) {
        remoteNote_->setText(QStringLiteral("入れると、このパソコンの中から "
                                            "http://127.0.0.1:%1/api/action/one-touch などに "
                                            "トークン付きで POST して操作できます。")
                                 .arg(form_.overlayPort));
        return;
    }
#ifdef LUMICUE_HAVE_OVERLAY
    remoteNote_->setText(
        QStringLiteral("例：curl -X POST -H \"Authorization: Bearer <トークン>\" "
                       "http://127.0.0.1:%1/api/action/one-touch　状態は GET /api/state")
            .arg(form_.overlayServer()->port()));
#endif
}

} // namespace lumicue
