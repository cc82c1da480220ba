#pragma once
// Steps the delivery tests on a real desktop share (X11 and Windows): a script read and
// imported through the main window, and the target picked in the choice dialog.

#include "app/forms.h"
#include "delivery/form_list.h"
#include "support/gui_fixture.h"
#include "ui_form_list.h"
#include "ui_form_main.h"

#include <QFile>
#include <QTableWidget>

namespace lumicue::testing {

// "読込" on a file holding utf8, chosen as UTF8 in the open dialog, then "準備完了".
inline void readAndImportScript(ScriptedDialogs& dialogs, const QString& path,
                                const QByteArray& utf8) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(utf8);
    f.close();
    dialogs.nextOpenFile = OpenFileChoice{path, 1 /* UTF8 */};
    FormMain->controls().Btn_Read->click();
    FormMain->controls().Btn_CopyStart->click();
}

// Inside the open choice dialog: the captions it offers, in order; with pick, the row whose
// caption holds "SHOWROOM" is selected.
inline QStringList offeredCaptions(bool pick) {
    QStringList offered;
    QTableWidget* list = FormList->controls().ListView1;
    for (int i = 0; i < list->rowCount(); ++i) {
        offered.append(list->item(i, 0)->text());
        if (pick && list->item(i, 0)->text().contains(QStringLiteral("SHOWROOM")))
            list->selectRow(i);
    }
    return offered;
}

// "画面" with every listed window whose caption holds the title (in any case) selected in the
// choice dialog, then OK.
inline void chooseTargetTitled(ScriptedDialogs& dialogs, const QString& title) {
    dialogs.onModal = [title](QDialog&) {
        QTableWidget* list = FormList->controls().ListView1;
        list->clearSelection();
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->item(i, 0)->text().contains(title, Qt::CaseInsensitive))
                list->selectRow(i);
        return int(TFormList::ResultOK);
    };
    FormMain->controls().Btn_Sel->click();
    dialogs.onModal = nullptr;
}

} // namespace lumicue::testing
