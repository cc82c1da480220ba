// "オーバーレイ": the overlay page's local server, switched by the checkbox, by the settings
// file's [Overlay] section and by --overlay-port. The server reads the show state the display
// panel reads; nothing here keeps lines of its own.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "control/action_handover.h"
#include "control/gui_hands_free.h"
#include "settings/ini_file.h"
#include "settings/side_files.h"
#include "ui_form_main.h"

#ifdef LUMICUE_HAVE_OVERLAY
#include "overlay/overlay_server.h"
#endif

#include <QDir>
#include <QSignalBlocker>

void TFormMain::setUpOverlay() {
#ifdef LUMICUE_HAVE_OVERLAY
    ui->CheckBoxOverlay->setToolTip(
        QStringLiteral("配信ソフトのブラウザーソースに歌詞を出すページを "
                       "http://127.0.0.1:%1/ で開きます。")
            .arg(overlayPort));
#else
    ui->CheckBoxOverlay->setEnabled(false);
    ui->CheckBoxOverlay->setToolTip(
        QStringLiteral("このビルドにはオーバーレイがありません（Qt HTTP Server と Qt "
                       "WebSockets なしでビルドされました）。"));
#endif
}

bool TFormMain::switchOverlay(bool on, int port) {
    const QSignalBlocker blocker(ui->CheckBoxOverlay);
#ifdef LUMICUE_HAVE_OVERLAY
    delete overlay;
    overlay = nullptr;
    const bool remote = hands && hands->remoteOn();
    if (on || remote) {
        const QString folder =
            lumicue::sideFileDirectory(QString::fromStdU16String(plat.programPath()));
        auto* server = new lumicue::OverlayServer(
            showState, QDir(folder).filePath(QStringLiteral("lumicue.css")), this);
        QString error;
        if (server->start(static_cast<std::uint16_t>(port), &error)) {
            overlay = server;
            server->setPagesServed(on);
            if (remote)
                server->setRemote({hands->remote().token.toLatin1(), &lumicue::isActionName,
                                   [this](const QString& name) {
                                       const lumicue::CommandAnswer a = hands->pressByName(name);
                                       return std::pair<bool, QString>{a.done, a.reason};
                                   }});
        } else {
            delete server;
            ui->CheckBoxOverlay->setChecked(false);
            dlg.showError(this, error);
            return false;
        }
    }
    const bool pages = overlay && overlay->pagesServed();
    ui->CheckBoxOverlay->setChecked(pages);
    if (pages)
        ui->CheckBoxOverlay->setToolTip(
            QStringLiteral("オーバーレイ：%1 をブラウザーソースに指定してください。")
                .arg(overlay->pageUrl()));
    return on == pages;
#else
    (void)port;
    ui->CheckBoxOverlay->setChecked(false);
    return !on;
#endif
}

void TFormMain::restartLocalServer() {
    switchOverlay(ui->CheckBoxOverlay->isChecked(),
                  overlayRunPort > 0 ? overlayRunPort : overlayPort);
}

void TFormMain::checkBoxOverlayClick() {
    switchOverlay(ui->CheckBoxOverlay->isChecked(),
                  overlayRunPort > 0 ? overlayRunPort : overlayPort);
    // A port that would not open leaves the box, and the setting, off.
    overlayEnabled = ui->CheckBoxOverlay->isChecked();
}

void TFormMain::startOverlayOnPort(int port) {
    overlayRunPort = port;
    switchOverlay(true, port);
}

void TFormMain::loadOverlaySettings(const lumicue::IniFile& ini) {
    overlayPort = lumicue::overlayPortFromText(
                      ini.readString(QStringLiteral("Overlay"), QStringLiteral("Port"), QString()))
                      .value_or(lumicue::kDefaultOverlayPort);
    overlayEnabled = ini.readBool(QStringLiteral("Overlay"), QStringLiteral("Enabled"), false);
    setUpOverlay();
    if (overlayEnabled)
        switchOverlay(true, overlayPort);
}

void TFormMain::saveOverlaySettings(lumicue::IniFile& ini) const {
    // Written once the overlay was used or set up by hand, so the settings file of a
    // performer who never touched it stays as it was.
    const QString section = QStringLiteral("Overlay");
    const bool present = !ini.readString(section, QStringLiteral("Enabled"), QString()).isEmpty() ||
                         !ini.readString(section, QStringLiteral("Port"), QString()).isEmpty();
    if (!present && !overlayEnabled && overlayPort == lumicue::kDefaultOverlayPort)
        return;
    // The checkbox as the performer left it; a port from the command line is for its run.
    ini.writeBool(section, QStringLiteral("Enabled"), overlayEnabled);
    ini.writeInteger(section, QStringLiteral("Port"), overlayPort);
}
