#include "delivery/title_filter.h"
#include "delivery_fixture.h"

#include <QTest>

using namespace lumicue;
using namespace lumicue::testing;

namespace {

class TargetChoiceTest : public DeliveryFixture {
protected:
    void SetUp() override {
        DeliveryFixture::SetUp();
        platform.addWindow(50, u"");
        platform.addWindow(51, u"ShowRoom (hidden)");
        platform.addWindow(52, u"ｓｈｏｗｒｏｏｍ 全角");
        platform.addWindow(53, u"ＳＨＯＷＲＯＯＭ 全角大文字");
    }

    static QStringList captions() {
        QStringList out;
        auto* list = FormList->controls().ListView1;
        for (int i = 0; i < list->rowCount(); ++i)
            out << list->item(i, 0)->text();
        return out;
    }

    // Answers the dialog openings in turn; each step sees the dialog, then gives its result.
    void answer(std::vector<std::function<int()>> steps) {
        auto shared = std::make_shared<std::vector<std::function<int()>>>(std::move(steps));
        dialogs.onModal = [shared, i = std::size_t{0}](QDialog&) mutable {
            return i < shared->size() ? (*shared)[i++]() : int(TFormList::ResultCancel);
        };
    }
};

TEST_F(TargetChoiceTest, FirstOpeningListsTheFilteredTitlesAndOkChoosesTheRow) {
    QString editAtOpen;
    QStringList rowsAtOpen;
    bool minimised = true, hidden = true, buttonsDuring = true, watchdogDuring = true;
    std::vector<std::string> callsDuring;
    QString panelsDuring;
    answer({[&] {
        editAtOpen = FormList->controls().EditWin->text();
        rowsAtOpen = captions();
        minimised = main().isMinimized();
        hidden = main().isHidden();
        for (const auto& call : platform.calls())
            callsDuring.push_back(call.kind);
        buttonsDuring = targetButtonsEnabled();
        watchdogDuring = main().Timer2.isActive();
        panelsDuring = panels();
        FormList->controls().ListView1->selectRow(0);
        return int(TFormList::ResultOK);
    }});
    main().show();
    main().Btn_SelClick();
    const auto mainWindow = static_cast<platform::WindowHandle>(main().winId());

    EXPECT_EQ(editAtOpen, QStringLiteral("SHOWROOM"));
    EXPECT_EQ(rowsAtOpen, (QStringList{QStringLiteral("LIVE - SHOWROOM - BROWSER"),
                                       QStringLiteral("SHOWROOM (HIDDEN)")}));
    // Out of the way without being minimised or hidden: a restore is not reliable everywhere.
    EXPECT_FALSE(minimised);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(callsDuring, std::vector<std::string>{"stepAside"});
    EXPECT_FALSE(buttonsDuring);
    EXPECT_FALSE(watchdogDuring);
    EXPECT_EQ(panelsDuring, kNoTargetLook);
    EXPECT_TRUE(FormList->windowFlags() & Qt::WindowStaysOnTopHint);

    EXPECT_EQ(main().sender().target(), kTarget);
    EXPECT_TRUE(main().sender().outputOn());
    EXPECT_TRUE(targetButtonsEnabled());
    EXPECT_TRUE(main().Timer2.isActive());
    EXPECT_EQ(main().Timer2.interval(), 200);
    EXPECT_EQ(panels(), kOutputOnLook);
    EXPECT_FALSE(main().isMinimized());
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(main().windowFlags() & Qt::WindowStaysOnTopHint);
    // The main window steps aside and comes back; the target is only watched for its end,
    // not raised or activated.
    std::vector<std::pair<std::string, platform::WindowHandle>> calls;
    for (const auto& call : platform.calls())
        calls.emplace_back(call.kind, call.window);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, platform::WindowHandle>>{
                         {"stepAside", mainWindow}, {"comeBack", mainWindow}, {"watch", kTarget}}));
}

TEST_F(TargetChoiceTest, RereadUpperCasesAndStoresTheFilter) {
    QStringList rowsSecond, rowsThird, rowsFourth;
    QString editSecond;
    answer({
        [] {
            FormList->controls().EditWin->setText(QStringLiteral("ｓｈｏｗｒｏｏｍ"));
            return int(TFormList::ResultReread);
        },
        [&] {
            editSecond = FormList->controls().EditWin->text();
            rowsSecond = captions();
            FormList->controls().EditWin->setText(QStringLiteral("live"));
            return int(TFormList::ResultReread);
        },
        [&] {
            rowsThird = captions();
            FormList->controls().EditWin->clear();
            return int(TFormList::ResultReread);
        },
        [&] {
            rowsFourth = captions();
            return int(TFormList::ResultCancel);
        },
    });
    main().Btn_SelClick();

    EXPECT_EQ(editSecond, QStringLiteral("ＳＨＯＷＲＯＯＭ"));
    // Full-width titles match in either letter case.
    EXPECT_EQ(rowsSecond, (QStringList{QStringLiteral("ＳＨＯＷＲＯＯＭ 全角"),
                                       QStringLiteral("ＳＨＯＷＲＯＯＭ 全角大文字")}));
    EXPECT_EQ(rowsThird, QStringList{QStringLiteral("LIVE - SHOWROOM - BROWSER")});
    EXPECT_TRUE(rowsFourth.isEmpty());
    EXPECT_EQ(dialogs.modalCount, 4);
    EXPECT_EQ(main().titleFilter, QString());
}

TEST_F(TargetChoiceTest, TypedFilterWithoutRereadIsDropped) {
    answer({[] {
        FormList->controls().EditWin->setText(QStringLiteral("terminal"));
        return int(TFormList::ResultCancel);
    }});
    main().Btn_SelClick();
    QString editAtNextOpen;
    answer({[&] {
        editAtNextOpen = FormList->controls().EditWin->text();
        return int(TFormList::ResultCancel);
    }});
    main().Btn_SelClick();
    EXPECT_EQ(editAtNextOpen, QStringLiteral("SHOWROOM"));
}

TEST_F(TargetChoiceTest, CancelOrOkWithoutRowLeavesNoTarget) {
    struct Case {
        const char* name;
        int result;
    };
    for (const Case& c :
         {Case{"cancel", TFormList::ResultCancel}, Case{"ok without row", TFormList::ResultOK},
          Case{"closed by the frame", -1}}) {
        SCOPED_TRACE(c.name);
        chooseTarget();
        ASSERT_EQ(main().sender().target(), kTarget);
        platform::WindowHandle targetDuring = 0;
        answer({[&] {
            targetDuring = main().sender().target();
            if (c.result < 0) {
                FormList->reject();
                return FormList->result();
            }
            return c.result;
        }});
        main().Btn_SelClick();

        // The earlier choice holds while the dialog is open.
        EXPECT_EQ(targetDuring, kTarget);
        EXPECT_EQ(main().sender().target(), 0u);
        EXPECT_FALSE(main().sender().outputOn());
        EXPECT_FALSE(targetButtonsEnabled());
        EXPECT_FALSE(main().Timer2.isActive());
        EXPECT_EQ(panels(), kNoTargetLook);
    }
}

// Enter in the open choice is its OK: the row offered stands chosen.
TEST_F(TargetChoiceTest, EnterInTheChoiceTakesTheRowOffered) {
    answer({[&] {
        FormList->show();
        FormList->controls().ListView1->selectRow(0);
        FormList->controls().ListView1->setFocus();
        QTest::keyClick(FormList->controls().ListView1, Qt::Key_Return);
        return FormList->result();
    }});
    main().Btn_SelClick();
    EXPECT_NE(main().sender().target(), 0u);
    EXPECT_TRUE(targetButtonsEnabled());
}

} // namespace

// Two browser windows on the same page: the dialog tells them apart, and the one in front last
// is marked and stands chosen, so a plain OK picks it rather than the older twin.
TEST_F(TargetChoiceTest, SameTitledTwinsAreToldApartAndTheLastUsedStandsChosen) {
    constexpr platform::WindowHandle kOlder = 60, kNewer = 61;
    platform.addWindow(kOlder, u"Live - showroom - Browser");
    platform.addWindow(kNewer, u"Live - showroom - Browser");
    platform.identities[kOlder] = {300, u"Firefox-esr"};
    platform.identities[kNewer] = {300, u"Firefox-esr"};
    platform.descriptions[kOlder] = {0, 0, 1280, 720, 0};
    platform.descriptions[kNewer] = {100, 80, 960, 600, 1};
    platform.recentUse = {kOther, kNewer, kTarget, kOlder};

    QList<QStringList> cells;
    int selectedAtOpen = -2;
    answer({[&] {
        auto* list = FormList->controls().ListView1;
        for (int i = 0; i < list->rowCount(); ++i)
            cells.append(
                {list->item(i, 0)->text(), list->item(i, 1)->text(), list->item(i, 2)->text()});
        const auto selected = list->selectionModel()->selectedRows();
        selectedAtOpen = selected.size() == 1 ? selected.front().row() : -1;
        return int(TFormList::ResultOK);
    }});
    main().Btn_SelClick();

    EXPECT_EQ(FormList->controls().ListView1->columnCount(), 3);
    ASSERT_EQ(cells.size(), 4);
    // Enumeration order stays; the twins differ by their descriptions.
    EXPECT_EQ(cells[2], (QStringList{QStringLiteral("LIVE - SHOWROOM - BROWSER"),
                                     QStringLiteral("Firefox-esr"),
                                     QStringLiteral("1280×720 (0, 0)・ワークスペース 1")}));
    EXPECT_EQ(
        cells[3],
        (QStringList{QStringLiteral("LIVE - SHOWROOM - BROWSER"), QStringLiteral("Firefox-esr"),
                     QStringLiteral("最後に使用・960×600 (100, 80)・ワークスペース 2")}));
    EXPECT_EQ(selectedAtOpen, 3);
    EXPECT_EQ(main().sender().target(), kNewer);
    EXPECT_EQ(main().sender().targetIdentity(), (platform::WindowIdentity{300, u"Firefox-esr"}));

    // Where the system cannot tell which was last in front, nothing stands chosen.
    platform.recentUse.clear();
    answer({[&] {
        selectedAtOpen = static_cast<int>(
            FormList->controls().ListView1->selectionModel()->selectedRows().size());
        return int(TFormList::ResultOK);
    }});
    main().Btn_SelClick();
    EXPECT_EQ(selectedAtOpen, 0);
    EXPECT_EQ(main().sender().target(), 0u);
}
