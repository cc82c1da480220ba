// Time shifting from the popup menu on the real main window and shift dialog.
#include "playback/form_shift.h"
#include "support/gui_fixture.h"
#include "support/print_qstring.h"

#include <QLineEdit>

using namespace lumicue;
using lumicue::testing::GuiFixture;

namespace {

class TimeShift : public GuiFixture {
protected:
    void import(const QString& script) {
        ui().Memo1->setPlainText(script);
        main().Btn_CopyStartClick();
    }
    QStringList times() {
        QStringList out;
        for (int i = 0; i < main().cueList().size(); ++i)
            out << main().GetItemLV(i, 4);
        return out;
    }
    // Answers the shift dialog with the new first time (nullopt: Cancel).
    void answer(std::optional<QString> newFirst) {
        dialogs.onModal = [this, newFirst](QDialog& dialog) {
            auto* shift = qobject_cast<TFormShift*>(&dialog);
            EXPECT_NE(shift, nullptr);
            if (!shift)
                return int(QDialog::Rejected);
            shownFirst = shift->LE_1st->text();
            shownUpdate = shift->LE_1stUpd->text();
            if (!newFirst)
                return int(QDialog::Rejected);
            shift->LE_1stUpd->setText(*newFirst);
            return int(QDialog::Accepted);
        };
    }
    QString shownFirst, shownUpdate;
};

} // namespace

TEST_F(TimeShift, NudgeMovesOnlyTheSelectedRow) {
    import("[01:23.45]a\n[01:23.05]b\nc\n[00:00.05]d\n");
    main().selectRow(0);
    main().mnTimePlusClick();
    main().selectRow(1);
    main().mnTimeMinusClick();
    main().selectRow(2);
    main().mnTimePlusClick();
    main().selectRow(3);
    main().mnTimeMinusClick();
    EXPECT_EQ(times(), QStringList({"01:23.55", "01:22.95", "00:00.10", "00:00.00"}));
    EXPECT_TRUE(dialogs.errors.isEmpty());

    main().selectRow(-1);
    main().mnTimePlusClick();
    EXPECT_EQ(times(), QStringList({"01:23.55", "01:22.95", "00:00.10", "00:00.00"}));
}

TEST_F(TimeShift, NudgeOnTheUnsetTimeShowsTheConversionError) {
    import("[99:99.99]@\n");
    main().selectRow(0);
    main().mnTimePlusClick();
    EXPECT_EQ(dialogs.errors,
              QStringList{QStringLiteral("'00:99:99.990' は日付または時刻ではありません")});
    EXPECT_EQ(times(), QStringList{"99:99.99"});
}

TEST_F(TimeShift, ShiftAllMovesEveryTimedRow) {
    import("intro\n[00:12.30]a\nb\n[00:15.00]c\n[99:99.99]@\n");
    answer(QStringLiteral("00:10.00"));
    main().mnAllTimeShiftClick();
    EXPECT_EQ(shownFirst, "00:12.30");
    EXPECT_EQ(shownUpdate, "00:12.30");
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(times(), QStringList({"", "00:10.00", "", "00:12.70", "99:99.99"}));

    answer(QStringLiteral("01:02.3"));
    main().mnAllTimeShiftClick();
    EXPECT_EQ(times(), QStringList({"", "01:02.03", "", "01:04.73", "99:99.99"}));
}

TEST_F(TimeShift, CancelOrNothingTimedOrABadTimeChangesNoRow) {
    import("[00:10.00]a\n[00:20.00]b\n[01:75]c\n");
    const QStringList before = times();
    answer(std::nullopt);
    main().mnAllTimeShiftClick();
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_EQ(times(), before);

    answer(QStringLiteral("00:05.00"));
    main().mnAllTimeShiftClick();
    EXPECT_EQ(dialogs.errors,
              QStringList{QStringLiteral("'00:01:75.000' は日付または時刻ではありません")});
    EXPECT_EQ(times(), before);

    answer(QStringLiteral("60:00.00"));
    main().mnAllTimeShiftClick();
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(times(), before);

    main().Btn_EditClick();
    import("a\nb\n");
    const int modals = dialogs.modalCount;
    main().mnAllTimeShiftClick();
    EXPECT_EQ(dialogs.modalCount, modals);
    EXPECT_EQ(times(), QStringList({"", ""}));
}
