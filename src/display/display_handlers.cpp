#include "app/form_main.h"

#include "app/forms.h"
#include "display/form_display.h"

#include <QCoreApplication>

void TFormMain::Btn_OutClick() {
    runDisplayDetour(true);
}

void TFormMain::runDisplayDetour(bool setDisplayMode) {
    // Withdrawn rather than moved past the screen's edge: managers clamp such a move and leave
    // a strip of the window in sight, and some put it back somewhere else afterwards.
    const QPoint keptPlace = pos();
    hide();
    // Let the withdrawal take effect before the panel shows.
    QCoreApplication::processEvents();
    if (setDisplayMode)
        DisplayMode = true;
    FormDisplay->ShowModal(dlg);
    DisplayMode = false;
    move(keptPlace);
    comeBack();
    activateWindow();
}
