// The desktop's shortcut service: the portal's key text and what the page says of each answer.

#include "control/desktop_shortcut_text.h"
#include "control/global_hotkeys.h"

#include <gtest/gtest.h>

using namespace lumicue;
using Outcome = DesktopShortcutAnswer::Outcome;

TEST(DesktopShortcutText, PortalTriggersNameModifiersThenTheXkbKey) {
    const struct {
        const char* key;
        const char* trigger;
    } cases[] = {
        {"F8", "F8"},
        {"Ctrl+Alt+1", "CTRL+ALT+1"},
        {"Ctrl+Alt+PgDown", "CTRL+ALT+Next"},
        {"Shift+PgUp", "SHIFT+Prior"},
        {"Meta+A", "LOGO+a"},
        {"Ctrl+Shift+Space", "CTRL+SHIFT+space"},
        {"Alt+Return", "ALT+Return"},
        {"Ctrl+,", "CTRL+comma"},
        {"Home", "Home"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portalTrigger(QKeySequence::fromString(QString::fromLatin1(c.key),
                                                         QKeySequence::PortableText))
                      .toStdString(),
                  c.trigger)
            << c.key;
}

TEST(DesktopShortcutText, EachAnswerSaysWhoHoldsWhatOrWhatToDo) {
    const QString service = QStringLiteral("KDE のグローバルショートカット");
    const QKeySequence f8(Qt::Key_F8);
    const struct {
        DesktopShortcutAnswer answer;
        std::vector<QString> says;
        std::vector<QString> saysNot;
    } cases[] = {
        {{Outcome::Pending, {}},
         {service, QStringLiteral("登録しています")},
         {QStringLiteral("--action")}},
        {{Outcome::Held, {}},
         {service, QStringLiteral("F8 を受け持っています")},
         {QStringLiteral("--action")}},
        {{Outcome::Changed, QStringLiteral("Ctrl+F8")},
         {service, QStringLiteral("F8 ではなく Ctrl+F8")},
         {QStringLiteral("--action")}},
        {{Outcome::Refused, {}},
         {service, QStringLiteral("受け付けませんでした"),
          QStringLiteral("lumicue --action=one-touch")},
         {QStringLiteral("受け持って")}},
    };
    for (const auto& c : cases) {
        const QString text = desktopShortcutStatusText(service, c.answer, "one-touch", f8);
        for (const QString& part : c.says)
            EXPECT_TRUE(text.contains(part))
                << text.toStdString() << " lacks " << part.toStdString();
        for (const QString& part : c.saysNot)
            EXPECT_FALSE(text.contains(part)) << text.toStdString();
    }
    // No service after all: the field says what it says on any Wayland desktop.
    EXPECT_EQ(desktopShortcutStatusText(service, {Outcome::Unavailable, {}}, "one-touch", f8),
              hotkeyStatusText(platform::HotkeyGrab::NotPossible, "one-touch", f8));
}
