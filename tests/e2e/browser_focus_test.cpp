// The focus shows (focus_show.h) on X11, into the browser the argument names: "chromium",
// started with --force-renderer-accessibility and GNOME_ACCESSIBILITY=1, or "firefox" (ESR,
// windowed, a fresh profile), started with GNOME_ACCESSIBILITY=1; each on a private Xvfb with
// openbox and a session bus, Lumicue's windows over the X11 backend.
// Exits with 77 (skipped) when Xvfb, openbox, a session bus or the browser cannot start.

#include "focus_show.h"
#include "support/showroom_show.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace lumicue;
using e2e::ShowroomBrowser;

namespace {

struct BrowserSetup {
    const char* name;
    ShowroomBrowser::Engine engine;
};

const BrowserSetup kBrowsers[] = {
    {"chromium", ShowroomBrowser::Engine::Chromium},
    {"firefox", ShowroomBrowser::Engine::Firefox},
};

const BrowserSetup* setup = &kBrowsers[0];

class BrowserFocus : public e2e::ShowroomShow {
protected:
    e2e::FocusShow<ShowroomBrowser> show() {
        if (setup->engine == ShowroomBrowser::Engine::Chromium)
            return {*browser_, [this](const std::string& page, const std::string& query,
                                      const std::vector<e2e::ShowLine>& lines) {
                        prepare(page, query, lines);
                    }};
        // Firefox cannot be reached once started: each show starts one on its page.
        static int shows = 0;
        own_ = std::make_unique<ShowroomBrowser>(*e2e::processSession,
                                                 std::filesystem::temp_directory_path() /
                                                     ("lumicue-browser-focus-firefox-" +
                                                      std::to_string(getpid()) + "-" +
                                                      std::to_string(++shows)),
                                                 LUMICUE_E2E_SHOWROOM_PAGE, setup->engine);
        browser_ = own_.get();
        return {*own_, [this](const std::string& page, const std::string& query,
                              const std::vector<e2e::ShowLine>& lines) {
                    setenv("GNOME_ACCESSIBILITY", "1", 1);
                    const auto why = own_->start(page, query);
                    unsetenv("GNOME_ACCESSIBILITY");
                    ASSERT_FALSE(why) << *why;
                    aim(page, lines);
                }};
    }

    std::unique_ptr<ShowroomBrowser> own_;
};

TEST_F(BrowserFocus, LinesWaitWhileTheFocusIsAwayThenGoOut) {
    show().focusComesBack();
}

TEST_F(BrowserFocus, LinesWhileTheFocusStaysAwayAreCountedMissed) {
    show().focusStaysAway();
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const BrowserSetup& b : kBrowsers)
            if (std::strcmp(argv[i], b.name) == 0)
                setup = &b;
    return lumicue::e2e::runShowroomTests(argc, argv, "browser-focus", true, setup->engine);
}
