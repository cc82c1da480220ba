#include "app/app_dialogs.h"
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
        auto platform = lumicue::platform::createNativePlatform();
        lumicue::AppDialogs dialogs;
        CreateForms(*platform, dialogs);
        lumicue::exitAfterFirstPaintIfAsked(*FormMain);
        FormMain->show();
        app.exec();
        DestroyForms();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Lumicue"), QString::fromUtf8(e.what()));
    }
    return 0;
}
