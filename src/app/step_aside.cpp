// How the main window gets out of the way and comes back. Minimise and restore are avoided:
// some window managers keep a restored window iconic on its next mapping (kwin), others leave
// it minimised (mutter).
#include "app/form_main.h"

#include "app/forms.h"
#include "display/form_display.h"

void TFormMain::stepAside() {
    plat.stepAside(winId());
}

void TFormMain::comeBack() {
    // While the display panel stands in for the main window, the window stays withdrawn: the
    // detour brings it back when the panel closes.
    if (FormDisplay && FormDisplay->Showing())
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    plat.comeBack(winId());
}
