// Whole songs on virtual time the way a show goes wrong: the target closed mid-song, output
// switched off or the clock stopped with lines queued, a page that freezes or never reads its
// paste. Every line that comes due is delivered whole, once and in order into the target, or
// said to be missed in its row and counted on the panels; nothing reaches any other window.

#include "show_fixture.h"

#include "show/show_state.h"

using namespace lumicue;
using namespace lumicue::testing;

namespace {

class ShowHandsTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        ui().CheckBoxTAB->setChecked(false);
        ui().CheckBoxEnter->setChecked(true);
    }

    // `count` rows `apartMs` apart from 1 s on, texts "L1", "L2", ...; the clock started at row 1.
    void startSong(int count, int apartMs) {
        std::vector<CueRow> rows;
        for (int i = 0; i < count; ++i) {
            const int ms = 1000 + i * apartMs;
            CueRow r;
            r.time = QStringLiteral("%1:%2.%3")
                         .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                         .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                         .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
            r.text = QStringLiteral("L%1").arg(i + 1);
            rows.push_back(r);
        }
        main().cueList().resetRows(std::move(rows));
        main().showSendingView();
        main().PanelTimeClick();
        main().selectRow(0);
        main().ButtonStartClick();
        songStart = platform.monotonicMs();
    }

    int missedMarks() {
        int marks = 0;
        for (int r = 0; r < main().cueList().size(); ++r) {
            const bool missed = main().cueList().row(r).missed;
            const QString shown =
                main().cueList().index(r, CueListModel::ColMode).data().toString();
            EXPECT_EQ(shown == QStringLiteral("未送信"), missed) << "row " << r;
            marks += missed;
        }
        return marks;
    }

    // The invariant: the comments are rows' lines in order, each once; every other row is marked
    // (unless the performer dropped it); the panels count the marks; nothing strayed.
    void expectWholeOnceOrMarked(bool droppedAllowed) {
        const TargetBox box = replay(platform, kTarget);
        EXPECT_TRUE(box.stray.empty()) << box.stray.front();
        EXPECT_TRUE(box.box.isEmpty()) << "left in the box: " << box.box.toStdString();
        int next = 0;
        for (const QString& comment : box.comments) {
            bool found = false;
            for (; next < main().cueList().size(); ++next)
                if (main().cueList().row(next).text == comment) {
                    found = true;
                    ++next;
                    break;
                }
            EXPECT_TRUE(found) << "out of order or twice: " << comment.toStdString();
        }
        const int marks = missedMarks();
        EXPECT_EQ(main().showState.missedLines(), marks);
        if (!droppedAllowed) {
            EXPECT_EQ(int(box.comments.size()) + marks, main().cueList().size());
        }
    }

    std::int64_t songStart = 0;
};

// Seen: rows went on "firing" after the watchdog dropped a closed target, shown as if sent but
// neither sent, counted nor marked.
TEST_F(ShowHandsTest, RowsDueAfterTheTargetClosedAreMissed) {
    startSong(20, 1500);
    runUntil(songStart + 5100);
    platform.closeWindow(kTarget);
    platform.foreground = kOther;
    runUntil(songStart + 32000);
    sends.settle();
    const TargetBox box = replay(platform, kTarget);
    // The clock starts at row 1's time: rows 1-4 came due before the close.
    EXPECT_EQ(box.comments.size(), 4u);
    expectWholeOnceOrMarked(false);
    EXPECT_EQ(main().showState.missedLines(), 16);
    EXPECT_EQ(main().showState.target(), ShowState::Target::Lost);
    EXPECT_TRUE(FormDisplay->LabelAlarm->isVisibleTo(FormDisplay));
    EXPECT_TRUE(FormDisplay->LabelAlarm->text().contains(QStringLiteral("閉じられました")));
    // Acknowledged on the panel the performer watches.
    emit FormDisplay->LabelAlarm->clicked();
    EXPECT_FALSE(FormDisplay->LabelAlarm->isVisibleTo(FormDisplay));
    EXPECT_EQ(main().showState.missedLines(), 0);
}

// Seen: output switched off at 2 s, yet 2-3 queued lines started over the next 2 s; the clock
// stopped mid-send, and 4 more lines went out. Both are the performer's choices: nothing starts
// after them, the line pressing its keys is finished, and nothing is counted as missed.
TEST_F(ShowHandsTest, OutputOffOrClockStoppedStartsNoQueuedLine) {
    for (const bool stopClock : {false, true}) {
        SCOPED_TRACE(stopClock ? "clock stopped" : "output off");
        platform.clearCalls();
        main().showState.acknowledgeMissed();
        if (!main().sender().outputOn())
            main().PanelOutClick();
        startSong(12, 300);
        runUntil(songStart + 2000);
        ASSERT_GT(main().sender().waiting(), 0u) << "lines are queued at the switch";
        const std::int64_t switchedAt = platform.monotonicMs();
        if (stopClock)
            main().PanelTimeClick();
        else
            main().PanelOutClick();
        runUntil(songStart + 8000);
        sends.settle();
        for (const auto& call : platform.callsOfKind("clipboard"))
            EXPECT_LE(call.atMs, switchedAt) << "a line started after the switch";
        expectWholeOnceOrMarked(true);
        EXPECT_EQ(main().showState.missedLines(), 0);
        if (main().clock().counting())
            main().PanelTimeClick();
    }
}

// Seen: a page busy for 3 s around a line: that line never appeared and the next appeared
// twice, and Lumicue reported both sent. A paste read late is waited for; one never read stops
// output with the alarm, keeps its text on the clipboard, and every row due after it is missed.
TEST_F(ShowHandsTest, AFrozenPageGetsItsOwnLineOrStopsOutput) {
    for (const bool readsAgain : {true, false}) {
        SCOPED_TRACE(readsAgain ? "frozen 3 s" : "frozen for good");
        platform.clearCalls();
        main().showState.acknowledgeMissed();
        if (!main().sender().outputOn())
            main().PanelOutClick();
        startSong(8, 1000);
        runUntil(songStart + 2500);
        platform.clipboardRead = false;
        bool waitShown = false;
        runUntil(songStart + 5500, [&] {
            waitShown = waitShown || !main().showState.waitingFor().isEmpty();
            return false;
        });
        EXPECT_TRUE(waitShown) << "the wait for the read is shown";
        platform.clipboardRead = readsAgain;
        runUntil(songStart + 20000);
        sends.settle();
        expectWholeOnceOrMarked(false);
        const TargetBox box = replay(platform, kTarget);
        if (readsAgain) {
            EXPECT_EQ(box.comments.size(), 8u);
            EXPECT_EQ(main().showState.missedLines(), 0);
        } else {
            EXPECT_FALSE(main().sender().outputOn());
            EXPECT_TRUE(main().sender().stopped());
            EXPECT_FALSE(main().showState.alarm().isEmpty());
            // The owed paste's text was never replaced.
            const auto texts = platform.callsOfKind("clipboard");
            EXPECT_EQ(QString::fromStdU16String(texts.back().text),
                      main().cueList().row(int(box.comments.size())).text);
            platform.clipboardRead = true;
        }
        if (main().clock().counting())
            main().PanelTimeClick();
    }
}

} // namespace
