// The playback clock and its controls through the real handlers, on the fake platform's
// virtual time: each tick is driven by hand after moving the fake clock.

#include "app/clickable_panel.h"
#include "cues/form_cut.h"
#include "cues/time_text.h"
#include "delivery/send_lead.h"
#include "display/form_display.h"
#include "show/show_state.h"
#include "support/cue_rows.h"
#include "support/gui_fixture.h"
#include "support/print_qstring.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

using namespace lumicue;

namespace {

constexpr platform::WindowHandle kTarget = 42;

using lumicue::testing::row;

QColor background(const ClickablePanel* panel) {
    return panel->palette().color(QPalette::Window);
}
QColor fontColor(const ClickablePanel* panel) {
    return panel->palette().color(QPalette::WindowText);
}

class PlaybackTest : public lumicue::testing::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // Only the ticks the test drives; the real 100 ms timer must not add any.
        main().clock().tickTimer().setInterval(3'600'000);
        ui().CheckBoxPre->setChecked(false); // outgoing text = the row's text
    }

    void setRows(std::vector<CueRow> rows) { main().cueList().resetRows(std::move(rows)); }

    void chooseTarget() {
        platform.addWindow(kTarget, u"SHOWROOM - live");
        main().sender().setTarget(kTarget);
        main().sender().setOutputOn(true);
    }

    // The sends' steps run at their own moments meanwhile; a send the tick queues begins at once.
    void tick(std::int64_t ms = 100) {
        sends.run(ms);
        main().Timer1Timer();
        sends.run(0);
    }

    // Counting from 00:00.00, then "開始" on `row` after `countMs`.
    void startOn(int rowIndex, std::int64_t countMs = 1'000) {
        main().PanelTimeClick();
        tick(countMs);
        main().selectRow(rowIndex);
        main().ButtonStartClick();
    }

    QStringList sent() const {
        QStringList texts;
        for (const auto& call : platform.callsOfKind("clipboard"))
            texts.append(QString::fromStdU16String(call.text));
        return texts;
    }

    QString clock() const { return FormMain->controls().PanelTime->text(); }

    // Ticks while the clock runs, as Timer1 would; with the clock stopped only time passes.
    void runClock(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            if (main().clock().counting())
                tick();
            else
                sends.run(100);
        }
        sends.settle();
    }

    // The tick at the moment the next row comes due, as DueTimer runs it.
    void tickWhenDue() {
        main().armDueTick(); // the sends before moved virtual time on
        ASSERT_TRUE(main().clock().dueTimer().isActive());
        sends.run(main().clock().dueTimer().interval());
        main().Timer1Timer();
        sends.run(0);
    }

    // When the Enter of the line last sent went down.
    std::int64_t lastEnterDown() const {
        std::int64_t at = -1;
        for (const auto& call : platform.callsOfKind("key"))
            if (call.virtualKey == platform::vk::Return && !call.release)
                at = call.atMs;
        return at;
    }
};

TEST_F(PlaybackTest, ClockPanelStartsCountingAndStops) {
    FormDisplay->EditText1->setText(QStringLiteral("old"));
    main().clock().requests().pendingShift = 500;
    main().clock().requests().stopRequest = true;

    main().PanelTimeClick();
    EXPECT_TRUE(main().clock().counting());
    EXPECT_EQ(clock(), "00:00.00");
    EXPECT_EQ(fontColor(ui().PanelTime), QColor(Qt::blue));
    EXPECT_EQ(background(ui().PanelTime), QColor(Qt::white));
    EXPECT_EQ(fontColor(FormDisplay->PanelTime), QColor(Qt::blue));
    EXPECT_TRUE(FormDisplay->EditText1->text().isEmpty());
    EXPECT_EQ(main().clock().requests().pendingShift, 0);
    EXPECT_FALSE(main().clock().requests().stopRequest);

    tick(1'234);
    EXPECT_EQ(clock(), "00:01.23");
    EXPECT_EQ(FormDisplay->PanelTime->text(), "00:01.23");
    EXPECT_EQ(fontColor(ui().PanelTime), QColor(Qt::blue));
    EXPECT_TRUE(main().clock().counting());

    main().PanelTimeClick();
    EXPECT_FALSE(main().clock().counting());
    EXPECT_EQ(clock(), "00:00.00");
    EXPECT_EQ(fontColor(ui().PanelTime), QColor(Qt::black));
    EXPECT_EQ(background(ui().PanelTime), QColor(Qt::white));
}

TEST_F(PlaybackTest, ReadingIsDerivedFromTheStartNotSummedFromTicks) {
    main().PanelTimeClick();
    for (int i = 0; i < 50; ++i)
        tick(137); // late, uneven ticks
    EXPECT_EQ(clock(), ValueToTimeText(50 * 137));
    main().Btn_SlowClick();
    main().Btn_SlowClick();
    main().Btn_FastClick();
    tick(0);
    EXPECT_EQ(clock(), ValueToTimeText(50 * 137 - 500));
}

TEST_F(PlaybackTest, StartOnStampedRowFiresAtOnceAndTheNextOnItsTime) {
    chooseTarget();
    setRows({row("00:05.00", "a"), row("00:07.50", "b"), row("00:20.00", "c")});
    startOn(0);
    EXPECT_EQ(main().clock().state().cueIndex, 0);
    EXPECT_TRUE(main().clock().state().running);

    tick();
    EXPECT_EQ(clock(), "00:05.10");
    EXPECT_EQ(fontColor(ui().PanelTime), QColor(Qt::red));
    EXPECT_EQ(sent(), QStringList{"a"});
    EXPECT_EQ(main().selectedRow(), 1);

    // The send itself took virtual time; tick on until b comes due.
    QString firedAt;
    while (firedAt.isEmpty() && clock() < "00:10.00") {
        const QString before = clock();
        tick();
        EXPECT_LT(before, "00:07.50") << "b waited past its time";
        if (sent().size() == 2)
            firedAt = clock();
    }
    EXPECT_GE(firedAt, "00:07.50");
    EXPECT_EQ(sent(), (QStringList{"a", "b"}));
    EXPECT_EQ(main().clock().state().cueIndex, 2);
    EXPECT_TRUE(main().clock().counting());
}

TEST_F(PlaybackTest, RepeatedTextsAlternateWithADot) {
    chooseTarget();
    setRows(
        {row("00:01.00", "x"), row("00:01.00", "x"), row("00:01.00", "x"), row("00:09.00", "end")});
    startOn(0);
    for (int i = 0; i < 3; ++i)
        tick();
    sends.settle();
    EXPECT_EQ(sent(), (QStringList{"x", "x.", "x"}));
    EXPECT_EQ(ui().LECopy->text(), "x");
}

TEST_F(PlaybackTest, SkipShowsWithoutSendingAndUnticksItself) {
    chooseTarget();
    setRows({row("00:01.00", "a"), row("00:01.00", "b"), row("00:09.00", "c")});
    startOn(0);
    ui().CheckBoxSkip->setChecked(true);
    tick();
    EXPECT_EQ(ui().LECopy->text(), "a");
    EXPECT_FALSE(ui().CheckBoxSkip->isChecked());
    EXPECT_TRUE(sent().isEmpty());
    tick();
    EXPECT_EQ(sent(), QStringList{"b"});
}

TEST_F(PlaybackTest, RowsAreShownButNotSentWhenTheyMayNotGoOut) {
    struct Case {
        const char* what;
        const char* mode;
        bool target;
        bool output;
        bool sent;
    };
    const Case cases[] = {
        {"write mode", "", true, true, true},
        {"display only", "表示", true, true, false},
        {"no target", "", false, false, false},
        {"output off", "", true, false, false},
    };
    for (const auto& c : cases) {
        platform.clearCalls();
        main().sender().setTarget(0);
        main().sender().setOutputOn(false);
        if (c.target)
            chooseTarget();
        main().sender().setOutputOn(c.output);
        main().clock().stop();
        setRows({row("00:01.00", c.what, c.mode), row("00:09.00", "next")});
        startOn(0);
        tick();
        EXPECT_EQ(ui().LECopy->text(), c.what) << c.what;
        EXPECT_EQ(FormDisplay->EditText1->text(), c.what) << c.what;
        EXPECT_EQ(sent().size(), c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(main().clock().state().cueIndex, 1) << c.what;
        sends.settle();
    }
}

TEST_F(PlaybackTest, RowsWithoutTimeArePassedOver) {
    chooseTarget();
    setRows({row("00:01.00", "a"), row("", "b"), row("00:01.00", "c"), row("00:09.00", "d")});
    startOn(0);
    tick();
    EXPECT_EQ(main().selectedRow(), 2);
    tick();
    sends.settle();
    EXPECT_EQ(sent(), (QStringList{"a", "c"}));
}

TEST_F(PlaybackTest, UnsetTimeHoldsPlayback) {
    chooseTarget();
    setRows({row("00:01.00", "a"), row("99:99.99", "b"), row("00:02.00", "c")});
    startOn(0);
    for (int i = 0; i < 200; ++i)
        tick();
    EXPECT_EQ(sent(), QStringList{"a"});
    EXPECT_EQ(main().clock().state().cueIndex, 1);
    EXPECT_TRUE(main().clock().counting());
}

TEST_F(PlaybackTest, EndMarkStopsTheClockShowingAndSendingNothing) {
    chooseTarget();
    setRows({row("00:01.00", "a"), row("00:01.50", "@"), row("00:02.00", "c")});
    startOn(0);
    main().Btn_TempoUpClick();
    tick();
    for (int i = 0; i < 10 && main().clock().state().running; ++i)
        tick();
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_FALSE(main().clock().counting());
    EXPECT_EQ(main().clock().state().cueIndex, 0);
    EXPECT_EQ(main().clock().state().tempo, 1.0f);
    EXPECT_EQ(main().clock().state().tempoTime, 0);
    EXPECT_EQ(clock(), "00:00.00");
    EXPECT_EQ(fontColor(ui().PanelTime), QColor(Qt::black));
    EXPECT_EQ(background(ui().PanelTime), QColor(Qt::white));
    EXPECT_EQ(sent(), QStringList{"a"});
    EXPECT_EQ(ui().LECopy->text(), "a");
    EXPECT_TRUE(ui().CheckBoxDisplay->isEnabled());
    EXPECT_TRUE(FormDisplay->Timer1.isActive());
    EXPECT_EQ(FormDisplay->Timer1.interval(), 1000);
}

TEST_F(PlaybackTest, LastTimedRowIsSentThenRowZeroSelected) {
    chooseTarget();
    setRows({row("00:01.00", "a"), row("00:01.00", "b"), row("", "")});
    startOn(0);
    main().Btn_TempoDownClick();
    tick();
    tick();
    sends.settle();
    EXPECT_EQ(sent(), (QStringList{"a", "b"}));
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_FALSE(main().clock().counting());
    EXPECT_EQ(main().selectedRow(), 0);
    EXPECT_EQ(clock(), "00:00.00");
    EXPECT_EQ(fontColor(ui().PanelTime), QColor(Qt::black));
    // Left as the last tick painted it: yellow after the tempo change.
    EXPECT_EQ(background(ui().PanelTime), QColor(Qt::yellow));
    EXPECT_TRUE(ui().CheckBoxDisplay->isEnabled());
    EXPECT_FALSE(FormDisplay->Timer1.isActive()); // the panel was not standing in
}

TEST_F(PlaybackTest, TempoScalesOnlyTheTimeSinceTheLatestChange) {
    main().PanelTimeClick();
    tick(10'000);
    main().Btn_TempoUpClick();
    tick(10'000);
    EXPECT_EQ(clock(), "00:21.00");
    EXPECT_EQ(background(ui().PanelTime), QColor(Qt::yellow));
    EXPECT_EQ(background(FormDisplay->PanelTime), QColor(Qt::yellow));
    main().Btn_TempoUpClick();
    tick(0);
    EXPECT_EQ(clock(), "00:20.00");
    tick(5'000);
    EXPECT_EQ(clock(), "00:26.00");

    // A new start forgets the tempo.
    main().PanelTimeClick();
    main().PanelTimeClick();
    tick(1'000);
    EXPECT_EQ(clock(), "00:01.00");
    EXPECT_EQ(background(ui().PanelTime), QColor(Qt::white));
}

TEST_F(PlaybackTest, TenStepsDownStandTheClockStill) {
    main().PanelTimeClick();
    tick(3'000);
    for (int i = 0; i < 10; ++i)
        main().Btn_TempoDownClick();
    for (int i = 0; i < 5; ++i) {
        tick(1'000);
        EXPECT_EQ(clock(), "00:03.00") << i;
    }
}

TEST_F(PlaybackTest, PastOneHourTheReadingStartsAgain) {
    main().PanelTimeClick();
    tick(3'600'000 + 2'340);
    EXPECT_EQ(clock(), "00:02.34");
}

TEST_F(PlaybackTest, NudgeBeforeTheStartHoldsTheClockAtZero) {
    chooseTarget();
    setRows({row("00:00.00", "a"), row("00:00.30", "b")});
    startOn(0, 0);
    main().Btn_SlowClick(); // the start moment is now 0.5 s ahead of now
    for (int i = 0; i < 4; ++i) {
        tick();
        EXPECT_EQ(clock(), "00:00.00") << i;
    }
    EXPECT_TRUE(sent().isEmpty());
    tick();
    EXPECT_EQ(sent(), QStringList{"a"});
}

TEST_F(PlaybackTest, StartRefusesRowsItCannotPlay) {
    setRows({row("00:01.00", "a"), row("", "b"), row("99:99.99", "c")});
    main().PanelTimeClick();
    main().clock().state().cueIndex = 1;

    main().selectRow(1); // no time
    main().ButtonStartClick();
    EXPECT_EQ(main().clock().state().cueIndex, 0);
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_TRUE(ui().CheckBoxDisplay->isEnabled());

    main().selectRow(-1); // nothing selected
    main().clock().state().cueIndex = 1;
    main().ButtonStartClick();
    EXPECT_EQ(main().clock().state().cueIndex, 0);

    main().selectRow(2);
    main().ButtonStartClick();
    EXPECT_EQ(dialogs.errors,
              QStringList{QStringLiteral("'00:99:99.990' は日付または時刻ではありません")});
    EXPECT_EQ(main().clock().state().cueIndex, 2);
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_FALSE(ui().CheckBoxDisplay->isEnabled());
    main().PanelTimeClick(); // a stop enables "モード" again
    EXPECT_TRUE(ui().CheckBoxDisplay->isEnabled());
}

TEST_F(PlaybackTest, StartWithTheClockStoppedFiresNothing) {
    chooseTarget();
    setRows({row("00:01.00", "a")});
    main().selectRow(0);
    main().ButtonStartClick();
    // Playback never stands set without a tick to carry it.
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_EQ(main().clock().state().cueIndex, 0);
    EXPECT_FALSE(main().clock().counting());
    main().PanelTimeClick(); // starting the clock clears Running again
    EXPECT_FALSE(main().clock().state().running);
    tick(5'000);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(PlaybackTest, StartWhilePlayingMovesPlaybackToTheChosenRow) {
    struct Case {
        const char* what;
        int select; // -1: nothing selected
        QStringList sent;
        int cueIndex;
    };
    const Case cases[] = {
        {"another row", 3, {"a", "b", "d"}, 4},
        // Mid-show, nothing goes back over the rows already sent unless the performer picks
        // one of them: playback goes on where it stood.
        {"nothing selected", -1, {"a", "b"}, 3},
        {"row without time", 2, {"a", "b"}, 3},
        {"a row already sent, picked again", 0, {"a", "b", "a"}, 1},
    };
    for (const auto& c : cases) {
        platform.clearCalls();
        main().clock().stop();
        ui().LECopy->clear();
        chooseTarget();
        setRows({row("00:01.00", "a"), row("00:02.00", "b"), row("", "c"), row("00:30.00", "d"),
                 row("00:40.00", "e")});
        startOn(0);
        for (int i = 0; i < 40 && sent().size() < 2; ++i)
            tick();
        ASSERT_EQ(sent(), (QStringList{"a", "b"})) << c.what;

        main().selectRow(c.select);
        main().ButtonStartClick();
        tick();
        if (c.select == 3) {
            EXPECT_EQ(clock(), "00:30.10") << c.what; // the clock jumped to the row's time
        }
        tick();
        tick();
        sends.settle();
        EXPECT_EQ(sent(), c.sent) << c.what;
        EXPECT_EQ(main().clock().state().cueIndex, c.cueIndex) << c.what;
        EXPECT_TRUE(main().clock().state().running) << c.what;
        EXPECT_TRUE(main().clock().counting()) << c.what;
    }
}

TEST_F(PlaybackTest, TempoChangeWithTheClockStoppedIsForgottenAtTheNextStart) {
    main().Btn_TempoUpClick();
    main().Btn_TempoUpClick();
    main().PanelTimeClick();
    tick(1'000);
    EXPECT_EQ(clock(), "00:01.00");
    EXPECT_EQ(background(ui().PanelTime), QColor(Qt::white));
}

TEST_F(PlaybackTest, TimeSetOnTheEndMarkMakesItComeDue) {
    chooseTarget();
    setRows({row("00:01.00", "a"), row("99:99.99", "@")});
    main().PanelTimeClick();
    tick(2'000);
    main().selectRow(1);
    main().ButtonTimeSetClick();
    EXPECT_EQ(main().cueList().row(1).time, "00:02.00");

    main().selectRow(0);
    main().ButtonStartClick();
    for (int i = 0; i < 30 && main().clock().state().running; ++i)
        tick();
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_FALSE(main().clock().counting());
    EXPECT_EQ(sent(), QStringList{"a"});
    EXPECT_EQ(clock(), "00:00.00");
    // The panel's clock keeps the reading at which the end mark came due.
    EXPECT_GE(FormDisplay->PanelTime->text(), "00:02.00");
}

TEST_F(PlaybackTest, TimeSetStampsTheClockTextAndWalksToTheNextRowWithText) {
    setRows({row("", "a"), row("", ""), row("", "c"), row("", "")});
    main().selectRow(0);
    main().ButtonTimeSetClick();
    EXPECT_EQ(main().cueList().row(0).time, "00:00.00"); // clock stopped
    // ... and the status line says why the time is 00:00.00.
    EXPECT_TRUE(main().statusText().contains(QStringLiteral("時計が止まっている")) &&
                main().statusText().contains(QStringLiteral("1 行目の時間は 00:00.00")))
        << main().statusText().toStdString();

    main().PanelTimeClick();
    tick(1'230);
    main().selectRow(0);
    main().ButtonTimeSetClick();
    EXPECT_EQ(main().cueList().row(0).time, "00:01.23");
    EXPECT_FALSE(main().statusText().contains(QStringLiteral("時計が止まっている")));
    EXPECT_EQ(main().selectedRow(), 2);
    tick(2'000);
    main().ButtonTimeSetClick();
    EXPECT_EQ(main().cueList().row(2).time, "00:03.23");
    EXPECT_EQ(main().selectedRow(), 0); // past the last row with text
    EXPECT_TRUE(main().cueList().row(1).time.isEmpty());
}

// "最初から" with the clock running: the next song is prepared and its rows must not fire by
// the old song's clock before its own "開始".
TEST_F(PlaybackTest, BackToPreparationStopsTheClock) {
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "counting");
        platform.clearCalls();
        chooseTarget();
        setRows({row("00:01.00", "a"), row("00:02.00", "b"), row("00:30.00", "c")});
        if (playing) {
            startOn(0);
            tick();
        } else {
            main().PanelTimeClick();
            tick(1'500);
        }
        sends.settle();
        ASSERT_EQ(sent(), playing ? QStringList{"a"} : QStringList{});

        emit ui().Btn_Start->clicked();
        EXPECT_FALSE(main().clock().counting());
        EXPECT_FALSE(main().clock().state().running);
        EXPECT_EQ(main().clock().state().cueIndex, 0);
        EXPECT_EQ(clock(), "00:00.00");
        EXPECT_EQ(fontColor(ui().PanelTime), QColor(Qt::black));

        ui().Memo1->setPlainText(
            QStringLiteral("[00:00.50]new1\n[00:01.00]new2\n[00:02.00]new3\n[00:03.00]new4\n"));
        main().Btn_CopyStartClick();
        runClock(100);
        EXPECT_EQ(sent(), playing ? QStringList{"a"} : QStringList{});
    }
}

// Rows are edited while the clock plays them: the row that was next stays next, so no line is
// skipped or sent twice.
TEST_F(PlaybackTest, EditsDuringPlaybackKeepTheNextRow) {
    const auto splitRow = [this](int rowIndex, const char* lines) {
        dialogs.onModal = [lines](QDialog& dialog) {
            FormCut->Memo1->setPlainText(QString::fromUtf8(lines));
            return int(dialog.Accepted);
        };
        main().selectRow(rowIndex);
        main().mnEditClick();
        dialogs.onModal = nullptr;
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        QStringList sent;
    };
    // a, b and c have gone out; d is next.
    const Case cases[] = {
        {"join of two sent rows",
         [&] {
             main().selectRow(0);
             main().ListView1DblClick();
         },
         {"a", "b", "c", "d", "e"}},
        {"join of the next row with the one after",
         [&] {
             main().selectRow(3);
             main().ListView1DblClick();
         },
         {"a", "b", "c", "d e"}},
        {"split of a sent row", [&] { splitRow(1, "b\nb2\nb3"); }, {"a", "b", "c", "d", "e"}},
        {"split of the next row", [&] { splitRow(3, "d\nd2"); }, {"a", "b", "c", "d"}},
        {"row inserted at the top",
         [&] { main().cueList().insertRow(0, row("00:00.10", "new")); },
         {"a", "b", "c", "d", "e"}},
        {"sent row deleted", [&] { main().cueList().removeRowAt(2); }, {"a", "b", "c", "d", "e"}},
        {"next row deleted", [&] { main().cueList().removeRowAt(3); }, {"a", "b", "c", "e"}},
        {"time set on a sent row",
         [&] {
             main().selectRow(1);
             main().ButtonTimeSetClick();
         },
         {"a", "b", "c", "d", "e"}},
        // A row whose time is cleared is passed over, as the advance passes rows without one.
        {"next row's time cleared",
         [&] {
             main().selectRow(3);
             main().mnTimeClearClick();
         },
         {"a", "b", "c", "e"}},
        {"next row set to the unset time: playback waits there",
         [&] {
             main().selectRow(3);
             main().mnTimeSetClick();
         },
         {"a", "b", "c"}},
        // The list replaced as a whole ("編集"): no row of it fires by the old position.
        {"list turned back into script text",
         [&] {
             main().Btn_EditClick();
             main().Btn_CopyStartClick();
         },
         {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.clearCalls();
        main().clock().stop();
        ui().LECopy->clear();
        chooseTarget();
        setRows({row("00:01.00", "a"), row("00:02.00", "b"), row("00:03.00", "c"),
                 row("00:04.00", "d"), row("00:05.00", "e")});
        startOn(0);
        for (int i = 0; i < 40 && sent().size() < 3; ++i)
            tick();
        ASSERT_EQ(sent(), (QStringList{"a", "b", "c"}));
        ASSERT_EQ(main().cueList().row(main().clock().state().cueIndex).text, "d");

        c.edit();
        for (int i = 0; i < 60 && main().clock().counting(); ++i)
            tick();
        sends.settle();
        EXPECT_EQ(sent(), c.sent);
    }
}

// "先行送信": a clock line starts its send that much earlier, so that its Enter goes down on the
// row's time; the clock shows the present reading meanwhile.
TEST_F(PlaybackTest, LeadLandsTheEnterOnTheRowsTime) {
    std::int64_t sendTime = 0;
    for (const bool withLead : {false, true}) {
        SCOPED_TRACE(withLead ? "with the lead" : "without");
        platform.clearCalls();
        main().clock().stop();
        ui().SpinLead->setValue(withLead ? static_cast<int>(sendTime) : 0);
        chooseTarget();
        setRows({row("00:01.00", "a"), row("00:05.00", "b"), row("00:09.00", "c")});
        startOn(0);
        tick();
        sends.settle();
        ASSERT_EQ(sent(), QStringList{"a"});
        const std::int64_t due = main().clock().state().startTime + 5'000;

        tickWhenDue();
        ASSERT_EQ(sent(), (QStringList{"a", "b"}));
        EXPECT_EQ(clock(), ValueToTimeText(5'000 - (withLead ? sendTime : 0)));
        sends.settle();
        const std::int64_t late = lastEnterDown() - due;
        if (!withLead) {
            // The waits between paste, TAB and Enter.
            EXPECT_GT(late, 500);
            sendTime = late;
        } else {
            EXPECT_EQ(late, 0);
        }
    }
}

// 「自動」: with no number typed, the sender's own measure of its sends into this target (here a
// page that reads each paste 300 ms after the key, slower than the waits alone) starts clock
// lines that much early, so their Enter goes down on the row's time, TAB on and off.
TEST_F(PlaybackTest, AutomaticLeadLandsTheEnterOnTheRowsTimeFromMeasuredSends) {
    std::optional<std::int64_t> pasteAt;
    sends.afterStep = [&] {
        const std::int64_t now = platform.monotonicMs();
        if (main().sender().phase() == InjectionPhase::VUp && !pasteAt) {
            pasteAt = now;
            platform.clipboardRead = false;
        } else if (pasteAt && now - *pasteAt >= 300) {
            platform.clipboardRead = true;
            pasteAt.reset();
        }
    };
    ui().SpinLead->setValue(0);
    ui().CheckBoxLeadAuto->setChecked(true);
    EXPECT_FALSE(ui().SpinLead->isEnabled());
    for (const bool tab : {false, true}) {
        SCOPED_TRACE(tab ? "TAB on" : "TAB off");
        platform.clearCalls();
        main().clock().stop();
        ui().CheckBoxTAB->setChecked(tab);
        ui().CheckBoxEnter->setChecked(true);
        chooseTarget();
        setRows({row("00:01.00", "a"), row("00:05.00", "b"), row("00:09.00", "c"),
                 row("00:13.00", "d")});
        startOn(0);
        tick(); // "a" is due at once: the first measure
        sends.settle();
        EXPECT_GT(main().sendLeadMs(),
                  SendLeadMeter::plannedMs(kSendTextTimeWaits, tab, true) + 100)
            << "the page's slowness is not measured";
        for (const std::int64_t dueMs : {5'000, 9'000, 13'000}) {
            SCOPED_TRACE(dueMs);
            tickWhenDue();
            sends.settle();
            EXPECT_EQ(lastEnterDown() - (main().clock().state().startTime + dueMs), 0);
        }
        EXPECT_EQ(ui().SpinLead->value(), 0);
    }
}

// With 先行送信 a clock line's send starts early, but the show state (the display panel and the
// overlay) takes the line at its due moment, with the answer its send gave meanwhile; a line
// that fires while an earlier one waits for its moment comes after it.
TEST_F(PlaybackTest, WithALeadTheShowTakesTheLineAtItsDueMoment) {
    using D = lumicue::ShowState::Delivery;
    lumicue::ShowState& show = main().showState;
    ui().SpinLead->setValue(600);
    chooseTarget();
    setRows(
        {row("00:01.00", "a"), row("00:05.00", "b"), row("00:06.00", "c"), row("00:09.00", "d")});
    startOn(0);
    tick(); // "a" fires, its send starts
    EXPECT_EQ(show.currentRow(), -1);
    ASSERT_TRUE(main().dueLineTimer.isActive());
    EXPECT_EQ(main().dueLineTimer.interval(), 600);
    main().publishDueLineNow(); // as the timer does at the due moment
    EXPECT_EQ(show.currentLine(), "a");
    EXPECT_EQ(show.currentDelivery(), D::Pending);
    sends.settle();
    EXPECT_EQ(show.currentDelivery(), D::Delivered);

    // "b" fires 600 ms early and is delivered before its moment: the show still has "a".
    tickWhenDue();
    sends.settle();
    EXPECT_EQ(show.currentLine(), "a");
    main().publishDueLineNow();
    EXPECT_EQ(show.currentLine(), "b");
    EXPECT_EQ(show.currentDelivery(), D::Delivered);

    // Output off: "c" is only shown, at its moment too.
    main().sender().setOutputOn(false);
    tickWhenDue();
    EXPECT_EQ(show.currentLine(), "b");
    main().sender().setOutputOn(true);
    // "d" fires while "c" still waits: "c" goes first.
    tickWhenDue();
    EXPECT_EQ(show.currentLine(), "c");
    EXPECT_EQ(show.currentDelivery(), D::Shown);
    main().publishDueLineNow();
    EXPECT_EQ(show.currentLine(), "d");
    sends.settle();
    EXPECT_EQ(show.currentDelivery(), D::Delivered);
    EXPECT_FALSE(main().dueLineTimer.isActive());
}

} // namespace
