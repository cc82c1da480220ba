// The focus shows (focus_show.h) on X11: Chromium started with --force-renderer-accessibility
// and GNOME_ACCESSIBILITY=1 on a private Xvfb with openbox and a session bus, Lumicue's windows
// over the X11 backend.
// Exits with 77 (skipped) when Xvfb, openbox, a session bus or Chromium cannot start.

#include "focus_show.h"
#include "support/showroom_show.h"

using namespace lumicue;

namespace {

class BrowserFocus : public e2e::ShowroomShow {
protected:
    e2e::FocusShow<e2e::ShowroomBrowser> show() {
        return {*browser_,
                [this](const std::string& page, const std::string& query,
                       const std::vector<e2e::ShowLine>& lines) { prepare(page, query, lines); }};
    }
};

TEST_F(BrowserFocus, LinesWaitWhileTheFocusIsAwayThenGoOut) {
    show().focusComesBack();
}

TEST_F(BrowserFocus, LinesWhileTheFocusStaysAwayAreCountedMissed) {
    show().focusStaysAway();
}

} // namespace

int main(int argc, char** argv) {
    return lumicue::e2e::runShowroomTests(argc, argv, "browser-focus", true);
}
