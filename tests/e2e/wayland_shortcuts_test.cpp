// KWin's own global shortcut service, for real: KWin's virtual session with its kglobalaccel on a
// private session bus, Lumicue's main window over the Wayland backend (its own windows
// offscreen). The keys of [Hotkeys] go to KWin; a key KWin keeps for itself is said so beside its
// field; a key pressed on the compositor's keyboard runs its command through the same presses as
// every way in, a bounce being one. Exits with 77 (reported as skipped) when KWin cannot start.

#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "control/gui_hands_free.h"
#include "platform/wayland/wayland_platform.h"
#include "settings/ini_file.h"
#include "support/private_bus.h"
#include "support/wayland_session.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

using namespace lumicue;
using e2e::WaylandSession;

namespace {

WaylandSession* session = nullptr;

// Keys the backend can type: Ctrl and Tab.
constexpr std::uint8_t kVkControl = platform::vk::Control;
constexpr std::uint8_t kVkTab = platform::vk::Tab;

TEST(KWinShortcuts, KeysAreKWinsAndAPressRunsItsCommandOnce) {
    std::string whyNot;
    std::unique_ptr<platform::Platform> wayland = platform::createWaylandPlatform(whyNot);
    ASSERT_TRUE(wayland) << whyNot;
    AppDialogs dialogs;
    CreateForms(*wayland, dialogs);
    HandsFree& hands = *FormMain->handsFree();
    std::vector<Command> run;
    QObject::connect(&FormMain->commands(), &ShowCommands::commandRun,
                     [&](Command c) { run.push_back(c); });

    IniFile ini;
    ini.writeString("Hotkeys", "Acknowledge", "Ctrl+Tab");
    ini.writeString("Hotkeys", "OneTouch", "Alt+F4"); // KWin's own "close the window"
    hands.load(ini);
    QLabel* output = hands.keyStatus("acknowledge");
    QLabel* oneTouch = hands.keyStatus("one-touch");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return output->text().contains(QStringLiteral("受け持っています")); }, 10000))
        << output->text().toStdString();
    EXPECT_TRUE(output->text().contains(QStringLiteral("KDE"))) << output->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return oneTouch->text().contains(QStringLiteral("受け付けませんでした")); }, 10000))
        << oneTouch->text().toStdString();

    // Ctrl+Tab on the compositor's keyboard, Tab twice 30 ms apart: one press.
    wayland->keyEvent(kVkControl, false);
    for (int i = 0; i < 2; ++i) {
        wayland->keyEvent(kVkTab, false);
        wayland->keyEvent(kVkTab, true);
        wayland->sleep(30);
    }
    wayland->keyEvent(kVkControl, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return FormMain->commands().pressesIgnored() == 1; }, 10000));
    EXPECT_EQ(run, std::vector<Command>{Command::Acknowledge});

    // Held for 1.5 s: KWin repeats the key (its first repeat after 600 ms), still one press.
    wayland->sleep(300);
    wayland->keyEvent(kVkControl, false);
    wayland->keyEvent(kVkTab, false);
    QTest::qWait(1500);
    wayland->keyEvent(kVkTab, true);
    wayland->keyEvent(kVkControl, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.size() == 2; }, 10000));
    QTest::qWait(300); // a repeat would come as another command meanwhile
    EXPECT_EQ(run.size(), 2u);
    EXPECT_EQ(FormMain->commands().pressesIgnored(), 1);
    DestroyForms();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // KWin's service on a bus of the test's own: Lumicue finds it as its session bus.
    static lumicue::testing::PrivateBus bus;
    if (!bus.running()) {
        std::printf("SKIPPED: dbus-daemon could not be started\n");
        return 77;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    static WaylandSession wayland;
    wayland.keepGlobalShortcuts();
    if (auto why = wayland.start("kwin", LUMICUE_DESKTOP_ENTRY)) {
        std::printf("SKIPPED: kwin: %s\n", why->c_str());
        return 77;
    }
    session = &wayland;
    QApplication app(argc, argv);
    if (!QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QStringLiteral("org.kde.kglobalaccel"));
            },
            20000)) {
        std::printf("SKIPPED: KWin offers no global shortcut service here\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}
