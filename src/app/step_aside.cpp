// How the main window gets out of the way and comes back. Minimise and restore are avoided:
// some window managers keep a restored window iconic on its next mapping (kwin), others leave
// it minimised (mutter).
#include "app/form_main.h"

void TFormMain::StepAside() {
    plat.stepAside(winId());
}

void TFormMain::ComeBack() {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    plat.comeBack(winId());
}
