// On GNOME's compositor (mutter, headless here) no program may list or activate the others'
// windows: the backend choice falls back to X11 (XWayland windows) and says why, whether
// Wayland was chosen automatically or asked for. Skipped when mutter cannot start here.

#include "platform/backend_choice.h"
#include "support/wayland_session.h"

#include <gtest/gtest.h>

using namespace lumicue::platform;

TEST(WaylandOnGnome, ChoiceFallsBackToX11AndSaysWhy) {
    lumicue::e2e::WaylandSession mutter;
    if (auto why = mutter.start("mutter"))
        GTEST_SKIP() << "mutter: " << *why;
    const WaylandProbe probe = probeWayland();
    ASSERT_TRUE(probe.connected);
    EXPECT_FALSE(probe.route.complete());

    const std::u16string notice = backendNotice(BackendKind::Auto, WaylandOutcome::NoRoute);
    for (BackendKind asked : {BackendKind::Auto, BackendKind::Wayland}) {
        SCOPED_TRACE(int(asked));
        const ChosenPlatform chosen = createChosenPlatform(asked);
        ASSERT_TRUE(chosen.platform);
        EXPECT_EQ(chosen.platform->backendName(), u"X11 (XWayland)");
        EXPECT_EQ(chosen.notice, notice);
    }
    // Asked for X11, nothing is tried and nothing needs saying.
    const ChosenPlatform x11 = createChosenPlatform(BackendKind::X11);
    EXPECT_TRUE(x11.notice.empty());
}
