/*
 * Turns a Qt key sequence into the trigger text a desktop portal's shortcut request takes, and
 * builds the status sentence for a key handed to the desktop's shortcut service. portalTrigger
 * reads only the first chord. It writes modifier prefixes in a fixed order and then the key name
 * from xkbName, which uses a table for named keys, lower-cases letters, and otherwise falls back
 * to Qt's portable text. desktopShortcutStatusText picks a sentence from the answer's outcome. For
 * Unavailable it uses the same guidance hotkeyStatusText gives when no grab is possible.
 */
#include "control/desktop_shortcut_text.h"

#include "control/global_hotkeys.h"

#include <map>

namespace lumicue {

namespace {

// Qt's portable names that XKB spells otherwise; single characters are looked up by their
// XKB names below, everything else (F8, Home, Insert, Tab…) is the same in both.
QString xkbName(Qt::Key key, const QString& portable) {
    // Built once, on the first call; keyed by int, so the Qt::Key argument converts for the
    // lookup.
    static const std::map<int, QString> names = {
        {Qt::Key_PageDown, QStringLiteral("Next")},
        {Qt::Key_PageUp, QStringLiteral("Prior")},
        {Qt::Key_Escape, QStringLiteral("Escape")},
        {Qt::Key_Return, QStringLiteral("Return")},
        {Qt::Key_Enter, QStringLiteral("KP_Enter")},
        {Qt::Key_Backspace, QStringLiteral("BackSpace")},
        {Qt::Key_Delete, QStringLiteral("Delete")},
        {Qt::Key_Space, QStringLiteral("space")},
        {Qt::Key_Print, QStringLiteral("Print")},
        {Qt::Key_Pause, QStringLiteral("Pause")},
        {Qt::Key_Minus, QStringLiteral("minus")},
        {Qt::Key_Plus, QStringLiteral("plus")},
        {Qt::Key_Comma, QStringLiteral("comma")},
        {Qt::Key_Period, QStringLiteral("period")},
        {Qt::Key_Slash, QStringLiteral("slash")},
        {Qt::Key_Semicolon, QStringLiteral("semicolon")},
        {Qt::Key_Equal, QStringLiteral("equal")},
        {Qt::Key_BracketLeft, QStringLiteral("bracketleft")},
        {Qt::Key_BracketRight, QStringLiteral("bracketright")},
        {Qt::Key_Backslash, QStringLiteral("backslash")},
        {Qt::Key_Apostrophe, QStringLiteral("apostrophe")},
        {Qt::Key_QuoteLeft, QStringLiteral("grave")},
    };
    const auto it = names.find(key);
    if (it != names.end())
        return it->second;
    // Letters: XKB's names are the lower-case letters.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    // Anything else passes through as Qt wrote it, e.g. Qt::Key_F8 stays "F8".
    return portable;
}

} // namespace

QString portalTrigger(const QKeySequence& key) {
    // An empty sequence gives an empty trigger, with no modifier prefixes either.
    if (key.isEmpty())
        return {};
    // Only the first chord counts; any later chords of the sequence are ignored.
    const QKeyCombination c = key[0];
    const Qt::KeyboardModifiers m = c.keyboardModifiers();
    QString text;
    // The prefix order does not depend on how the keys were pressed: Shift+Ctrl+PageDown gives
    // "CTRL+SHIFT+Next".
    if (m.testFlag(Qt::ControlModifier))
        text += QStringLiteral("CTRL+");
    if (m.testFlag(Qt::AltModifier))
        text += QStringLiteral("ALT+");
    if (m.testFlag(Qt::ShiftModifier))
        text += QStringLiteral("SHIFT+");
    if (m.testFlag(Qt::MetaModifier))
        text += QStringLiteral("LOGO+");
    // The portable text is made from the bare key, without modifiers, so only the key's own name
    // reaches xkbName.
    return text + xkbName(c.key(), QKeySequence(c.key()).toString(QKeySequence::PortableText));
}

QString desktopShortcutStatusText(const QString& service, const DesktopShortcutAnswer& answer,
                                  const QString& command, const QKeySequence& key) {
    // Native text is used for display, so the modifier names follow the platform's own spelling.
    const QString shown = key.toString(QKeySequence::NativeText);
    using Outcome = DesktopShortcutAnswer::Outcome;
    switch (answer.outcome) {
    case Outcome::Pending:
        return QStringLiteral("%1 に %2 を登録しています…").arg(service, shown);
    case Outcome::Held:
        return QStringLiteral("%1 が %2 を受け持っています。").arg(service, shown);
    case Outcome::Changed:
        // given is the service's own text for the key it chose, shown unchanged.
        return QStringLiteral("%1 は %2 ではなく %3 に割り当てました。このキーで操作できます。")
            .arg(service, shown, answer.given);
    case Outcome::Refused:
        return QStringLiteral("%1 が %2 を受け付けませんでした（ほかの操作が使っているか、登録が"
                              "取り消されました）。別のキーを選ぶか、デスクトップのショートカット"
                              "設定に lumicue --action=%3 を登録してください。")
            .arg(service, shown, command);
    // Unavailable leaves the switch and falls through to the generic desktop-settings guidance
    // below.
    case Outcome::Unavailable:
        break;
    }
    // Without the service the desktop's own settings are the way, as on any Wayland desktop.
    return hotkeyStatusText(platform::HotkeyGrab::NotPossible, command, key);
}

} // namespace lumicue
