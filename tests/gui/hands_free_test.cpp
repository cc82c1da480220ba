// The ways in from outside on the real main window over the fake platform: global keys (with a
// bouncing key and a pedal pressed twice while a line goes out), and the remote control's
// switch, token and server.

#include "control/gui_hands_free.h"
#include "control/gui_key_capture.h"
#include "delivery_fixture.h"
#include "overlay/overlay_server.h"
#include "settings/ini_file.h"
#include "support/file_bytes.h"
#include "support/http_exchange.h"
#include "support/spin_until.h"
#ifdef LUMICUE_HAVE_DESKTOP_SHORTCUTS
#include "control/dbus/desktop_shortcuts.h"
#include "control/global_hotkeys.h"
#include "support/private_bus.h"
#include "support/shortcut_wire.h"

#include <QDBusObjectPath>
#endif

#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace lumicue;
using namespace lumicue::testing;
using platform::HotkeyChord;
using platform::HotkeyGrab;

namespace {

const HotkeyChord kF8{Qt::Key_F8};

class HandsFreeKeysTest : public DeliveryFixture {
protected:
    void SetUp() override {
        DeliveryFixture::SetUp();
        ui().CheckBoxPre->setChecked(false);
        IniFile ini;
        ini.writeString("Hotkeys", "OneTouch", "F8");
        ini.writeString("Hotkeys", "Copy", "F9");
        ini.writeString("Hotkeys", "NextSong", "Ctrl+Alt+PgDown");
        platform.hotkeyAnswers[Qt::Key_F9] = HotkeyGrab::HeldElsewhere;
        main().handsFree()->load(ini);
        chooseTarget();
        setRows({{"L1", ""}, {"L2", ""}, {"L3", ""}, {"L4", ""}});
        main().selectRow(0);
        platform.clearCalls();
    }

    void press(const HotkeyChord& chord) {
        platform.pressHotkey(chord);
        QCoreApplication::processEvents();
    }
};

TEST_F(HandsFreeKeysTest, FieldsShowTheKeysAndWhatCouldNotBeTaken) {
    HandsFree& hands = *main().handsFree();
    EXPECT_EQ(hands.keyEdit("one-touch")->keySequence(), QKeySequence(Qt::Key_F8));
    EXPECT_TRUE(hands.keyStatus("one-touch")->text().isEmpty());
    EXPECT_TRUE(hands.keyStatus("copy")->text().contains(QStringLiteral("ほかのプログラム")))
        << hands.keyStatus("copy")->text().toStdString();
    EXPECT_EQ(platform.hotkeys.size(), 2u); // F8 and Ctrl+Alt+PgDown
    // A key set in the field is grabbed at once; cleared, it is let go.
    hands.keyEdit("tempo-up")->setKeySequence(QKeySequence(Qt::Key_F10));
    emit hands.keyEdit("tempo-up")->editingFinished();
    EXPECT_EQ(platform.hotkeys.size(), 3u);
    EXPECT_EQ(hands.hotkeys().keyFor("tempo-up"), QKeySequence(Qt::Key_F10));
    hands.keyEdit("tempo-up")->clear();
    EXPECT_EQ(platform.hotkeys.size(), 2u);
    // And the settings file gets what the fields hold.
    IniFile ini;
    hands.save(ini);
    EXPECT_EQ(ini.readString("Hotkeys", "OneTouch", ""), "F8");
    EXPECT_EQ(ini.readString("Hotkeys", "TempoUp", "x"), "");
    EXPECT_EQ(ini.readString("Hotkeys", "NextSong", ""), "Ctrl+Alt+PgDown");
}

// Start-up leaves the page's fields for later; made then, they show the settings read before.
TEST_F(HandsFreeKeysTest, ThePageIsMadeOnceWhenAskedForAndShowsWhatWasReadBefore) {
    HandsFree& hands = *main().handsFree();
    EXPECT_EQ(main().findChild<QCheckBox*>(QStringLiteral("CheckBoxRemote")), nullptr);
    EXPECT_EQ(platform.hotkeys.size(), 2u); // the keys are taken without the page
    hands.buildPage();
    KeyField* oneTouch = main().findChild<KeyField*>(QStringLiteral("HotkeyOneTouch"));
    ASSERT_NE(oneTouch, nullptr);
    EXPECT_EQ(oneTouch->keySequence(), QKeySequence(Qt::Key_F8));
    EXPECT_TRUE(hands.keyStatus("copy")->text().contains(QStringLiteral("ほかのプログラム")));
    EXPECT_EQ(hands.repeatGuardBox()->value(), hands.hotkeys().repeatGuardMs);
    hands.buildPage();
    EXPECT_EQ(main().findChildren<KeyField*>(QStringLiteral("HotkeyOneTouch")).size(), 1);
    // Settings read again after that reach the fields as before.
    IniFile ini;
    ini.writeString("Hotkeys", "OneTouch", "F7");
    hands.load(ini);
    EXPECT_EQ(oneTouch->keySequence(), QKeySequence(Qt::Key_F7));
    EXPECT_TRUE(hands.keyStatus("copy")->text().isEmpty());
}

TEST_F(HandsFreeKeysTest, ABouncingKeyIsOneLineAndAPedalPressedTwiceIsTwo) {
    press(kF8);
    platform.advance(30);
    press(kF8); // the bounce
    sends.settle();
    EXPECT_EQ(clipboardTexts(), std::vector<QString>{"L1"});
    EXPECT_TRUE(main().statusText().contains(QStringLiteral("二度押し")))
        << main().statusText().toStdString();

    // Twice within a second while the first line is still going out: two lines, in order.
    platform.clearCalls();
    platform.advance(1000);
    press(kF8);
    sends.run(200);
    press(kF8);
    EXPECT_EQ(main().commands().pressesWaiting(), 1);
    sends.settle();
    ASSERT_TRUE(spinUntil([&] {
        sends.settle();
        return clipboardTexts().size() == 2;
    }));
    EXPECT_EQ(clipboardTexts(), (std::vector<QString>{"L2", "L3"}));
}

TEST_F(HandsFreeKeysTest, RefusedCommandsSayWhyOnTheStatusLine) {
    press({Qt::Key_PageDown, false, true, true, false});
    EXPECT_TRUE(main().statusText().contains(QStringLiteral("セットリスト")))
        << main().statusText().toStdString();
    // Names from outside: 最初から is not one of them.
    EXPECT_FALSE(main().handsFree()->pressByName("restart").done);
    EXPECT_FALSE(main().handsFree()->pressByName("no-such").done);
    EXPECT_TRUE(main().handsFree()->pressByName("one-touch").done);
}

int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

class HandsFreeRemoteTest : public SideFilesFixture {
protected:
    void SetUp() override {
        SideFilesFixture::SetUp();
        port = freePort();
        ASSERT_GT(port, 0);
        ASSERT_TRUE(writeBytes(dir.filePath("lumicue.INI"), "[Overlay]\r\nEnabled=0\r\nPort=" +
                                                                QByteArray::number(port) + "\r\n"));
        CreateForms(platform, dialogs);
        main().sender().setManualStepping(true);
    }

    int post(const QByteArray& token, const QByteArray& command = "acknowledge") {
        return httpExchange(static_cast<std::uint16_t>(port),
                            "POST /api/action/" + command + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                QByteArray::number(port) + "\r\nAuthorization: Bearer " + token +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            .status;
    }

    QString ownSettings() const { return dir.filePath("lumicue_tester.INI"); }

    int port = 0;
};

TEST_F(HandsFreeRemoteTest, SwitchTokenAndServer) {
    HandsFree& hands = *main().handsFree();
    EXPECT_FALSE(hands.remoteBox()->isChecked());
    EXPECT_EQ(main().overlayServer(), nullptr);
    EXPECT_FALSE(hands.copyTokenButton()->isEnabled());

    hands.remoteBox()->click();
    ASSERT_TRUE(hands.remoteOn()) << dialogs.errors.join(' ').toStdString();
    const QByteArray token = hands.tokenEdit()->text().toLatin1();
    EXPECT_EQ(token.size(), 43);
    // The server runs for the remote control alone: no overlay page.
    ASSERT_NE(main().overlayServer(), nullptr);
    EXPECT_FALSE(main().overlayServer()->pagesServed());
    EXPECT_FALSE(ui().CheckBoxOverlay->isChecked());
    // Kept at once, readable by its owner only.
    EXPECT_EQ(IniFile::load(ownSettings()).readString("Remote", "Token", ""),
              QString::fromLatin1(token));
#ifdef Q_OS_UNIX
    EXPECT_EQ(QFile::permissions(ownSettings()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
#endif
    EXPECT_EQ(post(token), 200);
    EXPECT_EQ(post("wrong-token-wrong-token"), 401);

    // A new token: the old one stops working.
    hands.newTokenButton()->click();
    const QByteArray renewed = hands.tokenEdit()->text().toLatin1();
    EXPECT_NE(renewed, token);
    EXPECT_EQ(post(token), 401);
    EXPECT_EQ(post(renewed), 200);

    // The overlay on and off again leaves the remote control running.
    ui().CheckBoxOverlay->click();
    EXPECT_TRUE(main().overlayServer()->pagesServed());
    ui().CheckBoxOverlay->click();
    ASSERT_NE(main().overlayServer(), nullptr);
    EXPECT_EQ(post(renewed), 200);

    // Off: no server at all, and the token stays for next time.
    hands.remoteBox()->click();
    EXPECT_EQ(main().overlayServer(), nullptr);
    main().FormClose();
    const IniFile ini = IniFile::load(ownSettings());
    EXPECT_FALSE(ini.readBool("Remote", "Enabled", true));
    EXPECT_EQ(ini.readString("Remote", "Token", ""), QString::fromLatin1(renewed));
}

TEST_F(HandsFreeRemoteTest, EnabledInTheSettingsFileStartsTheServer) {
    ASSERT_TRUE(
        writeBytes(ownSettings(),
                   "[Overlay]\r\nPort=" + QByteArray::number(port) +
                       "\r\n[Remote]\r\nEnabled=1\r\nToken=abcdefghijklmnopqrstuvwxyz012345\r\n"));
    DestroyForms();
    CreateForms(platform, dialogs);
    ASSERT_NE(main().overlayServer(), nullptr) << dialogs.errors.join(' ').toStdString();
    EXPECT_TRUE(main().handsFree()->remoteBox()->isChecked());
    EXPECT_EQ(post("abcdefghijklmnopqrstuvwxyz012345"), 200);
    EXPECT_EQ(post("abcdefghijklmnopqrstuvwxyz012345", "one-touch"), 200); // refused: no target
}

} // namespace

namespace {

// The key field of a Qt without QKeySequenceEdit (the Windows build) takes keys alike.
TEST(KeyCaptureEditTest, TakesOneKeyWithItsModifiers) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* portable; // what the field then holds; "" for nothing
    };
    const Case cases[] = {
        {Qt::Key_F8, Qt::NoModifier, "F8"},
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+1"},
        {Qt::Key_PageDown, Qt::ShiftModifier, "Shift+PgDown"},
        {Qt::Key_Control, Qt::ControlModifier, ""}, // a modifier alone is no key yet
        {Qt::Key_Alt, Qt::AltModifier, ""},
    };
    for (const Case& c : cases) {
        KeyCaptureEdit field;
        int finished = 0;
        QObject::connect(&field, &KeyCaptureEdit::editingFinished, [&finished] { ++finished; });
        QTest::keyClick(&field, c.key, c.modifiers);
        EXPECT_EQ(field.keySequence().toString(QKeySequence::PortableText),
                  QString::fromLatin1(c.portable))
            << c.portable;
        EXPECT_EQ(finished, *c.portable ? 1 : 0) << c.portable;
    }
    // Cleared by its clear button (the text emptied): no key.
    KeyCaptureEdit field;
    field.setKeySequence(QKeySequence(Qt::Key_F9));
    field.clear();
    EXPECT_TRUE(field.keySequence().isEmpty());
}

#ifdef LUMICUE_HAVE_DESKTOP_SHORTCUTS
// Where keys cannot be grabbed (Wayland), KDE's service holds them: here a fake of it on a
// private bus, answering F8 as held and F9 as taken.
class HandsFreeDesktopTest : public DeliveryFixture {
protected:
    void SetUp() override {
        DeliveryFixture::SetUp();
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon could not be started";
        registerShortcutWire();
        ui().CheckBoxPre->setChecked(false);
        platform.hotkeyAnswers[Qt::Key_F8] = HotkeyGrab::NotPossible;
        platform.hotkeyAnswers[Qt::Key_F9] = HotkeyGrab::NotPossible;
        ini.writeString("Hotkeys", "OneTouch", "F8");
        ini.writeString("Hotkeys", "Copy", "F9");
        ini.writeString("Hotkeys", "NextSong", "Ctrl+Alt+PgDown"); // grabbed by the platform
        chooseTarget();
        setRows({{"L1", ""}, {"L2", ""}, {"L3", ""}});
        main().selectRow(0);
        platform.clearCalls();
    }

    void startFakeKde() {
        kde = std::make_unique<FakeService>(bus.connect(), QStringList{"org.kde.kglobalaccel"});
        kde->setAnswer([](const QDBusMessage& m) {
            if (m.member() == "setShortcutKeys") {
                const bool f8 = m.arguments().value(0).toStringList().value(1) == "one-touch";
                return m.createReply(keyList(f8 ? QList<int>{Qt::Key_F8} : QList<int>{}));
            }
            return m.createReply();
        });
    }

    QString status(const char* command) { return main().handsFree()->keyStatus(command)->text(); }

    PrivateBus bus;
    std::unique_ptr<FakeService> kde;
    IniFile ini;
};

TEST_F(HandsFreeDesktopTest, KeysTheDesktopHoldsAreSaidAndTheirPressesGoThroughTheGuard) {
    startFakeKde();
    HandsFree& hands = *main().handsFree();
    hands.useDesktopShortcuts(makeKdeShortcuts(bus.connect()));
    hands.load(ini);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status("one-touch").contains(QStringLiteral("受け持っています")); }, 5000))
        << status("one-touch").toStdString();
    EXPECT_TRUE(status("one-touch").contains(QStringLiteral("KDE")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status("copy").contains(QStringLiteral("受け付けませんでした")); }, 5000))
        << status("copy").toStdString();
    EXPECT_TRUE(status("next-song").isEmpty()) << status("next-song").toStdString();
    // Only the keys the platform could not grab went to the desktop.
    EXPECT_EQ(kde->calls("setShortcutKeys").size(), 2u);

    // Pressed and let go twice at once (a bounce): one line, the second press counted.
    for (const char* signal : {"globalShortcutPressed", "globalShortcutReleased",
                               "globalShortcutPressed", "globalShortcutReleased"})
        kde->emitSignal("/component/lumicue", "org.kde.kglobalaccel.Component", signal,
                        {"lumicue", "one-touch", qlonglong(1)});
    ASSERT_TRUE(spinUntil([&] {
        sends.settle();
        return main().commands().pressesIgnored() == 1;
    }));
    sends.settle();
    EXPECT_EQ(clipboardTexts(), std::vector<QString>{"L1"});

    // The key cleared in its field is let go at the desktop too.
    hands.keyEdit("copy")->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kde->calls("unregister").empty(); }, 5000));
    EXPECT_EQ(kde->calls("unregister")[0].arguments().value(1).toString(), "copy");
    EXPECT_TRUE(status("copy").isEmpty());
}

TEST_F(HandsFreeDesktopTest, WithoutAServiceTheFieldsSayWhatToBindInTheDesktop) {
    const QString byHand =
        hotkeyStatusText(HotkeyGrab::NotPossible, "one-touch", QKeySequence(Qt::Key_F8));
    // None on the bus, and one that turns out not to be there (nothing answers on the bus).
    for (const bool serviceObject : {false, true}) {
        HandsFree& hands = *main().handsFree();
        hands.useDesktopShortcuts(serviceObject ? makeKdeShortcuts(bus.connect()) : nullptr);
        hands.load(ini);
        EXPECT_TRUE(QTest::qWaitFor([&] { return status("one-touch") == byHand; }, 5000))
            << serviceObject << " " << status("one-touch").toStdString();
        EXPECT_TRUE(status("one-touch").contains(QStringLiteral("--action=one-touch")));
    }
}
#endif

} // namespace
