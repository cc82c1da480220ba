// The [Hotkeys] section: keys in Qt's portable text and the repeat guard, read and written back.
#include "control/hotkey_settings.h"
#include "settings/ini_file.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

IniFile iniOf(const char* text) {
    return IniFile::fromBytes(QByteArray(text));
}

TEST(HotkeySettings, EveryCommandHasItsKeyName) {
    const std::pair<const char*, const char*> expected[] = {
        {"OneTouch", "one-touch"},   {"Copy", "copy"},
        {"Clock", "clock"},          {"Start", "start"},
        {"Slower", "slower"},        {"Faster", "faster"},
        {"TempoDown", "tempo-down"}, {"TempoUp", "tempo-up"},
        {"Output", "output"},        {"Acknowledge", "acknowledge"},
        {"NextSong", "next-song"},   {"PreviousSong", "previous-song"},
    };
    ASSERT_EQ(hotkeyCommands().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(hotkeyCommands()[i].iniKey, expected[i].first);
        EXPECT_STREQ(hotkeyCommands()[i].command, expected[i].second);
    }
}

TEST(HotkeySettings, KeyTexts) {
    struct Case {
        const char* text;
        const char* portable; // "" when it names no key
    };
    const Case cases[] = {
        {"F8", "F8"},
        {"Ctrl+Alt+1", "Ctrl+Alt+1"},
        {"PgDown", "PgDown"},
        {"  shift+f12 ", "Shift+F12"},
        {"Meta+Space", "Meta+Space"},
        {"", ""},
        {"   ", ""},
        {"NoSuchKey", ""},
        {"Ctrl+K, Ctrl+C", ""}, // two keys in a row cannot be grabbed
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotkeyFromText(QString::fromLatin1(c.text)).toString(QKeySequence::PortableText),
                  QString::fromLatin1(c.portable))
            << c.text;
}

TEST(HotkeySettings, ReadsKeysGuardAndProblems) {
    const HotkeySettings s = readHotkeySettings(iniOf("[Hotkeys]\r\nOneTouch=F8\r\n"
                                                      "NextSong=Ctrl+Alt+PgDown\r\n"
                                                      "Copy=Gibberish+\r\n"
                                                      "RepeatGuardMs=0\r\n"));
    EXPECT_EQ(s.keyFor("one-touch"), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(s.keyFor("next-song"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_PageDown));
    EXPECT_TRUE(s.keyFor("copy").isEmpty());
    EXPECT_TRUE(s.keyFor("clock").isEmpty());
    EXPECT_EQ(s.repeatGuardMs, 0);
    ASSERT_EQ(s.problems.size(), 1);
    EXPECT_TRUE(s.problems[0].contains("Copy=Gibberish+")) << s.problems[0].toStdString();
    EXPECT_EQ(s.bindings.size(), hotkeyCommands().size());
}

TEST(HotkeySettings, RepeatGuardValues) {
    struct Case {
        const char* value;
        int ms;
        bool problem;
    };
    const Case cases[] = {
        {nullptr, kDefaultRepeatGuardMs, false},
        {"150", 150, false},
        {"0", 0, false},
        {"40", 40, false},
        {"99999", kMaxRepeatGuardMs, false},
        {"-5", kDefaultRepeatGuardMs, true},
        {"abc", kDefaultRepeatGuardMs, true},
    };
    for (const Case& c : cases) {
        IniFile ini;
        if (c.value)
            ini.writeString("Hotkeys", "RepeatGuardMs", QString::fromLatin1(c.value));
        const HotkeySettings s = readHotkeySettings(ini);
        EXPECT_EQ(s.repeatGuardMs, c.ms) << (c.value ? c.value : "(none)");
        EXPECT_EQ(s.problems.size(), c.problem ? 1 : 0) << (c.value ? c.value : "(none)");
    }
}

TEST(HotkeySettings, RoundTripThroughTheFile) {
    HotkeySettings s = readHotkeySettings(IniFile());
    s.setKey("one-touch", QKeySequence(Qt::Key_F8));
    s.setKey("tempo-up", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    s.setKey("previous-song", QKeySequence(Qt::Key_PageUp));
    s.repeatGuardMs = 80;
    IniFile ini;
    writeHotkeySettings(ini, s);
    const QString text = QString::fromLatin1(ini.toBytes());
    EXPECT_TRUE(text.contains("OneTouch=F8")) << text.toStdString();
    EXPECT_TRUE(text.contains("TempoUp=Ctrl+Alt+1")) << text.toStdString();
    EXPECT_TRUE(text.contains("PreviousSong=PgUp")) << text.toStdString();
    const HotkeySettings back = readHotkeySettings(IniFile::fromBytes(ini.toBytes()));
    for (const HotkeyBinding& b : s.bindings)
        EXPECT_EQ(back.keyFor(b.command), b.key) << b.command.toStdString();
    EXPECT_EQ(back.repeatGuardMs, 80);
    EXPECT_TRUE(back.problems.isEmpty());

    // A key cleared again is written empty.
    s.setKey("one-touch", QKeySequence());
    writeHotkeySettings(ini, s);
    EXPECT_TRUE(readHotkeySettings(ini).keyFor("one-touch").isEmpty());
    EXPECT_EQ(readHotkeySettings(ini).keyFor("tempo-up"),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
}

TEST(HotkeySettings, UntouchedFileStaysAsItWas) {
    const QByteArray before("[Form]\r\nTop=1\r\n");
    IniFile ini = IniFile::fromBytes(before);
    writeHotkeySettings(ini, readHotkeySettings(ini));
    EXPECT_EQ(ini.toBytes(), before);

    // Values the performer wrote by hand stay as written, the unreadable one too.
    const QByteArray hand("[Hotkeys]\r\nOneTouch=f8\r\nCopy=Gibberish+\r\nRepeatGuardMs=0x10\r\n");
    IniFile handIni = IniFile::fromBytes(hand);
    writeHotkeySettings(handIni, readHotkeySettings(handIni));
    EXPECT_TRUE(QString::fromLatin1(handIni.toBytes()).startsWith(QString::fromLatin1(hand)))
        << handIni.toBytes().toStdString();
    EXPECT_EQ(readHotkeySettings(handIni).keyFor("one-touch"), QKeySequence(Qt::Key_F8));
}

} // namespace
