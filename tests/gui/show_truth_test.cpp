// One show, step by step: after each step the show state, the display panel and the overlay's
// message all show the same previous and current line and clock, and the current line counts
// as sent only once the sender has reported it delivered.

#include "show_fixture.h"

#include "app/clickable_panel.h"
#include "show/show_state.h"
#ifdef LUMICUE_HAVE_OVERLAY
#include "overlay/overlay_message.h"
#endif

#include <QLineEdit>

using namespace lumicue;
using namespace lumicue::testing;

namespace {

using Delivery = ShowState::Delivery;

// Turns each Delivery into a fixed name so that EXPECT_STREQ failures print a readable state
// instead of an enum value; "?" is reached only by a value outside the four listed cases.
const char* nameOf(Delivery d) {
    switch (d) {
    case Delivery::Shown:
        return "shown";
    case Delivery::Pending:
        return "pending";
    case Delivery::Delivered:
        return "delivered";
    case Delivery::Missed:
        return "missed";
    }
    return "?";
}

// Enter on and TAB off, seven rows two seconds apart from 1 s, and the sending view shown; each
// test starts playback itself.
class ShowTruthTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        ui().CheckBoxTAB->setChecked(false);
        ui().CheckBoxEnter->setChecked(true);
        main().cueList().resetRows({cue("00:01.00", "L1"), cue("00:03.00", "L2"),
                                    cue("00:05.00", "L3"), cue("00:07.00", "L4"),
                                    cue("00:09.00", "L5"), cue("00:11.00", "L6"),
                                    cue("00:13.00", "L7")});
        main().showSendingView();
    }

    void startPlayback() {
        main().PanelTimeClick();
        main().selectRow(0);
        main().ButtonStartClick();
    }

    // Runs the clock until the next row has fired, then lets its send end.
    void fireNext() {
        // A fire is recognised by the serial changing, not by the text, because a restarted run
        // fires "L1" again over an earlier "L1".
        const std::uint64_t before = main().showState.currentSerial();
        // The 3000 ms budget covers the 2 s gap between rows; stopWhen returns the moment the
        // serial moves, while the send is still running.
        runUntil(platform.monotonicMs() + 3000,
                 [&] { return main().showState.currentSerial() != before; });
        // A fatal assertion in this helper returns from fireNext only, so the test goes on and the
        // step's own checks report what followed.
        ASSERT_NE(main().showState.currentSerial(), before) << "no row fired";
        settle();
    }

    // Gives the running send up to 1500 ms of virtual time; if it is still busy then, this returns
    // anyway and the step's expectations show it.
    void settle() {
        runUntil(platform.monotonicMs() + 1500, [&] { return !main().sender().busy(); });
    }
};

// One action and the state expected right after it; "" for previous or current means no line, and
// missed is the expected missedLines().
struct Step {
    const char* name;
    std::function<void()> action;
    const char* previous;
    const char* current;
    Delivery delivery;
    int missed;
    // The clock panels' font: red while playing, black once stopped. The display panel's
    // follows the clock only while it runs and then keeps the reading playback ended at.
    Qt::GlobalColor clockFont;
    Qt::GlobalColor panelClockFont;
};

// The clock colour is checked through the WindowText role of the panel's palette.
QColor fontColor(const ClickablePanel* panel) {
    return panel->palette().color(QPalette::WindowText);
}

TEST_F(ShowTruthTest, PanelAndOverlayShowTheSameLinesAndOnlyDeliveredLinesAsSent) {
    // The steps share one show and run in order, so each expects what the steps before it left:
    // output is switched off in the third step and back on in the fourth, and the missed count
    // climbs to 2 before the acknowledgement resets it.
    const Step steps[] = {
        {"clock started, playback from row 1", [this] { startPlayback(); }, "", "", Delivery::Shown,
         0, Qt::red, Qt::red},
        {"clock fires with output on", [this] { fireNext(); }, "", "L1", Delivery::Delivered, 0,
         Qt::red, Qt::red},
        {"clock fires with output off",
         [this] {
             // Output off: L2 is shown but never sent, so it stays Shown and is not counted as
             // missed.
             main().PanelOutClick();
             fireNext();
         },
         "L1", "L2", Delivery::Shown, 0, Qt::red, Qt::red},
        {"clock fires, the target cannot be brought to the front",
         [this] {
             // This click switches output back on; with the foreground switch refused, L3 cannot
             // reach the target and becomes the first missed line.
             main().PanelOutClick();
             platform.foregroundSwitchAllowed = false;
             fireNext();
         },
         "L2", "L3", Delivery::Missed, 1, Qt::red, Qt::red},
        {"clock fires after the target was closed",
         [this] {
             platform.foregroundSwitchAllowed = true;
             platform.closeWindow(kTarget);
             // Calling the watchdog directly makes the close known before the next fire, so L4 is
             // missed at once and the count reaches 2.
             main().Timer2Timer();
             fireNext();
         },
         "L3", "L4", Delivery::Missed, 2, Qt::red, Qt::red},
        {"clock stopped: the lines stay",
         [this] {
             // The acknowledgement brings missedLines() to 0; stopping the clock keeps L3 and L4
             // shown and turns the main clock black, while the display panel's clock stays red.
             main().panelOutAcknowledge();
             main().PanelTimeClick();
         },
         "L3", "L4", Delivery::Missed, 0, Qt::black, Qt::red},
        {"sent by hand to a new target",
         [this] {
             // A new window under the same handle is chosen; row 5 is L6 with zero-based rows, so
             // L4 moves to previous.
             platform.addWindow(kTarget, u"Live - showroom - Browser");
             chooseTarget();
             main().selectRow(5);
             main().Btn_OneClick();
             settle();
         },
         "L4", "L6", Delivery::Delivered, 0, Qt::black, Qt::red},
        {"sent by hand, the target cannot be brought to the front",
         [this] {
             // The next hand send (L7) cannot reach the target and is Missed, but the expected
             // count stays 0: hand sends are not counted. Switching is allowed again afterwards
             // for the later steps.
             platform.foreground = kOther;
             platform.foregroundSwitchAllowed = false;
             main().Btn_OneClick();
             settle();
             platform.foregroundSwitchAllowed = true;
         },
         "L6", "L7", Delivery::Missed, 0, Qt::black, Qt::red},
        {"clock started again: a new run shows nothing of the last", [this] { startPlayback(); },
         "", "", Delivery::Shown, 0, Qt::red, Qt::red},
        {"its first row", [this] { fireNext(); }, "", "L1", Delivery::Delivered, 0, Qt::red,
         Qt::red},
        {"最初から", [this] { main().Btn_StartClick(); }, "", "", Delivery::Shown, 0, Qt::black,
         Qt::red},
        {"a new song's first row",
         [this] {
             // A new song replaces the rows; its first fire shows N1 with no previous line from
             // the old song.
             main().cueList().resetRows({cue("00:01.00", "N1"), cue("00:02.00", "N2")});
             main().showSendingView();
             startPlayback();
             fireNext();
         },
         "", "N1", Delivery::Delivered, 0, Qt::red, Qt::red},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        const ShowState& show = main().showState;
        EXPECT_EQ(show.previousLine(), QString::fromUtf8(step.previous));
        EXPECT_EQ(show.currentLine(), QString::fromUtf8(step.current));
        EXPECT_STREQ(nameOf(show.currentDelivery()), nameOf(step.delivery));
        // currentSent() must be true exactly when the state is Delivered, never for Pending or
        // Missed.
        EXPECT_EQ(show.currentSent(), step.delivery == Delivery::Delivered);
        EXPECT_EQ(show.missedLines(), step.missed);
        // EditText1 is the display panel's current line and EditText2 its previous one.
        EXPECT_EQ(FormDisplay->EditText1->text(), QString::fromUtf8(step.current));
        EXPECT_EQ(FormDisplay->EditText2->text(), QString::fromUtf8(step.previous));
        const ClickablePanel* clock = ui().PanelTime;
        const ClickablePanel* panelClock = FormDisplay->PanelTime;
        EXPECT_EQ(fontColor(clock), QColor(step.clockFont));
        EXPECT_EQ(fontColor(panelClock), QColor(step.panelClockFont));
        // A red clock font is what marks the clock as running in these steps.
        const bool playing = step.clockFont == Qt::red;
        if (playing) {
            EXPECT_EQ(panelClock->text(), clock->text());
        } else {
            // Once stopped, the main clock reads zero, while the display panel keeps the reading
            // at which playback ended, so it is not zero.
            EXPECT_EQ(clock->text(), QStringLiteral("00:00.00"));
            EXPECT_NE(panelClock->text(), QStringLiteral("00:00.00"));
        }
#ifdef LUMICUE_HAVE_OVERLAY
        // Only in overlay builds: the overlay's message is derived from the same ShowState and
        // must agree with it.
        const OverlayView view = overlayViewOf(show);
        EXPECT_EQ(view.previous, QString::fromUtf8(step.previous));
        EXPECT_EQ(view.current, QString::fromUtf8(step.current));
        EXPECT_EQ(view.sent, step.delivery == Delivery::Delivered);
        EXPECT_EQ(view.playing, playing);
#endif
    }
}

// A line on its way is not yet sent: the panel and the page learn of it at the fire, and of its
// delivery only when the sender reports it.
TEST_F(ShowTruthTest, AFiredLineIsPendingUntilTheSenderReports) {
    startPlayback();
    // Stops the moment row 0 becomes current, before the sender's steps have run, so the line is
    // caught in flight.
    runUntil(platform.monotonicMs() + 3000, [&] { return main().showState.currentRow() == 0; });
    ASSERT_EQ(main().showState.currentLine(), QStringLiteral("L1"));
    ASSERT_TRUE(main().sender().busy());
    EXPECT_STREQ(nameOf(main().showState.currentDelivery()), "pending");
    EXPECT_FALSE(main().showState.currentSent());
    EXPECT_EQ(FormDisplay->EditText1->text(), QStringLiteral("L1"));
    settle();
    EXPECT_STREQ(nameOf(main().showState.currentDelivery()), "delivered");
}

// A send's late answer belongs to its own line: a newer line shown meanwhile keeps its state.
TEST(ShowStateDelivery, AnAnswerForAnOlderLineChangesNothing) {
    ShowState show;
    // With no line set yet, an answer changes nothing and the state reads "shown".
    show.setDelivery(0, Delivery::Missed); // no line yet
    EXPECT_STREQ(nameOf(show.currentDelivery()), "shown");
    // Each setLines returns the serial of the line it sets; later answers are matched against it.
    const std::uint64_t first = show.setLines(0, "", "a", "b", Delivery::Pending);
    const std::uint64_t second = show.setLines(1, "a", "b", "c", Delivery::Pending);
    // The answer for the older line arrives while the second line is current, so the second stays
    // pending.
    show.setDelivery(first, Delivery::Missed);
    EXPECT_STREQ(nameOf(show.currentDelivery()), "pending");
    show.setDelivery(second, Delivery::Delivered);
    EXPECT_TRUE(show.currentSent());
    // After clearLines, even an answer for the last line it held is ignored: the state is back to
    // "shown" with no current line.
    show.clearLines();
    show.setDelivery(second, Delivery::Missed);
    EXPECT_STREQ(nameOf(show.currentDelivery()), "shown");
    EXPECT_TRUE(show.currentLine().isEmpty());
}

} // namespace
