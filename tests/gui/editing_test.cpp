// The editing commands of the cue list on the real main window and split dialog.
#include "cues/form_cut.h"
#include "support/gui_fixture.h"
#include "support/print_qstring.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <optional>

using namespace lumicue;
using lumicue::testing::GuiFixture;

namespace {

const QString kDisp = QStringLiteral("表示");

class Editing : public GuiFixture {
protected:
    void import(const QString& script) {
        ui().Memo1->setPlainText(script);
        main().Btn_CopyStartClick();
        ASSERT_FALSE(main().cueList().isEmpty());
    }
    QStringList column(int field) {
        QStringList out;
        for (int i = 0; i < main().cueList().size(); ++i)
            out << main().GetItemLV(i, field);
        return out;
    }
    static QString rowText(const CueRow& r) {
        return QStringList({r.time, r.charCount, r.pre, r.text, r.byteCount, r.mode}).join('|');
    }
    QStringList dump() {
        QStringList out;
        for (const CueRow& r : main().cueList().rows())
            out << rowText(r);
        return out;
    }
    QStringList texts() { return column(1); }
    QStringList times() { return column(4); }
    QStringList marks() { return column(5); }
    QStringList modes() { return column(6); }
};

} // namespace

TEST_F(Editing, EditTurnsTheListBackIntoScriptText) {
    import("[00:01]a\n\n(00:02.50)b\nc\n[00:03]\n\n\n");
    ASSERT_EQ(main().cueList().size(), 7);
    main().Btn_EditClick();
    EXPECT_EQ(ui().Memo1->toPlainText(), "[00:01.00]a\n\n(00:02.50)b\nc\n");
    EXPECT_TRUE(main().cueList().isEmpty());
    EXPECT_EQ(ui().PageControl1->currentWidget(), ui().TabSheet1);

    // In the preparation view there is nothing to turn back: the memo stays as typed.
    ui().Memo1->setPlainText("typed but not imported");
    main().Btn_EditClick();
    EXPECT_EQ(ui().Memo1->toPlainText(), "typed but not imported");
    EXPECT_EQ(ui().PageControl1->currentWidget(), ui().TabSheet1);
}

TEST_F(Editing, DoubleClickJoinsWithinTheLimitAndAlwaysResizesColumns) {
    struct Case {
        int nextLength;
        bool joins;
    };
    for (const Case c : {Case{24, true}, Case{25, false}}) {
        import(QString("[00:01]") + QString(20, u'a') + "\n[00:02]" + QString(c.nextLength, u'b') +
               "\nlast\n");
        main().selectRow(0);
        for (int col = 0; col < CueListModel::ColumnCount; ++col)
            ui().ListView1->setColumnWidth(col, 3);
        main().ListView1DblClick();
        EXPECT_EQ(texts().size(), 3);
        EXPECT_EQ(texts().front().size(), c.joins ? 45 : 20) << c.nextLength;
        EXPECT_EQ(texts().back(), c.joins ? "" : "last");
        for (int col = 0; col < CueListModel::ColumnCount; ++col)
            EXPECT_GT(ui().ListView1->columnWidth(col), 3) << col;
        main().Btn_EditClick();
    }
}

TEST_F(Editing, JoinKeepsTheFirstRowsTimeAndMark) {
    import("[00:01]abc\n[00:02]def\n");
    main().selectRow(0);
    main().ListView1DblClick();
    EXPECT_EQ(texts(), QStringList({"abc def", ""}));
    EXPECT_EQ(times(), QStringList({"00:01.00", ""}));
    EXPECT_EQ(marks(), QStringList({"①", ""}));

    main().selectRow(1); // the last row
    main().ListView1DblClick();
    EXPECT_EQ(texts(), QStringList({"abc def", ""}));
}

TEST_F(Editing, SplitDialogMakesRowsWithTheMainWindowSteppedAsideMeanwhile) {
    import("[00:01]before\n(00:10)one two three\nafter\n");
    main().show();
    main().selectRow(1);
    bool minimisedDuringDialog = true;
    std::vector<std::string> callsDuringDialog;
    QString shownText;
    dialogs.onModal = [&](QDialog& dialog) {
        auto* cut = qobject_cast<TFormCut*>(&dialog);
        EXPECT_NE(cut, nullptr);
        if (!cut)
            return int(QDialog::Rejected);
        minimisedDuringDialog = main().isMinimized();
        for (const auto& call : platform.calls())
            callsDuringDialog.push_back(call.kind);
        shownText = cut->Memo1->toPlainText();
        cut->Memo1->setPlainText("one\ntwo\nthree\n");
        return int(QDialog::Accepted);
    };
    main().mnEditClick();
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_EQ(shownText, "one two three");
    EXPECT_FALSE(minimisedDuringDialog);
    EXPECT_EQ(callsDuringDialog, std::vector<std::string>{"stepAside"});
    EXPECT_EQ(platform.calls().back().kind, "comeBack");
    EXPECT_FALSE(main().isMinimized());
    EXPECT_TRUE(main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(FormCut->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    EXPECT_EQ(texts(), QStringList({"before", "one", "two", "three", "after"}));
    EXPECT_EQ(times(), QStringList({"00:01.00", "00:10.00", "99:99.99", "99:99.99", ""}));
    EXPECT_EQ(marks(), QStringList({"①", "②", "", "", ""}));
    EXPECT_EQ(modes(), QStringList({"", kDisp, "", "", ""}));
}

TEST_F(Editing, SplitTakesTheDialogsTextAsTyped) {
    struct Case {
        const char* what;
        QString row;
        std::optional<QString> typed; // nothing: confirmed as shown
        QStringList texts;
    };
    const Case cases[] = {
        {"confirmed unchanged", "\u00A0a\u00A0b\u00A0", std::nullopt, {"\u00A0a\u00A0b\u00A0"}},
        {"no-break spaces typed around and inside",
         "ab",
         "\u00A0x\u00A0\ny\u00A0z\n",
         {"\u00A0x\u00A0", "y\u00A0z"}},
        {"blanks still trimmed", "ab", "  p \n q", {"p", "q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main().cueList().clear();
        main().showPreparationView();
        import("[00:01]" + c.row + "\nlast\n");
        main().selectRow(0);
        QString shown;
        dialogs.onModal = [&](QDialog& dialog) {
            auto* cut = qobject_cast<TFormCut*>(&dialog);
            if (!cut)
                return int(QDialog::Rejected);
            shown = cut->Memo1->document()->toRawText();
            if (c.typed) {
                cut->Memo1->selectAll();
                cut->Memo1->insertPlainText(*c.typed);
            }
            return int(QDialog::Accepted);
        };
        main().mnEditClick();
        EXPECT_EQ(shown, c.row);
        EXPECT_EQ(texts(), c.texts + QStringList{"last"});
    }
}

TEST_F(Editing, CancelledSplitChangesNothingButRestoresTheWindow) {
    import("[00:01]abc\n");
    main().show();
    main().selectRow(0);
    dialogs.onModal = [&](QDialog& dialog) {
        qobject_cast<TFormCut*>(&dialog)->Memo1->setPlainText("x\ny");
        return int(QDialog::Rejected);
    };
    main().mnEditClick();
    EXPECT_EQ(texts(), QStringList({"abc"}));
    EXPECT_FALSE(main().isMinimized());
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(Editing, RowCommandsChangeTheSelectedRowOnly) {
    struct Case {
        void (TFormMain::*command)();
        int field;
        QString value;
    };
    const Case cases[] = {
        {&TFormMain::mnTimeSetClick, 4, "99:99.99"},
        {&TFormMain::mnTimeClearClick, 4, ""},
        {&TFormMain::mnDispModeClick, 6, kDisp},
        {&TFormMain::mnWrtModeClick, 6, ""},
    };
    for (const Case& c : cases) {
        for (const QString& script : {QString("[00:01]a\n(00:02)b\nc\n"), QString("a\nb\nc\n")}) {
            import(script);
            const QStringList before = dump();
            QStringList expected = before;
            CueRow changed = main().cueList().row(1);
            setCueField(changed, c.field, c.value);
            expected[1] = rowText(changed);

            main().selectRow(-1);
            (main().*c.command)();
            EXPECT_EQ(dump(), before);

            main().selectRow(1);
            (main().*c.command)();
            EXPECT_EQ(dump(), expected);
            main().Btn_EditClick();
        }
    }
}

TEST_F(Editing, EndMarksAndBulkModes) {
    import("[00:01]a\nb\n");
    main().selectRow(-1);
    main().mnEndmarkClick();
    main().mnEndmarkClick();
    EXPECT_EQ(texts(), QStringList({"a", "b", "@", "@"}));
    EXPECT_EQ(times(), QStringList({"00:01.00", "", "99:99.99", "99:99.99"}));

    main().mnAllDispClick();
    EXPECT_EQ(modes(), QStringList({kDisp, "", kDisp, kDisp}));
    const auto colour = [this](int row) {
        return main().cueList().data(main().cueList().index(row, 3), Qt::ForegroundRole);
    };
    EXPECT_EQ(colour(0).value<QBrush>().color(), QColor(0, 0, 255));
    EXPECT_EQ(colour(1).value<QBrush>().color(), QColor(0, 0, 0));
    main().mnAllWrtClick();
    EXPECT_EQ(modes(), QStringList({"", "", "", ""}));
}
