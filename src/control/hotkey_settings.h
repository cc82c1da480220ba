#pragma once
// The global keys of the commands as the settings file keeps them: section [Hotkeys], one key
// per command in Qt's portable key text ("F8", "Ctrl+Alt+1", "PgDown"), and the repeat guard.

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumicue {

class IniFile;

inline constexpr int kDefaultRepeatGuardMs = 150;
// A longer guard would eat a performer's real second press.
inline constexpr int kMaxRepeatGuardMs = 2000;

struct HotkeyCommand {
    const char* iniKey;  // "OneTouch"
    const char* command; // "one-touch": the command's name on every way in
};

// The commands a global key can be set for, in the order the settings page lists them.
const std::vector<HotkeyCommand>& hotkeyCommands();

struct HotkeyBinding {
    QString command;
    QKeySequence key; // empty: no key set
};

struct HotkeySettings {
    std::vector<HotkeyBinding> bindings; // one per hotkeyCommands() entry, same order
    int repeatGuardMs = kDefaultRepeatGuardMs;
    // Japanese, one per value that could not be read (it counts as not set).
    QStringList problems;

    QKeySequence keyFor(const QString& command) const;
    void setKey(const QString& command, const QKeySequence& key);
};

// One key with its modifiers, or nothing for text that names none (or a sequence of several).
QKeySequence hotkeyFromText(const QString& text);

HotkeySettings readHotkeySettings(const IniFile& ini);
// Leaves the file untouched while no key is set and the guard is at its default and the
// section was never written, so the settings file of a performer who never used it stays.
void writeHotkeySettings(IniFile& ini, const HotkeySettings& settings);

} // namespace lumicue
