// Entry point of the desktop tests: one X server and the window manager named by
// LUMICUE_E2E_WM (openbox when unset) for the whole run, then Qt on that server, so Lumicue's
// own windows are real managed windows. Exits with 77 (reported as skipped) when the server or
// the window manager cannot start here.
#include "support/lumicue_on_x.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* named = std::getenv("LUMICUE_E2E_WM");
    const std::string manager = named && *named ? named : "openbox";
    static lumicue::e2e::XSession session;
    if (auto why = session.start()) {
        std::printf("SKIPPED: no X server could be started: %s\n", why->c_str());
        return 77;
    }
    if (auto why = session.startWindowManager(manager)) {
        std::printf("SKIPPED: window manager %s: %s\n", manager.c_str(), why->c_str());
        return 77;
    }
    std::printf("window manager: %s on %s\n", manager.c_str(), session.display().c_str());
    lumicue::e2e::processSession = &session;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
