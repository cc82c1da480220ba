// The commands' global keys: what is grabbed for which command, what a press gives, and what
// the settings page says beside a key that could not be taken.
#include "control/global_hotkeys.h"
#include "platform/fake/fake_platform.h"
#include "platform/hotkey_keys.h"
#include "settings/ini_file.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace lumicue;
using platform::HotkeyChord;
using platform::HotkeyGrab;

namespace {

// Starts from the settings read out of an empty IniFile and overrides only the named commands.
// NoKeySetTakesNothing shows those defaults grab nothing, so unnamed commands hold no key.
HotkeySettings settingsWith(std::initializer_list<std::pair<const char*, QKeySequence>> keys) {
    HotkeySettings s = readHotkeySettings(IniFile());
    for (const auto& [command, key] : keys)
        s.setKey(QString::fromLatin1(command), key);
    return s;
}

TEST(GlobalHotkeys, ChordsOfKeys) {
    struct Case {
        QKeySequence key;
        HotkeyChord chord;
    };
    // The flags after the key are compared by position. Ctrl+Alt sets the second and third,
    // Shift+Meta the first and fourth, and an empty sequence gives key 0 with no flags.
    const Case cases[] = {
        {QKeySequence(Qt::Key_F8), {Qt::Key_F8, false, false, false, false}},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1), {Qt::Key_1, false, true, true, false}},
        {QKeySequence(Qt::SHIFT | Qt::META | Qt::Key_PageDown),
         {Qt::Key_PageDown, true, false, false, true}},
        {QKeySequence(), {0, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chordFromKey(c.key), c.chord) << c.key.toString().toStdString();
}

TEST(GlobalHotkeys, GrabsTheSetKeysAndReportsPressesByCommand) {
    platform::FakePlatform fake;
    // The fake refuses F9 as held by another program, so that command's answer is HeldElsewhere
    // and no grab for it is kept.
    fake.hotkeyAnswers[Qt::Key_F9] = HotkeyGrab::HeldElsewhere;
    GlobalHotkeys hotkeys(fake);
    QStringList pressed;
    QObject::connect(&hotkeys, &GlobalHotkeys::pressed,
                     [&pressed](const QString& c) { pressed << c; });

    const auto answers = hotkeys.apply(settingsWith({{"one-touch", QKeySequence(Qt::Key_F8)},
                                                     {"copy", QKeySequence(Qt::Key_F9)},
                                                     {"tempo-up", QKeySequence("Ctrl+Alt+1")}}));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers.at("one-touch"), HotkeyGrab::Grabbed);
    EXPECT_EQ(answers.at("copy"), HotkeyGrab::HeldElsewhere);
    EXPECT_EQ(answers.at("tempo-up"), HotkeyGrab::Grabbed);
    // There are three answers, one per command, but only the two keys actually grabbed are held in
    // the fake.
    EXPECT_EQ(fake.hotkeys.size(), 2u);

    fake.pressHotkey({Qt::Key_F8});
    fake.pressHotkey({Qt::Key_1, false, true, true, false});
    // F9 was never grabbed here, so this press must not turn up among the reported commands.
    fake.pressHotkey({Qt::Key_F9}); // not ours
    // Passed on through the event loop, as from the platform's own thread.
    EXPECT_TRUE(pressed.isEmpty());
    // Presses are queued rather than emitted at once, so pressed stays empty until the event loop
    // runs here.
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, QStringList({"one-touch", "tempo-up"}));

    // New keys replace the old ones; a key cleared is let go.
    hotkeys.apply(settingsWith({{"one-touch", QKeySequence(Qt::Key_F10)}}));
    // Copy and tempo-up now fall back to no key, so only F10 is held.
    EXPECT_EQ(fake.hotkeys.size(), 1u);
    pressed.clear();
    fake.pressHotkey({Qt::Key_F8});
    fake.pressHotkey({Qt::Key_F10});
    QCoreApplication::processEvents();
    // F8 was let go by the new apply, so only the F10 press is reported.
    EXPECT_EQ(pressed, QStringList({"one-touch"}));
}

TEST(GlobalHotkeys, APressAfterTheEndReachesNobody) {
    platform::FakePlatform fake;
    int pressed = 0;
    {
        GlobalHotkeys hotkeys(fake);
        QObject::connect(&hotkeys, &GlobalHotkeys::pressed, [&pressed] { ++pressed; });
        hotkeys.apply(settingsWith({{"one-touch", QKeySequence(Qt::Key_F8)}}));
        // Pressed while it still lives, delivered after it is gone.
        fake.hotkeyHandler(1);
    }
    // Destroying GlobalHotkeys gives back every grab it held in the fake.
    EXPECT_TRUE(fake.hotkeys.empty());
    // The fake can still call its stored handler after the object is gone. Neither this press nor
    // the one queued before the destruction may reach the connected slot.
    fake.hotkeyHandler(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, 0);
}

TEST(GlobalHotkeys, NoKeySetTakesNothing) {
    platform::FakePlatform fake;
    GlobalHotkeys hotkeys(fake);
    EXPECT_TRUE(hotkeys.apply(settingsWith({})).empty());
    // With no key set, apply returns no answers and installs no handler in the fake at all.
    EXPECT_FALSE(fake.hotkeyHandler); // not even a listener
}

// Grabbed gives no text, HeldElsewhere names another program, and UnknownKey names the key itself.
TEST(GlobalHotkeys, StatusTexts) {
    const QKeySequence f8(Qt::Key_F8);
    EXPECT_TRUE(hotkeyStatusText(HotkeyGrab::Grabbed, "one-touch", f8).isEmpty());
    EXPECT_TRUE(hotkeyStatusText(HotkeyGrab::HeldElsewhere, "one-touch", f8)
                    .contains(QStringLiteral("ほかのプログラム")));
    EXPECT_TRUE(hotkeyStatusText(HotkeyGrab::UnknownKey, "one-touch", f8).contains("F8"));
    // For NotPossible the text mentions Wayland and gives a bindsym line that runs lumicue with
    // --action set to the command. Alt is written Mod1, Meta Mod4 and PgDown Next.
    const struct {
        QKeySequence key;
        const char* command;
        const char* bindsym;
    } wayland[] = {
        {f8, "one-touch", "bindsym F8 exec lumicue --action=one-touch"},
        {QKeySequence("Ctrl+Alt+PgDown"), "next-song",
         "bindsym Ctrl+Mod1+Next exec lumicue --action=next-song"},
        {QKeySequence("Meta+1"), "tempo-up", "bindsym Mod4+1 exec lumicue --action=tempo-up"},
    };
    for (const auto& w : wayland) {
        const QString text = hotkeyStatusText(HotkeyGrab::NotPossible, w.command, w.key);
        EXPECT_TRUE(text.contains(QString::fromLatin1(w.bindsym))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Wayland"))) << text.toStdString();
    }
}

TEST(GlobalHotkeys, WindowsVirtualKeys) {
    using platform::windowsVirtualKeyForKey;
    // F1 to F24 map to a run from 0x70 to 0x87, and F25 has no code. Letters and digits use their
    // own ASCII character. A punctuation key like Exclam, or a lone modifier, gives nothing.
    const std::pair<std::uint32_t, std::optional<std::uint8_t>> cases[] = {
        {Qt::Key_F8, 0x77},
        {Qt::Key_F1, 0x70},
        {Qt::Key_F24, 0x87},
        {Qt::Key_F25, std::nullopt},
        {Qt::Key_A, 'A'},
        {Qt::Key_1, '1'},
        {Qt::Key_PageDown, 0x22},
        {Qt::Key_MediaNext, 0xb0},
        {Qt::Key_Space, 0x20},
        {Qt::Key_Exclam, std::nullopt},
        {Qt::Key_Shift, std::nullopt},
    };
    // Streamed in hex so a failure names the Qt key code readably.
    for (const auto& [qt, vk] : cases)
        EXPECT_EQ(windowsVirtualKeyForKey(qt), vk) << std::hex << qt;
}

} // namespace
