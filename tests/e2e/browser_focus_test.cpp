// A clock show into a Chromium comment page that tells its focus over the accessibility bus
// (started with --force-renderer-accessibility and GNOME_ACCESSIBILITY=1), while the focus
// leaves the comment box as when the performer clicks into the page to scroll the comments:
// the page's own paste listener would read the clipboard there and nothing would be posted.
// Lines due meanwhile are held with the reason on the display panel and the status line, then
// delivered once the focus is back, or counted missed when it stays away; no paste chord ever
// reaches the page outside its box, and output is not stopped for it.
// Exits with 77 (skipped) when Xvfb, openbox, a session bus or Chromium cannot start.

#include "display/form_display.h"
#include "support/showroom_show.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>

using namespace lumicue;

namespace {

class BrowserFocus : public e2e::ShowroomShow {
protected:
    // Plays the show to its end, noting what the panels said while a line was held.
    void playToEnd() {
        auto* status = FormMain->statusBar()->findChild<QLabel*>("StatusBarDelivery");
        ASSERT_NE(status, nullptr);
        play();
        waitShowEnd([&] {
            if (!FormMain->Show.held().isEmpty()) {
                heldSeen_ = FormMain->Show.held();
                panelSeen_ = FormDisplay->LabelAlarm->text();
                statusSeen_ = status->text();
            }
            checkSeen_ = checkSeen_.isEmpty() ? FormMain->Show.deliveryCheck() : checkSeen_;
            outputStopped_ = outputStopped_ || FormMain->sender().stopped();
        });
    }

    void expectHeldWithTheReason() {
        const QString reason = QStringLiteral("コメント欄にフォーカスがありません");
        EXPECT_TRUE(heldSeen_.startsWith(reason)) << heldSeen_.toStdString();
        EXPECT_EQ(panelSeen_, heldSeen_) << "the display panel did not say it";
        EXPECT_EQ(statusSeen_, heldSeen_) << "the status line did not say it";
        EXPECT_EQ(checkSeen_, QStringLiteral("コメント欄を確かめて送信しています"));
        // Nothing was pasted while the box had no focus, so nothing had to stop.
        EXPECT_FALSE(outputStopped_);
        EXPECT_TRUE(browser_->events(page_, "PAGEPASTE").empty())
            << "a paste reached the page outside its box" << pageTrace();
        EXPECT_FALSE(browser_->events(page_, "AWAY").empty()) << "the focus never left";
    }

    QString heldSeen_, panelSeen_, statusSeen_, checkSeen_;
    bool outputStopped_ = false;
};

// The focus leaves the box right after the first comment for 3 s: the second line waits for it
// and goes out once it is back, the third behind it, each whole, once, in order.
TEST_F(BrowserFocus, LinesWaitWhileTheFocusIsAwayThenGoOut) {
    prepare("back", "away=1&awayms=3000",
            {{1000, "♪① 見る前〜"},
             {2500, "♪② 見ている間〜"},
             {3500, "♪③ 戻る頃〜"},
             {6500, "♪④ 戻った後〜"}});
    playToEnd();
    expectHeldWithTheReason();
    EXPECT_FALSE(browser_->events(page_, "BACK").empty());
    EXPECT_EQ(browser_->comments(page_), texts()) << pageTrace();
    EXPECT_EQ(FormMain->sender().missedLines(), 0);
}

// The focus stays away: the lines due meanwhile are counted missed, none is posted or pasted
// anywhere in the page, and output stays on for the lines after.
TEST_F(BrowserFocus, LinesWhileTheFocusStaysAwayAreCountedMissed) {
    prepare("gone", "away=1&awayms=60000",
            {{1000, "♪① 最初〜"}, {2500, "♪② 離れた〜"}, {3000, "♪③ まだ〜"}});
    playToEnd();
    expectHeldWithTheReason();
    EXPECT_EQ(browser_->comments(page_), std::vector<std::string>{lines_[0].text}) << pageTrace();
    EXPECT_EQ(browser_->comments(page_), unmarkedLines());
    EXPECT_EQ(FormMain->sender().missedLines(), 2);
    EXPECT_TRUE(FormMain->sender().outputOn());
}

} // namespace

int main(int argc, char** argv) {
    return lumicue::e2e::runShowroomTests(argc, argv, "browser-focus", true);
}
