/*
 * Answers --help, --version and --action=NAME first, each without a window, and ends there when
 * one of them was asked. Otherwise it starts the platform and builds a session key from the user
 * and display names. It then takes the single-instance role, handing the command line's files to a
 * running Lumicue when one exists. As the only instance, it creates the windows, starts the
 * overlay if the command line asks, defers the icon and the 「その他」 page until after the first
 * paint, and wires autosave, handovers and --action. It runs the event loop, then destroys the
 * windows; an exception ends in an error box.
 */
#include "app/after_first_paint.h"
#include "app/app_dialogs.h"
#include "app/backend_startup.h"
#include "app/command_line_info.h"
#include "app/first_paint_probe.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "app/program_icon.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "control/action_handover.h"
#include "control/gui_hands_free.h"
#include "overlay/overlay_port_option.h"
#include "platform/platform.h"
#include "settings/session_key.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <cstdio>
#include <exception>

namespace {

// Answers --help and --version before QApplication, which would need a display.
std::optional<int> answerInformationRequest(int argc, char* argv[]) {
    // argv[0] is left out, so informationRequested sees only the options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto text = lumicue::informationRequested(arguments);
    if (!text)
        return std::nullopt;
    const QByteArray bytes = text->toUtf8();
    // Gives status 1 when stdout took fewer bytes than the text holds or the flush failed.
    const bool written = std::fwrite(bytes.constData(), 1, bytes.size(), stdout) ==
                             static_cast<size_t>(bytes.size()) &&
                         std::fflush(stdout) == 0;
    return written ? 0 : 1;
}

void printLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// --action=NAME hands one command to the running Lumicue and ends, without a window or a
// display connection (a desktop shortcut or a Stream Deck runs it).
std::optional<int> handActionOver(int argc, char* argv[]) {
    QStringList arguments;
    // Unlike answerInformationRequest, this starts at argv[0], so actionOption gets the program
    // name too.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const lumicue::ActionOption option = lumicue::actionOption(arguments);
    if (!option.given)
        return std::nullopt;
    // A core application only, so handing an action over needs no display connection.
    QCoreApplication app(argc, argv);
    QString reason;
    lumicue::ActionOutcome outcome = lumicue::ActionOutcome::Unknown;
    if (lumicue::isActionName(option.name)) {
        const QString session =
            lumicue::sessionKey(QString::fromStdU16String(lumicue::platform::currentUserName()),
                                lumicue::currentDisplayName());
        // The folder the running one listens in, as it chose it.
        const QString folder = lumicue::instanceFolder();
        lumicue::SingleInstance instance(session, folder);
        // With no folder of a running instance, this reports NotRunning without trying to send. A
        // name that isActionName rejects leaves the outcome Unknown.
        outcome = folder.isEmpty() ? lumicue::ActionOutcome::NotRunning
                                   : instance.sendAction(option.name, &reason);
    }
    // Only an outcome other than Done prints a message; the exit status comes from actionExitCode
    // either way.
    if (outcome != lumicue::ActionOutcome::Done)
        printLine(stderr, lumicue::actionMessage(outcome, option.name, reason));
    return lumicue::actionExitCode(outcome);
}

} // namespace

int main(int argc, char* argv[]) {
    // The order matters: each early answer returns before QApplication would need a display.
    if (const auto status = answerInformationRequest(argc, argv))
        return *status;
    if (const auto status = handActionOver(argc, argv))
        return *status;
    QApplication app(argc, argv);
    lumicue::installQtTranslations(app, QLocale::system());
    try {
        lumicue::StartedPlatform started = lumicue::startPlatform(app.arguments());
        auto& platform = started.platform;
        // The same key handActionOver builds from the user and display names, so an --action run
        // in this session finds this instance.
        const QString session = lumicue::sessionKey(QString::fromStdU16String(platform->userName()),
                                                    lumicue::currentDisplayName());
        lumicue::SingleInstance instance(session, lumicue::instanceFolder());
        const QStringList files = lumicue::filesFromCommandLine(QApplication::arguments());
        const auto start = lumicue::becomeTheOnlyInstance(instance, files);
        // The files went to the running Lumicue, so this process ends with status 0 and creates no
        // windows.
        if (start.role == lumicue::SingleInstance::Role::HandedOver)
            return 0;
        lumicue::AppDialogs dialogs;
        // platform and dialogs live in this block, and the windows hold references to them.
        // DestroyForms therefore runs before either goes out of scope.
        CreateForms(*platform, dialogs);
        lumicue::showBackend(*FormMain, *platform, started.notice);
        // The platform's notice becomes a box only when the start asked for one; otherwise
        // showBackend alone carries it.
        if (started.asked && !started.notice.isEmpty())
            QMessageBox::information(FormMain, QStringLiteral("Lumicue"), started.notice);
        const auto overlay = lumicue::parseOverlayPortOption(app.arguments());
        // A bad --overlay-port value shows its error and starts no server.
        if (!overlay.error.isEmpty())
            dialogs.showError(FormMain, overlay.error);
        else if (overlay.port)
            FormMain->startOverlayOnPort(*overlay.port);
        // Not needed for the first sight of the window: the icon (every size decoded) and the
        // fields of 「その他」, a page not shown at start.
        lumicue::afterFirstPaint(*FormMain, [&app] {
            if (const QIcon icon = lumicue::programIcon(); !icon.isNull())
                app.setWindowIcon(icon);
            FormMain->handsFree()->buildPage();
        });
        lumicue::exitAfterFirstPaintIfAsked(*FormMain);
        lumicue::startWorkSafety(*FormMain, session, start);
        lumicue::takeHandOvers(instance, *FormMain);
        // lumicue --action=NAME from a desktop shortcut or a Stream Deck.
        instance.setActionHandler([](const QString& name) {
            // The remote name becomes the same press the hands-free page makes, and its answer
            // goes back as done and reason.
            const lumicue::CommandAnswer answer = FormMain->handsFree()->pressByName(name);
            return lumicue::ActionAnswer{answer.done, answer.reason};
        });
        FormMain->show();
        // A file given on the command line opens as if dropped.
        if (!files.isEmpty())
            FormMain->ReceiveDropFiles(files);
        app.exec();
        DestroyForms();
    } catch (const std::exception& e) {
        // The box has no parent, since the windows may not exist; main still returns 0.
        QMessageBox::critical(nullptr, QStringLiteral("Lumicue"), QString::fromUtf8(e.what()));
    }
    return 0;
}
