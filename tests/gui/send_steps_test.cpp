// Commands the performer gives while a clock line is being sent, each at each step of that send,
// on virtual time: the sends' steps and the 100 ms ticks run at their own moments. Whatever the
// command, every comment reaches the target whole, once and in press order, no key goes
// anywhere else, and the clock never stands still while playback is set.

#include "show_fixture.h"

#include <QMenu>
#include <map>

using namespace lumicue;
using namespace lumicue::testing;

namespace {

class SendStepsTest : public ShowFixture {};

TEST_F(SendStepsTest, CommandsAtEveryStepOfAClockSend) {
    using P = InjectionPhase;
    const std::pair<const char*, P> steps[] = {
        {"before the raise", P::Start},
        {"before Ctrl", P::BeforeCtrl},
        {"between V and TAB", P::BeforeTab},
        {"before Enter", P::BeforeEnter},
    };
    struct Command {
        const char* name;
        bool clickOnLumicue; // the click brings Lumicue's window to the front
        std::function<void()> run;
        std::vector<const char*> comments;
        bool clockRuns = true;
        bool dropsLineNotBegun = false;
    };
    QMenu* menu = main().popupMenu();
    const Command commands[] = {
        {"開始 on row 0",
         true,
         [&] {
             main().selectRow(0);
             main().ButtonStartClick();
         },
         {"aaa", "aaa.", "bbb", "ddd"}},
        // Without a timed row picked, playback goes on where it stands: aaa is not sent again.
        {"開始 on no row",
         true,
         [&] {
             main().selectRow(-1);
             main().ButtonStartClick();
         },
         {"aaa", "bbb", "ddd"}},
        {"開始 on an untimed row",
         true,
         [&] {
             main().selectRow(2);
             main().ButtonStartClick();
         },
         {"aaa", "bbb", "ddd"}},
        // Stopping is the performer's choice: aaa goes out only once its first key is down.
        {"stop", true, [&] { main().PanelTimeClick(); }, {"aaa"}, false, true},
        {"遅らせる", true, [&] { main().Btn_SlowClick(); }, {"aaa", "bbb", "ddd"}},
        {"早める", true, [&] { main().Btn_FastClick(); }, {"aaa", "bbb", "ddd"}},
        {"テンポダウン", true, [&] { main().Btn_TempoDownClick(); }, {"aaa", "bbb", "ddd"}},
        {"テンポアップ", true, [&] { main().Btn_TempoUpClick(); }, {"aaa", "bbb", "ddd"}},
        {"tab change", true, [&] { ui().PageControl1->setCurrentIndex(2); }, {"aaa", "bbb", "ddd"}},
        {"menu open",
         false,
         [&] {
             menu->popup(QPoint(10, 10));
             platform.keyboardHeldElsewhere = true;
         },
         {"aaa", "bbb", "ddd"}},
        // The press sends the row selected then (bbb, as the clock moved on to it); the clock's
        // own bbb then follows with the repeat dot.
        {"ワンタッチ", true, [&] { main().Btn_OneClick(); }, {"aaa", "bbb", "bbb.", "ddd"}},
        {"カウント", true, [&] { main().Btn_CountClick(); }, {"aaa", "1", "bbb", "ddd"}},
        {"phrase", true, [&] { main().ButtonSendKaoClick(); }, {"aaa", "(^^)", "bbb", "ddd"}},
        {"guidance", true, [&] { main().Btn_AnClick(); }, {"aaa", "案内", "bbb", "ddd"}},
        // Only the clipboard: it must not take the place of the line on its way. It copies bbb
        // (selected then), so the clock's bbb follows with the repeat dot.
        {"コピー", true, [&] { main().Btn_CopyClick(); }, {"aaa", "bbb.", "ddd"}},
    };
    // Our menu gives the keyboard back as it closes.
    QObject::connect(menu, &QMenu::aboutToHide, [&] { platform.keyboardHeldElsewhere = false; });

    for (const Command& command : commands) {
        for (const auto& [stepName, phase] : steps) {
            SCOPED_TRACE(std::string(command.name) + " " + stepName);
            // A fresh start: counting, then "開始" on row 0 at 00:00.50.
            if (main().clock().counting())
                main().PanelTimeClick();
            sends.settle();
            main().panelOutAcknowledge();
            ui().LECopy->clear();
            ui().EditKao->setText(QStringLiteral("(^^)"));
            ui().EditCount->clear();
            main().cueList().resetRows({cue("00:01.00", "aaa"), cue("00:02.00", "bbb"),
                                        cue("", "ccc"), cue("00:03.00", "ddd"),
                                        cue("00:30.00", "eee")});
            platform.foreground = kOwn;
            platform.keyboardHeldElsewhere = false;
            platform.clearCalls();
            frozen_ = 0;
            nextTick_ = -1;
            main().PanelTimeClick();
            runUntil(platform.monotonicMs() + 500);
            main().selectRow(0);
            main().ButtonStartClick();

            // Up to the step of aaa's send.
            const std::int64_t start = platform.monotonicMs();
            runUntil(start + 3'000, [&] {
                if (main().sender().phase() != phase)
                    return false;
                const std::size_t texts = platform.callsOfKind("clipboard").size();
                return phase == P::Start ? ui().LECopy->text() == "aaa" && texts == 0 : texts == 1;
            });
            ASSERT_EQ(main().sender().phase(), phase);
            if (command.clickOnLumicue)
                platform.foreground = kOwn;
            command.run();
            runUntil(start + 6'000);
            sends.settle();

            const TargetBox target = replay(platform, kTarget);
            std::vector<QString> expected;
            for (const char* c : command.comments)
                expected.push_back(QString::fromUtf8(c));
            if (command.dropsLineNotBegun && (phase == P::Start || phase == P::BeforeCtrl))
                expected.erase(expected.begin());
            EXPECT_EQ(target.comments, expected);
            EXPECT_TRUE(target.box.isEmpty()) << "left unsubmitted: " << target.box.toStdString();
            EXPECT_TRUE(target.stray.empty()) << target.stray.front();
            EXPECT_EQ(frozen_, 0) << "playback set with the clock off";
            EXPECT_EQ(main().clock().state().running, command.clockRuns);
            EXPECT_EQ(main().clock().counting(), command.clockRuns);
            EXPECT_FALSE(menu->isVisible());
            EXPECT_EQ(main().sender().missedLines(), 0);
            EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
            dialogs.errors.clear();
        }
    }
}

// A clock line the target never got: its row turns red with "未送信" until it is sent by hand.
TEST_F(SendStepsTest, MissedRowStaysMarkedUntilSentByHand) {
    main().cueList().resetRows(
        {cue("00:01.00", "aaa"), cue("00:02.00", "bbb"), cue("00:30.00", "ccc")});
    main().PanelTimeClick();
    main().selectRow(0);
    main().ButtonStartClick();
    platform.foregroundSwitchAllowed = false; // another program keeps the front
    runUntil(platform.monotonicMs() + 1'500, [&] { return main().cueList().row(0).missed; });
    ASSERT_TRUE(main().cueList().row(0).missed);
    const QModelIndex index = main().cueList().index(0, CueListModel::ColText);
    EXPECT_EQ(index.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QStringLiteral("未送信"));
    EXPECT_EQ(ui().PanelOut->text(), QStringLiteral("出力 ×1"));

    platform.foregroundSwitchAllowed = true;
    runUntil(platform.monotonicMs() + 3'000);
    sends.settle();
    EXPECT_FALSE(main().cueList().row(1).missed);
    EXPECT_TRUE(main().cueList().row(0).missed) << "a later good line does not clear it";

    // Sent by hand: the mark goes; the count on the panels stays until acknowledged.
    main().selectRow(0);
    main().Btn_OneClick();
    sends.settle();
    EXPECT_FALSE(main().cueList().row(0).missed);
    EXPECT_EQ(ui().PanelOut->text(), QStringLiteral("出力 ×1"));
    emit ui().PanelOut->rightClicked();
    EXPECT_EQ(ui().PanelOut->text(), QStringLiteral("出力"));
}

} // namespace
