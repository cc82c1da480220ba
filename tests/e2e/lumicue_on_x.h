#pragma once
// Lumicue's six windows (offscreen) over the real X11 backend, connected to a private Xvfb with
// openbox. Tests derive from LumicueOnX; without an X server they are skipped.

#include "platform/platform.h"
#include "support/gui_fixture.h"
#include "x_session.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace lumicue::e2e {

class LumicueOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = session_.start())
            GTEST_SKIP() << "no X server could be started: " << *why;
        auto why = session_.startWindowManager();
        ASSERT_FALSE(why) << *why;
        // The backend connects to the DISPLAY of this moment: the private server's.
        platform_ = lumicue::platform::createNativePlatform();
        const std::string suite =
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        dir_ = std::filesystem::temp_directory_path() /
               ("lumicue-e2e-" + suite + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        CreateForms(*platform_, dialogs_);
        forms_ = true;
    }

    void TearDown() override {
        if (forms_)
            DestroyForms();
        platform_.reset();
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    Ui::TFormMain& ui() { return FormMain->controls(); }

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
};

} // namespace lumicue::e2e
