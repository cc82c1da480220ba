/*
 * Tests that the output switch, clicked on the main window's panel or through the display panel's
 * handler, flips one shared output-on state and the panel look without touching the target, the
 * target buttons or Timer2. Without a target, a click changes nothing. Manual sends ignore the
 * switch. Timer2's watchdog drops a target whose window closed or whose process and class no
 * longer match the ones recorded at the choice, turning output off and stopping itself.
 */
#include "delivery_fixture.h"

using namespace lumicue;
using namespace lumicue::testing;

namespace {

class OutputSwitchTest : public DeliveryFixture {};

TEST_F(OutputSwitchTest, ClicksOnEitherPanelToggleTheSameState) {
    // The emit goes through the button's signal connection, so this path checks the wiring as well
    // as the handler.
    const auto clickMain = [this] { emit ui().PanelOut->clicked(); };
    // What the display panel's twin does on a click.
    const auto clickTwin = [this] { main().PanelOutClick(); };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool outputOn;
        QString look;
    };
    // After chooseTarget output starts on, so each click flips it: off, on, off, on. The steps
    // must stay in this order because each expects the state the previous one left.
    const Step steps[] = {
        {"main panel", clickMain, false, kOutputOffLook},
        {"main panel again", clickMain, true, kOutputOnLook},
        {"display panel", clickTwin, false, kOutputOffLook},
        {"display panel again", clickTwin, true, kOutputOnLook},
    };
    chooseTarget();
    for (const Step& step : steps) {
        // Each failure is tagged with its step's name, since the loop runs the same checks four
        // times.
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(main().sender().outputOn(), step.outputOn);
        EXPECT_EQ(panels(), step.look);
        // The switch touches nothing else.
        EXPECT_EQ(main().sender().target(), kTarget);
        EXPECT_TRUE(targetButtonsEnabled());
        EXPECT_TRUE(main().Timer2.isActive());
    }
}

// No target is chosen here, so both click paths must leave output off and the panel's look and
// label as they were.
TEST_F(OutputSwitchTest, ClickWithoutTargetChangesNothing) {
    const QString before = look(ui().PanelOut);
    emit ui().PanelOut->clicked();
    main().PanelOutClick();
    EXPECT_FALSE(main().sender().outputOn());
    EXPECT_EQ(look(ui().PanelOut), before);
    EXPECT_EQ(ui().PanelOut->text(), QStringLiteral("表示"));
}

// Only the playback clock heeds the switch: every manual send still reaches the target.
TEST_F(OutputSwitchTest, ManualSendsGoToTheTargetWithOutputOff) {
    chooseTarget();
    emit ui().PanelOut->clicked();
    ASSERT_FALSE(main().sender().outputOn());
    // Output is already off before anything is set up, so every press below sends with the switch
    // off.
    setRows({{QStringLiteral("abc"), QStringLiteral("①")}});
    main().InfoText1 = QStringLiteral("案内その1");
    main().InfoText2 = QStringLiteral("案内その2");
    ui().EditCount->setText(QStringLiteral("3"));
    ui().EditKao->setText(QStringLiteral("(^^)/"));
    const struct {
        const char* name;
        QAbstractButton* button;
        QString sent;
    } presses[] = {
        {"one-touch", ui().Btn_One, QStringLiteral("♪① abc")},
        {"counter", ui().Btn_Count, QStringLiteral("3")},
        {"guidance 1", ui().Btn_An, QStringLiteral("案内その1")},
        {"guidance 2", ui().Btn_An2, QStringLiteral("案内その2")},
        {"fixed phrase", ui().ButtonSendKao, QStringLiteral("(^^)/")},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        // Another window is put in front before each press, so keys reaching kTarget show the
        // sender addressed the target itself, not whatever had focus.
        platform.foreground = kOther;
        platform.clearCalls();
        emit press.button->clicked();
        // Lets the queued send finish its steps before the clipboard and key calls are counted.
        sends.settle();
        EXPECT_EQ(clipboardTexts(), std::vector<QString>{press.sent});
        const auto keys = platform.callsOfKind("key");
        EXPECT_EQ(keys.size(), 6u); // Ctrl+V, then Enter
        for (const auto& key : keys)
            EXPECT_EQ(key.window, kTarget);
    }
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_FALSE(main().sender().outputOn());
    EXPECT_EQ(panels(), kOutputOffLook);
}

TEST_F(OutputSwitchTest, WatchdogDropsAClosedTargetInEitherOutputState) {
    // Each round restores the window and target, because the previous round closed it.
    for (bool outputOn : {true, false}) {
        SCOPED_TRACE(outputOn ? "output on" : "output off");
        platform.addWindow(kTarget, u"showroom");
        chooseTarget();
        if (!outputOn)
            main().PanelOutClick();

        // A living target: nothing happens.
        main().Timer2Timer();
        EXPECT_EQ(main().sender().target(), kTarget);
        EXPECT_EQ(main().sender().outputOn(), outputOn);
        EXPECT_TRUE(main().Timer2.isActive());

        // On the next watchdog tick the closed window clears the target, forces output off,
        // disables the target buttons and stops Timer2, with no error dialog.
        platform.closeWindow(kTarget);
        main().Timer2Timer();
        EXPECT_EQ(main().sender().target(), 0u);
        EXPECT_FALSE(main().sender().outputOn());
        EXPECT_FALSE(targetButtonsEnabled());
        EXPECT_FALSE(main().Timer2.isActive());
        EXPECT_EQ(panels(), kNoTargetLook);
        EXPECT_TRUE(dialogs.errors.isEmpty());

        // Stays stopped, and a click still changes nothing.
        main().Timer2Timer();
        main().PanelOutClick();
        EXPECT_FALSE(main().Timer2.isActive());
        EXPECT_FALSE(main().sender().outputOn());
        EXPECT_EQ(panels(), kNoTargetLook);
    }
}

// The target's program exits and a new program's window is given the same handle: its owner
// differs from the one recorded at the choice, so it is not the target.
TEST_F(OutputSwitchTest, AHandleNowOwnedByAnotherProgramIsAClosedTarget) {
    const platform::WindowIdentity chosen{4100, u"Chromium"};
    struct Case {
        const char* name;
        platform::WindowIdentity now;
        bool sameTarget;
    };
    const Case cases[] = {
        {"unchanged", chosen, true},
        {"another process", {4200, u"Chromium"}, false},
        {"another class", {4100, u"XTerm"}, false},
        {"owner no longer says", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The identity is reset before each choice, so {4100, Chromium} is always what gets
        // recorded and only the later change differs.
        platform.identities[kTarget] = chosen;
        chooseTarget();
        ASSERT_EQ(main().sender().targetIdentity(), chosen);
        ASSERT_FALSE(platform.callsOfKind("watch").empty());
        EXPECT_EQ(platform.callsOfKind("watch").back().window, kTarget);
        // The handle now reports another identity, as if another program owned it. Only
        // "unchanged" still matches.
        platform.identities[kTarget] = c.now;
        setRows({{QStringLiteral("一行目"), QString()}});
        main().selectRow(0);
        platform.clearCalls();
        dialogs.errors.clear();

        main().Btn_OneClick();
        sends.settle();
        // A mismatched target gets no keys and an error dialog; a matching one is sent to without
        // error.
        EXPECT_EQ(platform.callsOfKind("key").empty(), !c.sameTarget);
        EXPECT_EQ(dialogs.errors.isEmpty(), c.sameTarget);

        main().Timer2Timer();
        EXPECT_EQ(main().sender().target(), c.sameTarget ? kTarget : 0u);
        EXPECT_EQ(main().Timer2.isActive(), c.sameTarget);
        EXPECT_EQ(panels(), c.sameTarget ? kOutputOnLook : kNoTargetLook);
    }
}

} // namespace
