/*
 * Drives the main window's manual sends (one-touch, copy, counter, fixed phrase and the two
 * guidance texts) against the fake platform and dialogs of DeliveryFixture. Each test emits a
 * press on its button, then calls sends.settle() to run the queued send to its end.
 * sends.afterStep lets a test look at the window while a send is between phases. What went out is
 * read back from the recorded clipboard texts and platform calls, such as key presses and raises.
 * Failures are read from dialogs.errors.
 */
#include "delivery_fixture.h"

#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

using namespace lumicue;
using namespace lumicue::testing;

namespace {

class ManualSendTest : public DeliveryFixture {
protected:
    // chooseTarget picks the target window before each test, and the recorded calls are cleared
    // after it, so the counts in each test cover only its own presses.
    void SetUp() override {
        DeliveryFixture::SetUp();
        chooseTarget();
        platform.clearCalls();
    }

    // Returns the last clipboard text, or a marker string when nothing was put there, so a missing
    // send shows up as a readable mismatch.
    QString lastSent() {
        const auto texts = clipboardTexts();
        return texts.empty() ? QStringLiteral("<nothing>") : texts.back();
    }
};

// Rows 1, 2 and 4 are empty, and one-touch steps over them when it moves on.
TEST_F(ManualSendTest, OneTouchSendsTheRowAndWalksToTheNextRowWithText) {
    setRows({{QStringLiteral("abc"), QStringLiteral("①")},
             {QString(), QString()},
             {QString(), QString()},
             {QStringLiteral("def"), QStringLiteral("②")},
             {QString(), QString()}});
    main().show();
    main().selectRow(0);

    // Flags written by the hook during sends; the copy flag starts true, so only an observed step
    // can turn it false.
    bool asideDuringSend = false, visibleDuringSend = false;
    bool copyEnabledDuringSend = true, anEnabledDuringSend = false;
    sends.afterStep = [&] {
        const InjectionPhase phase = main().sender().phase();
        // Only the phases between Start and Done are sampled, while the send is under way.
        if (phase == InjectionPhase::Start || phase == InjectionPhase::Done)
            return;
        // Out of the way but still shown: never minimised or unmapped.
        asideDuringSend = steppedAside(platform);
        visibleDuringSend = main().isVisible();
        copyEnabledDuringSend = ui().Btn_Copy->isEnabled() || ui().Btn_One->isEnabled() ||
                                ui().Btn_Clear->isEnabled() || ui().Btn_CopyStart->isEnabled() ||
                                ui().Btn_Count->isEnabled();
        anEnabledDuringSend = ui().Btn_An->isEnabled();
    };

    struct Step {
        QString sent;
        int selectedAfter;
    };
    // Example: from row 0, the next row with text is row 3; from row 3 only the empty row 4
    // follows, so the selection wraps to row 0.
    const Step steps[] = {
        {QStringLiteral("♪① abc"), 3},
        {QStringLiteral("♪② def"), 0}, // only empty rows follow: back to the first
        {QStringLiteral("♪① abc"), 3},
    };
    for (const Step& step : steps) {
        emit ui().Btn_One->clicked();
        // The line is shown and the selection moves at the press; the send follows.
        EXPECT_EQ(ui().LECopy->text(), step.sent);
        EXPECT_EQ(main().selectedRow(), step.selectedAfter);
        // One-touch is disabled as soon as it is pressed, before the send settles.
        EXPECT_FALSE(ui().Btn_One->isEnabled());
        sends.settle();
        EXPECT_EQ(lastSent(), step.sent);
        EXPECT_EQ(ui().LECopy->text(), step.sent);
        EXPECT_EQ(main().selectedRow(), step.selectedAfter);
    }
    EXPECT_TRUE(asideDuringSend);
    EXPECT_TRUE(visibleDuringSend);
    EXPECT_FALSE(steppedAside(platform));
    EXPECT_FALSE(copyEnabledDuringSend);
    EXPECT_TRUE(anEnabledDuringSend);
    EXPECT_TRUE(main().isVisible());
    for (QWidget* button :
         {ui().Btn_One, ui().Btn_Copy, ui().Btn_Clear, ui().Btn_CopyStart, ui().Btn_Count})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    // Ctrl+V and Enter (the start-up setting) into the target, three times.
    const auto keys = platform.callsOfKind("key");
    // Three sends give 18 key calls, six per send, and every one of them is aimed at the target.
    EXPECT_EQ(keys.size(), 18u);
    for (const auto& key : keys)
        EXPECT_EQ(key.window, kTarget);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// The performer walks the song with the keyboard: the button disabled during its own send must
// not pass the focus on to "時間セット", where the next Space would stamp a time.
TEST_F(ManualSendTest, SpaceThreeTimesOnOneTouchSendsThreeConsecutiveLines) {
    // Four rows but only three presses, so the selection ends on row 3.
    setRows({{QStringLiteral("one"), QStringLiteral("①")},
             {QStringLiteral("two"), QStringLiteral("②")},
             {QStringLiteral("three"), QStringLiteral("③")},
             {QStringLiteral("four"), QStringLiteral("④")}});
    // Each row gets its own time in column 4, e.g. "00:02.00" for row 1, so any stray stamp would
    // show.
    for (int i = 0; i < main().cueList().size(); ++i)
        main().cueList().setField(i, 4, QStringLiteral("00:0%1.00").arg(i + 1));
    main().show();
    main().selectRow(0);
    // Focus is put on the one-touch button so that Space presses it.
    ui().Btn_One->setFocus();
    ASSERT_EQ(main().focusWidget(), ui().Btn_One);

    QWidget* focusDuringSend = ui().Btn_One;
    // While the send runs, the window must have no focus widget at all, so no other button
    // inherits the focus.
    sends.afterStep = [&] {
        if (main().sender().phase() != InjectionPhase::Done)
            focusDuringSend = main().focusWidget();
    };
    for (int press = 0; press < 3; ++press) {
        QWidget* focused = main().focusWidget();
        ASSERT_NE(focused, nullptr) << press;
        // Space goes to whichever widget has focus; after the send, focus must be back on Btn_One
        // so the next press hits it again.
        QTest::keyClick(focused, Qt::Key_Space);
        sends.settle();
        EXPECT_EQ(focusDuringSend, nullptr) << press;
        EXPECT_EQ(main().focusWidget(), ui().Btn_One) << press;
    }
    EXPECT_EQ(clipboardTexts(),
              (std::vector<QString>{QStringLiteral("♪① one"), QStringLiteral("♪② two"),
                                    QStringLiteral("♪③ three")}));
    EXPECT_EQ(main().selectedRow(), 3);
    // No time was stamped over the rows.
    for (int i = 0; i < main().cueList().size(); ++i)
        EXPECT_EQ(main().cueList().field(i, 4), QStringLiteral("00:0%1.00").arg(i + 1)) << i;
}

// A table of one-touch presses on a two-row list, checking the outgoing line, LECopy and where the
// selection moves.
TEST_F(ManualSendTest, OutgoingTextOfTheCurrentRow) {
    struct Case {
        const char* name;
        QString text, mark;
        int selected; // -1: none
        bool countMarkBox;
        const char* lastCopy;
        QString sent;
        int selectedAfter = 1;
    };
    // Example: prefix "♪", mark "①" and text "abc" give "♪① abc", and with the count box off the
    // mark is dropped. A line equal to the last one in LECopy gets a "." added, while after a
    // dotted line the plain line differs and goes out as it is. With no row selected the first row
    // is sent, and from the last row the selection wraps to 0.
    const Case cases[] = {
        {"start-up settings", QStringLiteral("abc"), QStringLiteral("①"), 0, true, "",
         QStringLiteral("♪① abc")},
        {"count mark off", QStringLiteral("abc"), QStringLiteral("①"), 0, false, "",
         QStringLiteral("♪ abc")},
        {"no row selected", QStringLiteral("abc"), QStringLiteral("①"), -1, true, "",
         QStringLiteral("♪① abc")},
        {"repeat", QStringLiteral("abc"), QString(), 0, true, "♪ abc", QStringLiteral("♪ abc.")},
        {"after a repeat", QStringLiteral("abc"), QString(), 0, true, "♪ abc.",
         QStringLiteral("♪ abc")},
        {"end mark", QStringLiteral("@"), QString(), 0, true, "", QStringLiteral("♪ @")},
        {"empty text", QString(), QStringLiteral("③"), 0, true, "", QStringLiteral("♪③ ")},
        {"last row", QStringLiteral("abc"), QStringLiteral("①"), 1, true, "",
         QStringLiteral("♪ next"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case resets the list to the case's own row followed by a "next" row.
        setRows({{c.text, c.mark}, {QStringLiteral("next"), QString()}});
        main().selectRow(c.selected);
        ui().CheckBoxCountChar->setChecked(c.countMarkBox);
        ui().LECopy->setText(QString::fromUtf8(c.lastCopy));
        emit ui().Btn_One->clicked();
        sends.settle();
        EXPECT_EQ(lastSent(), c.sent);
        EXPECT_EQ(ui().LECopy->text(), c.sent);
        EXPECT_EQ(main().selectedRow(), c.selectedAfter);
    }
}

TEST_F(ManualSendTest, DisplayOnlyRowIsSentByOneTouch) {
    setRows({{QStringLiteral("見るだけ"), QString()}});
    // Setting column 6 of the row to "表示" does not stop one-touch from sending it.
    main().SetItemLV(0, 6, QStringLiteral("表示"));
    emit ui().Btn_One->clicked();
    sends.settle();
    EXPECT_EQ(lastSent(), QStringLiteral("♪ 見るだけ"));
}

TEST_F(ManualSendTest, FailedOneTouchReportsAndGivesTheWindowBack) {
    setRows({{QStringLiteral("abc"), QString()}, {QStringLiteral("def"), QString()}});
    ui().LECopy->setText(QStringLiteral("♪ 前の行"));
    // With foreground switching refused, the target cannot be brought to the front, so the send
    // fails.
    platform.foregroundSwitchAllowed = false;
    bool visibleAtError = false;
    // The error hook records whether the window was back on screen by the time the error was
    // shown.
    dialogs.onError = [&](const QString&) { visibleAtError = main().isVisible(); };
    emit ui().Btn_One->clicked();
    sends.settle();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(visibleAtError);
    // The row that did not go out is still the next one, and the repeat rule still compares
    // with the last line that did.
    EXPECT_EQ(main().selectedRow(), 0);
    EXPECT_EQ(ui().LECopy->text(), QStringLiteral("♪ 前の行"));
    EXPECT_TRUE(dialogs.errors.front().contains(QStringLiteral("送信できませんでした")));
    // No keys reached any window, and both buttons are enabled again.
    EXPECT_TRUE(platform.callsOfKind("key").empty());
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(ui().Btn_One->isEnabled());
    EXPECT_TRUE(ui().Btn_Copy->isEnabled());
}

// A clock line fired while the press waits its turn is the last line shown; the failed press
// must not put the older text back over it (nor over the clock's own miss notice).
TEST_F(ManualSendTest, FailedOneTouchKeepsALineTheClockFiredMeanwhile) {
    setRows({{QStringLiteral("abc"), QString()}, {QStringLiteral("def"), QString()}});
    main().selectRow(0);
    ui().LECopy->setText(QStringLiteral("♪ 前の行"));
    platform.foregroundSwitchAllowed = false;
    // The press is queued and left unsettled, so the clock's line below goes in while the press
    // waits.
    emit ui().Btn_One->clicked();
    // The clock fires before the press's send has begun.
    ui().LECopy->setText(QStringLiteral("♪ 時計の行"));
    // The clock's line is put in LECopy and sent the way the clock sends it, queued behind the
    // press.
    main().SendTextTime(QStringLiteral("♪ 時計の行"));
    sends.settle();
    // The failed press leaves the clock's line in LECopy behind a miss notice, and the selection
    // stays on row 0.
    EXPECT_EQ(ui().LECopy->text(),
              QStringLiteral("未送信: 送信先のウィンドウが前面にありません / ♪ 時計の行"));
    EXPECT_EQ(main().selectedRow(), 0);
    EXPECT_EQ(dialogs.errors.size(), 1);
    // The press's line and the clock's line both reached the clipboard, in that order.
    EXPECT_EQ(clipboardTexts(),
              (std::vector<QString>{QStringLiteral("♪ abc"), QStringLiteral("♪ 時計の行")}));
}

// The watchdog may drop a closed target after a press and before its send begins; the line was
// meant for that target, so it must not go to the window in front as a send without target
// would.
TEST_F(ManualSendTest, WatchdogBeforeTheSendBeginsDoesNotTurnItIntoOneWithoutTarget) {
    // The three kinds of press that queue a send to the chosen target.
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"one-touch", [this] { emit ui().Btn_One->clicked(); }},
        {"fixed phrase", [this] { emit ui().ButtonSendKao->clicked(); }},
        {"counter", [this] { emit ui().Btn_Count->clicked(); }},
    };
    for (const auto& [name, press] : presses) {
        // The previous round closed the target, so it is added again before it is chosen.
        if (!platform.windowExists(kTarget))
            platform.addWindow(kTarget, u"Live - showroom - Browser");
        chooseTarget();
        setRows({{QStringLiteral("abc"), QString()}});
        ui().EditKao->setText(QStringLiteral("(^^)"));
        const auto target = main().sender().target();
        // A second window is put in front, where a send without a target would go.
        platform.addWindow(0x999, u"bystander");
        platform.foreground = 0x999;
        platform.clearCalls();
        dialogs.errors.clear();
        press();
        // The target closes after the press but before the send settles, and Timer2Timer runs the
        // watchdog that drops it.
        platform.closeWindow(target);
        main().Timer2Timer();
        sends.settle();
        // The target is cleared, no keys are sent anywhere, and exactly one error is reported.
        EXPECT_EQ(main().sender().target(), 0u) << name;
        EXPECT_TRUE(platform.callsOfKind("key").empty()) << name;
        EXPECT_EQ(dialogs.errors.size(), 1) << name;
        // The bystander is closed so that the next round adds it afresh.
        platform.closeWindow(0x999);
    }
}

TEST_F(ManualSendTest, OneTouchAndCopyOnAnEmptyListDoNothing) {
    // With no rows, neither press calls the platform or fills LECopy, and one-touch is not left
    // disabled.
    setRows({});
    emit ui().Btn_One->clicked();
    emit ui().Btn_Copy->clicked();
    EXPECT_TRUE(platform.calls().empty());
    EXPECT_TRUE(ui().Btn_One->isEnabled());
    EXPECT_TRUE(ui().LECopy->text().isEmpty());
}

TEST_F(ManualSendTest, CopyPutsPrefixAndTextOnTheClipboardAndMovesOn) {
    // Copy puts the line only on the clipboard and moves the selection on.
    setRows({{QStringLiteral("abc"), QStringLiteral("①")},
             {QString(), QString()},
             {QStringLiteral("def"), QString()}});
    ui().LECopy->setText(QStringLiteral("♪ abc"));
    struct Step {
        int select;
        QString copied;
        int selectedAfter;
    };
    const Step steps[] = {
        {0, QStringLiteral("♪ abc"), 1}, // no count mark, no repeat rule
        {0, QStringLiteral("♪ abc"), 1},
        {1, QStringLiteral("♪ "), 2}, // empty rows are not skipped
        {2, QStringLiteral("♪ def"), 0},
        {-1, QStringLiteral("♪ abc"), 1}, // no row selected: the first row
    };
    for (const Step& step : steps) {
        main().selectRow(step.select);
        emit ui().Btn_Copy->clicked();
        EXPECT_EQ(lastSent(), step.copied);
        EXPECT_EQ(ui().LECopy->text(), step.copied);
        EXPECT_EQ(main().selectedRow(), step.selectedAfter);
    }
    // With the prefix box unchecked, the text goes out bare.
    ui().CheckBoxPre->setChecked(false);
    main().selectRow(0);
    emit ui().Btn_Copy->clicked();
    EXPECT_EQ(lastSent(), QStringLiteral("abc"));
    // Nothing goes to the target.
    EXPECT_TRUE(platform.callsOfKind("key").empty());
    EXPECT_TRUE(platform.callsOfKind("raise").empty());
}

TEST_F(ManualSendTest, CopyWithRefusedClipboardShowsTheReasonAndStays) {
    setRows({{QStringLiteral("abc"), QString()}, {QStringLiteral("def"), QString()}});
    main().selectRow(0);
    // The platform's clipboard error text is shown exactly as given, and the selection does not
    // move.
    platform.clipboardError = u"クリップボードを開けません";
    emit ui().Btn_Copy->clicked();
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("クリップボードを開けません")});
    EXPECT_EQ(main().selectedRow(), 0);
}

TEST_F(ManualSendTest, CounterSendsTheParsedNumberThenCountsUp) {
    struct Case {
        const char* edit;
        const char* sent;
        const char* after;
    };
    // Examples: "" and "abc" both send 1, "007" sends 7, "0x10" sends 16 and " 41" sends 41; after
    // "2147483647" the edit shows "2147483648", so the count does not wrap at the 32-bit limit.
    const Case cases[] = {
        {"", "1", "2"},
        {"007", "7", "8"},
        {"abc", "1", "2"},
        {"-1", "-1", "0"},
        {"0x10", "16", "17"},
        {" 41", "41", "42"},
        {"2147483647", "2147483647", "2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        ui().EditCount->setText(QString::fromUtf8(c.edit));
        emit ui().Btn_Count->clicked();
        sends.settle();
        EXPECT_EQ(lastSent(), QString::fromUtf8(c.sent));
        EXPECT_EQ(ui().EditCount->text(), QString::fromUtf8(c.after));
    }
    // Counter sends leave LECopy empty.
    EXPECT_TRUE(ui().LECopy->text().isEmpty());

    // A count that did not go out is offered again.
    platform.foregroundSwitchAllowed = false;
    // With switching refused and another window in front, the send fails and the edit keeps 5.
    platform.foreground = kOther;
    ui().EditCount->setText(QStringLiteral("5"));
    emit ui().Btn_Count->clicked();
    sends.settle();
    EXPECT_EQ(ui().EditCount->text(), QStringLiteral("5"));
    EXPECT_EQ(dialogs.errors.size(), 1);

    // Two presses before the first send is done send two numbers, in press order.
    platform.foregroundSwitchAllowed = true;
    platform.clearCalls();
    // Two presses are queued before the send settles: 5 and 6 go out in press order, leaving 7 in
    // the edit.
    emit ui().Btn_Count->clicked();
    emit ui().Btn_Count->clicked();
    sends.settle();
    EXPECT_EQ(clipboardTexts(), (std::vector<QString>{QStringLiteral("5"), QStringLiteral("6")}));
    EXPECT_EQ(ui().EditCount->text(), QStringLiteral("7"));
}

// The guidance texts go out exactly as set, newline included, with no prefix or count mark, and
// neither LECopy nor the selection changes.
TEST_F(ManualSendTest, GuidanceTextsGoOutUnchanged) {
    setRows({{QStringLiteral("abc"), QStringLiteral("①")}, {QStringLiteral("def"), QString()}});
    main().selectRow(1);
    ui().LECopy->setText(QStringLiteral("前の行"));
    main().InfoText1 = QStringLiteral("ご視聴ありがとうございます");
    main().InfoText2 = QStringLiteral("次は\n二曲目");
    emit ui().Btn_An->clicked();
    sends.settle();
    EXPECT_EQ(lastSent(), main().InfoText1);
    emit ui().Btn_An2->clicked();
    sends.settle();
    EXPECT_EQ(lastSent(), main().InfoText2);
    EXPECT_EQ(ui().LECopy->text(), QStringLiteral("前の行"));
    EXPECT_EQ(main().selectedRow(), 1);
    // Twelve key calls for two sends, six per send.
    EXPECT_EQ(platform.callsOfKind("key").size(), 12u);
}

// The start button empties the script and the list and shows only page 0 of the first two, while
// the chosen target and the output state are kept.
TEST_F(ManualSendTest, BackToPreparationEmptiesScriptAndList) {
    setRows({{QStringLiteral("abc"), QString()}});
    ui().Memo1->setPlainText(QStringLiteral("abc"));
    emit ui().Btn_Start->clicked();
    EXPECT_TRUE(ui().Memo1->toPlainText().isEmpty());
    EXPECT_EQ(main().cueList().size(), 0);
    EXPECT_EQ(ui().PageControl1->currentWidget(), ui().TabSheet1);
    EXPECT_TRUE(ui().PageControl1->isTabVisible(0));
    EXPECT_FALSE(ui().PageControl1->isTabVisible(1));
    EXPECT_EQ(main().sender().target(), kTarget);
    EXPECT_TRUE(main().sender().outputOn());
}

} // namespace
