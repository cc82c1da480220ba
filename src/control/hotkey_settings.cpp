/*
 * Reads and writes the [Hotkeys] section: one portable key text per command of hotkeyCommands(),
 * plus the repeat guard in milliseconds. Reading turns each text into a single-key sequence
 * through hotkeyFromText and adds a Japanese problem line for text that names no key, leaving that
 * binding empty. Writing leaves a file that never had the section alone while nothing differs from
 * the defaults. Otherwise it rewrites only values whose meaning differs from the settings, so a
 * performer's own spelling of a key survives.
 */
#include "control/hotkey_settings.h"

#include "settings/ini_file.h"

namespace lumicue {

namespace {

const QString kSection = QStringLiteral("Hotkeys");
const QString kGuardKey = QStringLiteral("RepeatGuardMs");

} // namespace

// Built once on the first call; this order is the order of HotkeySettings::bindings as
// readHotkeySettings fills them.
const std::vector<HotkeyCommand>& hotkeyCommands() {
    static const std::vector<HotkeyCommand> table = {
        {"OneTouch", "one-touch"},   {"Copy", "copy"},
        {"Clock", "clock"},          {"Start", "start"},
        {"Slower", "slower"},        {"Faster", "faster"},
        {"TempoDown", "tempo-down"}, {"TempoUp", "tempo-up"},
        {"Output", "output"},        {"Acknowledge", "acknowledge"},
        {"NextSong", "next-song"},   {"PreviousSong", "previous-song"},
    };
    return table;
}

// Linear search; an unknown command gives an empty sequence, the same as no key set.
QKeySequence HotkeySettings::keyFor(const QString& command) const {
    for (const HotkeyBinding& b : bindings)
        if (b.command == command)
            return b.key;
    return {};
}

// An unknown command changes nothing; no binding is added for it.
void HotkeySettings::setKey(const QString& command, const QKeySequence& key) {
    for (HotkeyBinding& b : bindings)
        if (b.command == command)
            b.key = key;
}

QKeySequence hotkeyFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // PortableText reads the same whatever the system's language: "Ctrl+Alt+1" gives one key with
    // two modifiers, while "Ctrl+A, B" has count 2 and is refused below.
    const QKeySequence key = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    // A chord of several keys cannot be grabbed, and an unknown name reads as Key_unknown.
    if (key.count() != 1 || key[0].key() == Qt::Key_unknown || key[0].key() == 0)
        return {};
    return key;
}

HotkeySettings readHotkeySettings(const IniFile& ini) {
    HotkeySettings settings;
    for (const HotkeyCommand& c : hotkeyCommands()) {
        const QString iniKey = QString::fromLatin1(c.iniKey);
        const QString text = ini.readString(kSection, iniKey, QString());
        HotkeyBinding binding{QString::fromLatin1(c.command), hotkeyFromText(text)};
        // Blank text is simply unset; only non-blank text that failed to read is reported.
        if (binding.key.isEmpty() && !text.trimmed().isEmpty())
            settings.problems << QStringLiteral("[Hotkeys] %1=%2 はキーとして読めないため、"
                                                "設定されていないものとして扱います。")
                                     .arg(iniKey, text.trimmed());
        settings.bindings.push_back(binding);
    }
    const QString guardText = ini.readString(kSection, kGuardKey, QString());
    if (!guardText.trimmed().isEmpty()) {
        // A negative or unreadable value keeps the default of 150; a larger one is capped, so 5000
        // reads as 2000.
        const std::optional<int> ms = parseProfileInteger(guardText.trimmed());
        if (ms && *ms >= 0)
            settings.repeatGuardMs = std::min(*ms, kMaxRepeatGuardMs);
        else
            settings.problems << QStringLiteral("[Hotkeys] RepeatGuardMs=%1 は 0 以上の数で"
                                                "ないため、%2 ミリ秒とします。")
                                     .arg(guardText.trimmed())
                                     .arg(kDefaultRepeatGuardMs);
    }
    return settings;
}

void writeHotkeySettings(IniFile& ini, const HotkeySettings& settings) {
    // present: the file already holds some value in this section, so writing would not create the
    // section from nothing.
    bool present = !ini.readString(kSection, kGuardKey, QString()).isEmpty();
    bool anyKey = false;
    for (const HotkeyCommand& c : hotkeyCommands())
        present = present ||
                  !ini.readString(kSection, QString::fromLatin1(c.iniKey), QString()).isEmpty();
    for (const HotkeyBinding& b : settings.bindings)
        anyKey = anyKey || !b.key.isEmpty();
    if (!present && !anyKey && settings.repeatGuardMs == kDefaultRepeatGuardMs)
        return;
    // A value that already reads as the key stays as written (and one that could not be read
    // stays for the performer to correct) unless a key was set in its place.
    for (const HotkeyCommand& c : hotkeyCommands()) {
        const QString iniKey = QString::fromLatin1(c.iniKey);
        const QString written = ini.readString(kSection, iniKey, QString());
        const QKeySequence key = settings.keyFor(QString::fromLatin1(c.command));
        // Compared by meaning, so a written key that reads as the same key stays as written. When
        // the section is being created, every command gets its line, since an empty text and an
        // empty key would otherwise compare equal.
        if (hotkeyFromText(written) != key || (written.isEmpty() && !present))
            ini.writeString(kSection, iniKey, key.toString(QKeySequence::PortableText));
    }
    const QString guard = ini.readString(kSection, kGuardKey, QString()).trimmed();
    // A guard that already reads as the same number is left as written; one that does not read at
    // all compares unequal and is replaced.
    if (parseProfileInteger(guard) != settings.repeatGuardMs)
        ini.writeInteger(kSection, kGuardKey, settings.repeatGuardMs);
}

} // namespace lumicue
