// The focus shows (focus_show.h) on headless sway (or KWin's virtual session:
// LUMICUE_E2E_COMPOSITOR=kwin): Lumicue's windows native on Wayland, the comment page in
// `chromium --ozone-platform=wayland --force-renderer-accessibility`. sway's foreign-toplevel
// list gives no process id: the backend finds the page's program in sway's tree (its IPC
// socket), or else by the window's title on the accessibility bus; KWin's window list gives it.
// Exits with 77 (skipped) when the compositor, a session bus or Chromium cannot start.

#include "delivery/form_list.h"
#include "focus_show.h"
#include "platform/accessibility/atspi_focus.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wayland_platform.h"
#include "support/delivery_steps.h"
#include "support/showroom_browser.h"
#include "support/wayland_session.h"
#include "ui_form_list.h"

#include <QApplication>
#include <QTableWidget>

#include <cstdio>
#include <filesystem>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::WaylandSession;

namespace {

using Browser = e2e::BasicShowroomBrowser<WaylandSession>;
Browser* browser = nullptr;
std::string swaySocket;

class WaylandFocus : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        platform_ = createWaylandPlatform(whyNot);
        ASSERT_TRUE(platform_) << whyNot;
        CreateForms(*platform_, dialogs_);
        forms_ = true;
        FormMain->show();
        ASSERT_TRUE(QTest::qWaitFor([] { return FormMain->isVisible(); }, 10000));
    }

    void TearDown() override {
        if (forms_)
            DestroyForms();
        platform_.reset();
    }

    WindowHandle windowTitled(Platform& platform, const std::u16string& title) {
        WindowHandle found = 0;
        (void)QTest::qWaitFor(
            [&] {
                for (const TopLevelWindow& w : platform.enumerateWindows())
                    if (w.title == title)
                        found = w.handle;
                return found != 0;
            },
            10'000);
        return found;
    }

    e2e::FocusShow<Browser> show() {
        return {*browser,
                [this](const std::string& page, const std::string& query,
                       const std::vector<e2e::ShowLine>& lines) { prepare(page, query, lines); }};
    }

    void prepare(const std::string& page, const std::string& query,
                 const std::vector<e2e::ShowLine>& lines) {
        ASSERT_TRUE(browser->open(page, query)) << browser->logTail();
        ui().CheckBoxPre->setChecked(false);
        ui().CheckBoxCountChar->setChecked(false);
        ui().CheckBoxTAB->setChecked(false);
        ui().Memo1->setPlainText(e2e::showScript(lines));
        ui().Btn_CopyStart->click();
        ASSERT_EQ(FormMain->cueList().size(), static_cast<int>(lines.size()));
        const QString title = QString::fromStdString("SHOWROOM " + page);
        const WindowHandle target = windowTitled(*platform_, title.toStdU16String());
        ASSERT_NE(target, 0u) << "no window titled " << title.toStdString();
        lumicue::testing::chooseTargetTitled(dialogs_, title);
        ASSERT_EQ(FormMain->sender().target(), target);
    }

    static Ui::TFormMain& ui() { return FormMain->controls(); }

    std::unique_ptr<Platform> platform_;
    lumicue::testing::ScriptedDialogs dialogs_;
    bool forms_ = false;
};

// Both ways to the page's program name the same one, and without sway's socket the comment
// box is still found.
TEST_F(WaylandFocus, SwaysTreeAndTheBusNameTheSameProgram) {
    ASSERT_TRUE(browser->open("plain"));
    const WindowHandle window = windowTitled(*platform_, u"SHOWROOM plain");
    ASSERT_NE(window, 0u);
    const std::string appId =
        QString::fromStdU16String(platform_->windowIdentity(window).windowClass).toStdString();
    const auto tree = wayland::swayRequest(swaySocket, wayland::kSwayGetTree, {}, 2000);
    ASSERT_TRUE(tree) << "sway did not answer on " << swaySocket;
    const auto views = wayland::swayViews(*tree);
    ASSERT_TRUE(views);
    const std::uint64_t fromSway = wayland::viewOwner(*views, "SHOWROOM plain", appId);
    EXPECT_NE(fromSway, 0u) << "app_id " << appId;
    AtspiFocus* bus = AtspiFocus::shared();
    ASSERT_NE(bus, nullptr);
    std::uint64_t fromBus = 0;
    (void)QTest::qWaitFor(
        [&] {
            const auto programs = bus->programWindows();
            fromBus = programs ? wayland::onlyProgramWithWindow(*programs, "SHOWROOM plain") : 0;
            return fromBus != 0;
        },
        5000);
    EXPECT_EQ(fromBus, fromSway);

    unsetenv("SWAYSOCK");
    std::string whyNot;
    auto withoutSway = createWaylandPlatform(whyNot);
    setenv("SWAYSOCK", swaySocket.c_str(), 1);
    ASSERT_TRUE(withoutSway) << whyNot;
    const WindowHandle same = windowTitled(*withoutSway, u"SHOWROOM plain");
    withoutSway->setForegroundWindowEx(same);
    FocusedElement answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            answer = withoutSway->focusedElement(same);
            return answer.kind == FocusKind::TextField;
        },
        5000))
        << "focus kind " << static_cast<int>(answer.kind);
}

TEST_F(WaylandFocus, LinesWaitWhileTheFocusIsAwayThenGoOut) {
    show().focusComesBack();
}

TEST_F(WaylandFocus, LinesWhileTheFocusStaysAwayAreCountedMissed) {
    show().focusStaysAway();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* named = std::getenv("LUMICUE_E2E_COMPOSITOR");
    const std::string compositor = named && *named ? named : "sway";
    static WaylandSession session;
    if (auto why = session.start(compositor, LUMICUE_DESKTOP_ENTRY)) {
        std::printf("SKIPPED: %s: %s\n", compositor.c_str(), why->c_str());
        return 77;
    }
    if (compositor == "sway") {
        swaySocket = session.swaySocket();
        if (swaySocket.empty()) {
            std::printf("SKIPPED: sway made no IPC socket\n");
            return 77;
        }
        setenv("SWAYSOCK", swaySocket.c_str(), 1);
    }
    // The accessibility bus is started from the session bus. Its socket is named by the X
    // display, which there is none of: in a runtime folder of the session's own it is not
    // another run's.
    setenv("XDG_RUNTIME_DIR", session.directory().c_str(), 1);
    static e2e::XSession bus;
    if (auto why = bus.startSessionBus()) {
        std::printf("SKIPPED: no session bus: %s\n", why->c_str());
        return 77;
    }
    static Browser chromium(session,
                            std::filesystem::temp_directory_path() /
                                ("lumicue-wayland-focus-" + std::to_string(getpid())),
                            LUMICUE_E2E_SHOWROOM_PAGE);
    chromium.setOzonePlatform("wayland");
    chromium.addArguments({"--force-renderer-accessibility"});
    setenv("GNOME_ACCESSIBILITY", "1", 1);
    const auto why = chromium.start();
    unsetenv("GNOME_ACCESSIBILITY");
    if (why) {
        std::printf("SKIPPED: %s\n", why->c_str());
        return 77;
    }
    browser = &chromium;
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
