// The display panel: its window, its requests as the clock takes them, and the detour that
// lets it stand in for the main window while playback goes on.

#include "app/clickable_panel.h"
#include "cues/time_text.h"
#include "display/form_display.h"
#include "support/cue_rows.h"
#include "support/gui_fixture.h"
#include "support/print_qstring.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>

using namespace lumicue;

namespace {

constexpr platform::WindowHandle kTarget = 42;

using lumicue::testing::row;

class DisplayPanelTest : public lumicue::testing::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        main().clock().tickTimer().setInterval(3'600'000); // only the ticks the test drives
        ui().CheckBoxPre->setChecked(false);
        platform.addWindow(kTarget, u"SHOWROOM - live");
        main().sender().setTarget(kTarget);
        main().sender().setOutputOn(true);
    }

    void tick(std::int64_t ms = 100) {
        sends.run(ms);
        main().Timer1Timer();
        sends.run(0);
    }

    TFormDisplay& panel() { return *FormDisplay; }
};

TEST_F(DisplayPanelTest, WindowIsAFixedHeightTopmostStripOfItsOwn) {
    EXPECT_EQ(panel().windowTitle(), "パネル");
    EXPECT_EQ(panel().minimumHeight(), 116);
    EXPECT_EQ(panel().maximumHeight(), 116);
    EXPECT_EQ(panel().minimumWidth(), 500);
    panel().resize(300, 40);
    EXPECT_EQ(panel().size(), QSize(500, 116));
    panel().resize(900, 300);
    EXPECT_EQ(panel().size(), QSize(900, 116));

    const Qt::WindowFlags flags = panel().windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window); // own task bar entry, not a tool box
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // The delivery side finds the twin output panel by name.
    EXPECT_EQ(panel().findChild<ClickablePanel*>("PanelOut"), panel().PanelOut);
    // It follows the show state from the start: a target chosen, output on.
    EXPECT_EQ(panel().PanelOut->text(), "出力");
    EXPECT_EQ(panel().PanelOut->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(panel().PanelTime->text(), "00:00.00"); // not a placeholder cut off
    EXPECT_EQ(panel().PanelTime->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(panel().Timer1.isActive());
    EXPECT_EQ(panel().Timer1.interval(), 15000);
}

TEST_F(DisplayPanelTest, RequestsAreAssignedAndTakenOnlyInDisplayMode) {
    main().PanelTimeClick();
    tick(10'000);

    panel().BitBtnM->click();
    panel().BitBtnM->click();
    tick(0); // not standing in: left pending
    EXPECT_EQ(main().controls().PanelTime->text(), "00:10.00");
    EXPECT_EQ(main().clock().requests().pendingShift, 500);

    main().DisplayMode = true;
    tick(0);
    EXPECT_EQ(main().controls().PanelTime->text(), "00:09.50"); // 500 ms once, not twice
    EXPECT_EQ(main().clock().requests().pendingShift, 0);

    panel().BitBtnM->click();
    panel().BitBtnP->click();
    tick(0);
    EXPECT_EQ(main().controls().PanelTime->text(), "00:10.00");

    panel().BtnTempoFast->click();
    panel().BtnTempoFast->click();
    EXPECT_EQ(main().clock().requests().pendingTempoStep, 0.1f);
    EXPECT_EQ(main().clock().requests().pendingTempoTime, platform.monotonicMs());
    tick(0);
    EXPECT_FLOAT_EQ(main().clock().state().tempo, 1.1f);
    EXPECT_EQ(main().clock().requests().pendingTempoTime, 0);
    EXPECT_EQ(main().clock().requests().pendingTempoStep, 0.0f);
    tick(10'000);
    EXPECT_EQ(main().controls().PanelTime->text(), "00:21.00");
    EXPECT_EQ(panel().PanelTime->text(), "00:21.00");
}

// Each clock button of both windows says what a press does, as measured: the clock's reading
// moves by the seconds its tooltip names, the tempo by the step; the panel's one-glyph buttons
// have a name and a description for a screen reader.
TEST_F(DisplayPanelTest, ClockButtonsSayWhatAPressDoes) {
    main().DisplayMode = true; // the panel's presses are taken at the next tick
    const auto reading = [this] {
        const auto ms = TimeTextToValue(main().controls().PanelTime->text());
        return ms ? static_cast<double>(*ms) / 1000.0 : -1.0;
    };
    struct Case {
        QAbstractButton* button;
        bool onPanel;
    };
    const Case cases[] = {
        {ui().Btn_Slow, false},       {ui().Btn_Fast, false},       {ui().Btn_TempoDown, false},
        {ui().Btn_TempoUp, false},    {panel().BitBtnM, true},      {panel().BitBtnP, true},
        {panel().BtnTempoSlow, true}, {panel().BtnTempoFast, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        main().clock().state().tempo = 1.0f;
        main().PanelTimeClick();
        tick(10'000);
        const double before = reading();
        ASSERT_GT(before, 9.0);
        c.button->click();
        tick(0);
        const double moved = reading() - before;
        const float step = main().clock().state().tempo - 1.0f;
        main().PanelTimeClick(); // stopped for the next case
        tick(0);

        const QString tip = c.button->toolTip();
        if (std::abs(step) > 0.001f) {
            EXPECT_NEAR(moved, 0.0, 0.001);
            EXPECT_TRUE(
                tip.contains(QStringLiteral("テンポを %1 %2")
                                 .arg(std::abs(step), 0, 'f', 1)
                                 .arg(step < 0 ? QStringLiteral("下げ") : QStringLiteral("上げ"))))
                << tip.toStdString() << " step " << step;
        } else {
            ASSERT_GT(std::abs(moved), 0.001);
            EXPECT_TRUE(tip.contains(
                QStringLiteral("時計を %1 秒%2")
                    .arg(std::abs(moved), 0, 'f', 1)
                    .arg(moved < 0 ? QStringLiteral("遅らせ") : QStringLiteral("早め"))))
                << tip.toStdString() << " moved " << moved;
        }
        if (c.onPanel) {
            EXPECT_GT(c.button->accessibleName().size(), c.button->text().size());
            EXPECT_EQ(c.button->accessibleDescription(), tip);
        }
    }
}

TEST_F(DisplayPanelTest, CloseBoxAsksToStopInsteadOfClosing) {
    panel().show();
    QCloseEvent byUser;
    QCoreApplication::sendEvent(&panel(), &byUser); // close box, Alt+F4
    EXPECT_FALSE(byUser.isAccepted());
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(main().clock().requests().stopRequest);

    // While playing in display mode the next tick stops and arms the close timer.
    main().cueList().resetRows({row("00:01.00", "a"), row("00:09.00", "b")});
    main().PanelTimeClick();
    EXPECT_FALSE(main().clock().requests().stopRequest); // a clock start clears it
    panel().PanelTime->clicked();
    EXPECT_TRUE(main().clock().requests().stopRequest);
    main().selectRow(0);
    main().ButtonStartClick();
    main().DisplayMode = true;
    panel().move(120, 40);
    panel().resize(640, 116);
    tick();
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_FALSE(main().clock().counting());
    EXPECT_TRUE(main().controls().LECopy->text().isEmpty()); // stopped before a row fired
    EXPECT_EQ(main().controls().PanelTime->text(), "00:00.00");
    EXPECT_TRUE(panel().Timer1.isActive());
    EXPECT_EQ(panel().Timer1.interval(), 1000);
    EXPECT_EQ(main().DisplayLeft, 120);
    EXPECT_EQ(main().DisplayTop, 40);
    EXPECT_EQ(main().DisplayWidth, 640);
    EXPECT_TRUE(main().clock().requests().stopRequest); // stays until the clock is started again
    panel().hide();
}

TEST_F(DisplayPanelTest, EscapeDoesNotClosePanel) {
    panel().show();
    panel().reject();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_FALSE(main().clock().requests().stopRequest);
    panel().hide();
}

TEST_F(DisplayPanelTest, ClockStartPlacesThePanelAndStopKeepsItsPlace) {
    main().DisplayLeft = 200;
    main().DisplayTop = 30;
    main().DisplayWidth = 700;
    main().PanelTimeClick();
    EXPECT_EQ(panel().pos(), QPoint(200, 30));
    EXPECT_EQ(panel().width(), 700);

    panel().move(10, 20);
    panel().resize(520, 116);
    main().PanelTimeClick();
    EXPECT_EQ(main().DisplayLeft, 10);
    EXPECT_EQ(main().DisplayTop, 20);
    EXPECT_EQ(main().DisplayWidth, 520);
    EXPECT_FALSE(panel().Timer1.isActive()); // a stop by click does not close the panel
}

TEST_F(DisplayPanelTest, DetourTakesTheMainWindowOutOfSightAndBack) {
    main().show();
    main().move(150, 60);
    main().PanelTimeClick();
    bool mainShown = true;
    bool mainShownAfterComeBack = true;
    bool modalDisplayMode = false;
    dialogs.onModal = [&](QDialog& dialog) {
        EXPECT_EQ(&dialog, &panel());
        mainShown = main().isVisible();
        modalDisplayMode = main().DisplayMode;
        // A send that ends while the panel is up does not bring the main window back early.
        main().comeBack();
        mainShownAfterComeBack = main().isVisible();
        tick(1'000); // the clock goes on behind the panel
        panel().Btn_Out->click();
        return dialog.result();
    };
    main().controls().Btn_Out->click();
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_FALSE(mainShown);
    EXPECT_FALSE(mainShownAfterComeBack);
    EXPECT_TRUE(modalDisplayMode);
    EXPECT_FALSE(main().DisplayMode);
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(main().pos(), QPoint(150, 60));
    // Back on top of the others.
    ASSERT_FALSE(platform.calls().empty());
    EXPECT_EQ(platform.calls().back().kind, "comeBack");
    EXPECT_EQ(main().controls().PanelTime->text(), "00:01.00");
    EXPECT_TRUE(main().clock().counting()); // "リスト表示へ" leaves the clock running
}

// In the running program: the panel closes while the main window is still withdrawn, and the
// program goes on.
TEST_F(DisplayPanelTest, ClosingThePanelInTheDetourDoesNotEndTheProgram) {
    main().show();
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    dialogs.onModal = [&](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&] { panel().Btn_Out->click(); });
        return dialog.exec();
    };
    bool mainBack = false;
    QTimer::singleShot(0, &main(), [&] {
        main().controls().Btn_Out->click();
        mainBack = main().isVisible();
        // Whatever the closing may have asked for has come through by the next turn.
        QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(7); });
    });
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_TRUE(mainBack);
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(lastWindowClosed.count(), 0);
}

TEST_F(DisplayPanelTest, PlaybackInDisplayModeShowsLinesAndClosesAfterTheLastRow) {
    main().cueList().resetRows({row("00:01.00", "one"), row("00:02.00", "two")});
    main().PanelTimeClick();
    main().selectRow(0);
    main().controls().CheckBoxDisplay->setChecked(true);
    QSignalSpy finished(&panel(), &QDialog::finished);
    dialogs.onModal = [&](QDialog& dialog) {
        EXPECT_FALSE(main().controls().CheckBoxDisplay->isEnabled());
        tick();
        EXPECT_EQ(panel().EditText1->text(), "one");
        EXPECT_EQ(panel().PanelTime->text(), "00:01.10");
        EXPECT_EQ(panel().PanelTime->palette().color(QPalette::WindowText), QColor(Qt::red));
        for (int i = 0; i < 20 && main().clock().state().running; ++i)
            tick();
        EXPECT_EQ(panel().EditText2->text(), "one");
        EXPECT_EQ(panel().EditText1->text(), "two");
        EXPECT_TRUE(panel().Timer1.isActive());
        EXPECT_EQ(panel().Timer1.interval(), 15000);
        EXPECT_EQ(finished.count(), 0);
        panel().Timer1Timer(); // fifteen seconds later
        EXPECT_FALSE(panel().Timer1.isActive());
        EXPECT_EQ(finished.count(), 1);
        return dialog.result();
    };
    main().ButtonStartClick();
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_FALSE(main().DisplayMode);
    EXPECT_TRUE(main().controls().CheckBoxDisplay->isEnabled());

    // Fired outside a showing, the close timer only switches itself off.
    panel().Timer1.start();
    panel().Timer1Timer();
    EXPECT_FALSE(panel().Timer1.isActive());
    EXPECT_EQ(finished.count(), 1);
}

// The real modal loop: ticks and clicks arrive through the event loop, and the panel's own
// close path ends it without deadlock.
TEST_F(DisplayPanelTest, RealModalLoopKeepsTicksGoingAndEnds) {
    main().move(150, 60);
    main().cueList().resetRows({row("00:01.00", "one"), row("00:09.00", "two")});
    main().PanelTimeClick();
    main().selectRow(0);
    main().controls().CheckBoxDisplay->setChecked(true);
    bool closeRefused = false;
    dialogs.onModal = [&](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            tick();
            closeRefused = !panel().close(); // the close box only asks to stop
            tick();                          // the stop is taken
            EXPECT_TRUE(panel().Timer1.isActive());
            panel().Timer1Timer(); // one second later
        });
        return dialog.exec();
    };
    main().ButtonStartClick();
    EXPECT_TRUE(closeRefused);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_FALSE(main().DisplayMode);
    EXPECT_EQ(main().pos(), QPoint(150, 60));
    EXPECT_EQ(panel().EditText1->text(), "one");
}

TEST_F(DisplayPanelTest, StartWithTheClockStoppedStillOpensThePanel) {
    main().cueList().resetRows({row("00:01.00", "one")});
    main().selectRow(0);
    main().controls().CheckBoxDisplay->setChecked(true);
    dialogs.onModal = [&](QDialog& dialog) {
        EXPECT_TRUE(main().DisplayMode);
        EXPECT_FALSE(main().clock().state().running); // nothing plays without the clock
        EXPECT_FALSE(main().clock().counting());      // no tick moves the panel's clock
        panel().Btn_Out->click();
        return dialog.result();
    };
    main().ButtonStartClick();
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_EQ(panel().PanelTime->text(), "00:00.00"); // not a placeholder cut off
    EXPECT_TRUE(platform.callsOfKind("clipboard").empty());
}

TEST_F(DisplayPanelTest, CloseBoxWithTheClockStoppedLeavesThePanelUp) {
    main().move(150, 60);
    bool closeRefused = false;
    bool upAfterClose = false;
    dialogs.onModal = [&](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            closeRefused = !panel().close();
            QCoreApplication::processEvents();
            upAfterClose = panel().isVisible() && !panel().Timer1.isActive();
            panel().Btn_Out->click(); // still goes back
        });
        return dialog.exec();
    };
    main().controls().Btn_Out->click();
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(upAfterClose);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(main().DisplayMode);
    EXPECT_EQ(main().pos(), QPoint(150, 60));
}

TEST_F(DisplayPanelTest, CloseTimerArmedBeforeTheShowingClosesThePanel) {
    main().cueList().resetRows({row("00:01.00", "@")});
    main().PanelTimeClick();
    main().selectRow(0);
    main().ButtonStartClick();
    tick(); // the end mark stops playback and arms the close timer
    ASSERT_TRUE(panel().Timer1.isActive());
    QSignalSpy finished(&panel(), &QDialog::finished);
    dialogs.onModal = [&](QDialog& dialog) {
        EXPECT_EQ(finished.count(), 0);
        panel().Timer1Timer();
        EXPECT_EQ(finished.count(), 1);
        return dialog.result();
    };
    main().controls().Btn_Out->click();
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_FALSE(panel().Timer1.isActive());
}

TEST_F(DisplayPanelTest, OutputPanelTwinSwitchesTheSameOutput) {
    main().updateOutputPanels();
    panel().PanelOut->clicked();
    EXPECT_FALSE(main().sender().outputOn());
    EXPECT_EQ(panel().PanelOut->text(), main().controls().PanelOut->text());
    panel().PanelOut->clicked();
    EXPECT_TRUE(main().sender().outputOn());
    EXPECT_EQ(panel().PanelOut->text(), "出力");
    EXPECT_EQ(main().controls().PanelOut->text(), "出力");
}

} // namespace

// 開始 from a key, a remote request or --action: the command answers before the panel's modal
// loop, the panel opens right after, and a second 開始 while it is up opens no second one.
TEST_F(DisplayPanelTest, StartFromOutsideAnswersAtOnceAndThePanelOpensAfter) {
    main().cueList().resetRows({row("00:01.00", "one"), row("00:05.00", "two")});
    main().PanelTimeClick();
    main().selectRow(0);
    main().controls().CheckBoxDisplay->setChecked(true);
    CommandAnswer again;
    dialogs.onModal = [&](QDialog& dialog) {
        EXPECT_TRUE(panel().Showing());
        tick();
        EXPECT_EQ(panel().EditText1->text(), "one");
        main().controls().CheckBoxDisplay->setChecked(false); // the panel still stands in
        main().selectRow(1);
        again = main().commands().run(Command::Start);
        EXPECT_EQ(main().clock().state().cueIndex, 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(main().DisplayMode);
        panel().Btn_Out->click();
        return dialog.result();
    };
    const CommandAnswer answer = main().commands().press(Command::Start);
    EXPECT_TRUE(answer.done) << answer.reason.toStdString();
    EXPECT_EQ(dialogs.modalCount, 0);
    EXPECT_TRUE(main().clock().state().running);
    EXPECT_TRUE(main().DisplayMode);

    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_TRUE(again.done) << again.reason.toStdString();
    EXPECT_FALSE(main().DisplayMode);
    EXPECT_TRUE(main().isVisible());
}
