#include "app/app_dialogs.h"
#include "app/backend_startup.h"
#include "app/first_paint_probe.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "platform/platform.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    try {
        lumicue::StartedPlatform started = lumicue::startPlatform(app.arguments());
        auto& platform = started.platform;
        lumicue::AppDialogs dialogs;
        CreateForms(*platform, dialogs);
        lumicue::showBackend(*FormMain, *platform, started.notice);
        if (started.asked && !started.notice.isEmpty())
            QMessageBox::information(FormMain, QStringLiteral("Lumicue"), started.notice);
        lumicue::exitAfterFirstPaintIfAsked(*FormMain);
        FormMain->show();
        app.exec();
        DestroyForms();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Lumicue"), QString::fromUtf8(e.what()));
    }
    return 0;
}
