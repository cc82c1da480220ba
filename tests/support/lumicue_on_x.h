#pragma once
// Lumicue's six windows over the real X11 backend, connected to a private Xvfb with a window
// manager. Tests derive from LumicueOnX; without an X server they are skipped.
// Offscreen, each test starts its own server with openbox. In the desktop tests the program's
// main has started one server and window manager for the whole process first, and Lumicue's
// own windows are real windows on it.

#include "platform/platform.h"
#include "support/gui_fixture.h"
#include "support/x_session.h"

#include <QCoreApplication>
#include <QString>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumicue::e2e {

// The session of the whole process, when its main started one.
inline XSession* processSession = nullptr;

class LumicueOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!processSession) {
            if (auto why = session_.start())
                GTEST_SKIP() << "no X server could be started: " << *why;
            auto why = session_.startWindowManager();
            ASSERT_FALSE(why) << *why;
        }
        // The backend connects to the DISPLAY of this moment: the private server's.
        platform_ = lumicue::platform::createNativePlatform();
        const std::string suite =
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        dir_ = std::filesystem::temp_directory_path() /
               ("lumicue-e2e-" + suite + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        CreateForms(*platform_, dialogs_);
        forms_ = true;
        if (onScreen()) {
            FormMain->show();
            ASSERT_TRUE(XSession::waitFor([] { return XSession::viewable(FormMain->winId()); },
                                          std::chrono::seconds(10)));
        }
    }

    // Lumicue's own windows are real windows on the X server.
    static bool onScreen() { return processSession != nullptr; }

    // Waits until the main window stands normally on the screen; returns how it stands.
    static std::string mainWindowState() {
        std::string state;
        XSession::waitFor(
            [&] {
                QCoreApplication::processEvents();
                state = XSession::clientState(FormMain->winId());
                return state == "normal";
            },
            std::chrono::seconds(3));
        return state;
    }

    void TearDown() override {
        if (forms_)
            DestroyForms();
        platform_.reset();
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    Ui::TFormMain& ui() { return FormMain->controls(); }

    // A program of the test's own on the server.
    struct Target {
        pid_t pid = 0;
        lumicue::platform::WindowHandle window = 0; // 0 when it did not come up
        std::string record;                         // where it records what it received
    };

#ifdef LUMICUE_E2E_TARGET // the tests built with the recording target program
    // Starts the recording target program and waits until its window is listed and on
    // screen; with recordEdits it records every edit of its box too.
    Target startTarget(const char* title, bool recordEdits = false) {
        const std::string record = nextRecord();
        std::vector<std::string> argv = {LUMICUE_E2E_TARGET, title, record};
        if (recordEdits)
            argv.push_back("--edits");
        return startProgram(argv, title, record);
    }
#endif

    Target startProgram(const std::vector<std::string>& argv, const char* title,
                        const std::string& record) {
        Target t;
        t.record = record;
        t.pid = session_.launch(argv);
        const std::u16string wanted = QString::fromUtf8(title).toStdU16String();
        XSession::waitFor(
            [&] {
                t.window = windowTitled(wanted);
                return t.window != 0 && XSession::viewable(t.window);
            },
            std::chrono::seconds(30));
        return t;
    }

    // A new file in the test's folder for a program's record.
    std::string nextRecord() {
        return (dir_ / (std::to_string(records_++) + ".txt")).string();
    }

    // Lumicue's main window holds the keyboard itself, not only the active-window hint: a
    // program that has just started may still take the focus after Lumicue was activated.
    bool lumicueTakesTheKeyboard() {
        const lumicue::platform::WindowHandle lumicue = FormMain->winId();
        return QTest::qWaitFor(
            [&] {
                if (platform_->keyboardFreeFor(lumicue))
                    return true;
                FormMain->activateWindow();
                platform_->setForegroundWindowEx(lumicue);
                QTest::qWait(200);
                return false;
            },
            5000);
    }

    // The handle of the listed window with exactly this title, or 0.
    lumicue::platform::WindowHandle windowTitled(const std::u16string& title) {
        for (const lumicue::platform::TopLevelWindow& w : platform_->enumerateWindows())
            if (w.title == title)
                return w.handle;
        return 0;
    }

    XSession session_;
    std::unique_ptr<lumicue::platform::Platform> platform_;
    lumicue::testing::ScriptedDialogs dialogs_;
    std::filesystem::path dir_;
    bool forms_ = false;
    int records_ = 0;
};

} // namespace lumicue::e2e
