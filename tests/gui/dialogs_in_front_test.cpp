// Qt's own texts speak the user's language, and every dialog opens in front of the main window.

#include "app/qt_translations.h"
#include "cues/form_cut.h"
#include "cues/form_save.h"
#include "delivery/form_list.h"
#include "playback/form_shift.h"
#include "support/gui_fixture.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>

using namespace lumicue;
using namespace lumicue::testing;

TEST(QtTranslationTest, AStandardButtonReadsJapaneseInAJapaneseLocale) {
    ASSERT_TRUE(installQtTranslations(*qApp, QLocale(QLocale::Japanese, QLocale::Japan)))
        << "qtbase_ja.qm not found (Debian package qt6-translations-l10n)";
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("はい(Y)"));
}

class DialogsInFrontTest : public GuiFixture {};

TEST_F(DialogsInFrontTest, DialogsAreOwnedByTheMainWindowOrKeptAboveIt) {
    // Owned: they open above the main window, which is always on top, and go with it.
    for (QWidget* dialog : {static_cast<QWidget*>(FormShift), static_cast<QWidget*>(FormSave)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        EXPECT_EQ(dialog->parentWidget(), FormMain);
        EXPECT_TRUE(dialog->isWindow());
    }
    // Those shown while the main window steps aside are kept above every window instead:
    // owned, they would be lowered with it.
    for (QWidget* dialog : {static_cast<QWidget*>(FormCut), static_cast<QWidget*>(FormList)})
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            << dialog->objectName().toStdString();
    EXPECT_EQ(main().openDialog().parentWidget(), FormMain);
}
