// A bare Qt window started like lumicue.exe and probed alike: the toolkit's floor in the
// start-up comparison of the Windows build.
#include "app/first_paint_probe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(620, 400);
    lumicue::exitAfterFirstPaintIfAsked(window);
    window.show();
    return app.exec();
}
