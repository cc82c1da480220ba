#include "app/form_main.h"

#include "app/forms.h"
#include "display/form_display.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Just past the right edge of the whole desktop, so no monitor shows the main window.
int leftOutOfSight() {
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    return desktop.right() + 1;
}

} // namespace

void TFormMain::Btn_OutClick() {
    RunDisplayDetour(true);
}

void TFormMain::RunDisplayDetour(bool setDisplayMode) {
    const int keptLeft = x();
    move(leftOutOfSight(), y());
    // Let the move take effect before the panel shows.
    QCoreApplication::processEvents();
    if (setDisplayMode)
        DisplayMode = true;
    FormDisplay->ShowModal(dlg);
    DisplayMode = false;
    move(keptLeft, y());
    raise();
}
