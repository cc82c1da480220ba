#pragma once
// A clock show into a browser's comment page that tells its focus over the accessibility bus,
// while the focus leaves the comment box as when the performer clicks into the page to scroll
// the comments: the page's own paste listener would read the clipboard there and nothing would
// be posted. Lines due meanwhile are held with the reason on the display panel and the status
// line, then delivered once the focus is back, or counted missed when it stays away; no paste
// chord ever reaches the page outside its box, output is not stopped for it, and the overlay
// never marks a missed line sent. The same shows and checks for every window system: the test
// gives the browser and how a page's window becomes the target of a show.

#include "cues/cue_list_model.h"
#include "display/form_display.h"
#include "playback/playback_clock.h"
#include "show/show_state.h"
#include "support/gui_fixture.h"
#include "support/showroom_show.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace lumicue::e2e {

template <typename Browser> class FocusShow {
public:
    // Opens the page with the query and makes its window the target of a show of the lines.
    using Prepare = std::function<void(const std::string& page, const std::string& query,
                                       const std::vector<ShowLine>& lines)>;

    FocusShow(Browser& browser, Prepare prepare)
        : browser_(browser), prepare_(std::move(prepare)) {}

    // The focus leaves the box right after the first comment for 3 s: the second line waits
    // for it and goes out once it is back, the third behind it, each whole, once, in order.
    void focusComesBack() {
        prepare("back", "away=1&awayms=3000",
                {{1000, "♪① 見る前〜"},
                 {2500, "♪② 見ている間〜"},
                 {3500, "♪③ 戻る頃〜"},
                 {6500, "♪④ 戻った後〜"}});
        if (::testing::Test::HasFatalFailure())
            return;
        playToEnd();
        expectHeldWithTheReason();
        EXPECT_FALSE(browser_.events(page_, "BACK").empty());
        std::vector<std::string> all;
        for (const ShowLine& l : lines_)
            all.push_back(l.text);
        EXPECT_EQ(browser_.comments(page_), all) << pageTrace();
        EXPECT_EQ(FormMain->sender().missedLines(), 0);
        EXPECT_TRUE(shownSent_.contains(3)) << "the overlay never marked the last line sent";
    }

    // The focus stays away: the lines due meanwhile are counted missed, none is posted or
    // pasted anywhere in the page, and output stays on for the lines after.
    void focusStaysAway() {
        prepare("gone", "away=1&awayms=60000",
                {{1000, "♪① 最初〜"}, {2500, "♪② 離れた〜"}, {3000, "♪③ まだ〜"}});
        if (::testing::Test::HasFatalFailure())
            return;
        playToEnd();
        expectHeldWithTheReason();
        EXPECT_EQ(browser_.comments(page_), std::vector<std::string>{lines_[0].text})
            << pageTrace();
        EXPECT_EQ(browser_.comments(page_), unmarkedLines());
        EXPECT_EQ(FormMain->sender().missedLines(), 2);
        EXPECT_FALSE(shownMissed_.empty()) << "the overlay never marked a line missed";
        EXPECT_TRUE(FormMain->sender().outputOn());
    }

private:
    static Ui::TFormMain& ui() { return FormMain->controls(); }

    void prepare(const std::string& page, const std::string& query,
                 const std::vector<ShowLine>& lines) {
        prepare_(page, query, lines);
        lines_ = lines;
        page_ = page;
    }

    // Plays the show to its end, noting what the panels said while a line was held.
    void playToEnd() {
        emit ui().PanelTime->clicked();
        FormMain->selectRow(0);
        ui().ButtonStart->click();
        ASSERT_TRUE(FormMain->clock().state().running);
        auto* status = FormMain->statusBar()->findChild<QLabel*>("StatusBarDelivery");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (!FormMain->showState.held().isEmpty()) {
                    heldSeen_ = FormMain->showState.held();
                    panelSeen_ = FormDisplay->LabelAlarm->text();
                    statusSeen_ = status->text();
                }
                checkSeen_ =
                    checkSeen_.isEmpty() ? FormMain->showState.deliveryCheck() : checkSeen_;
                outputStopped_ = outputStopped_ || FormMain->sender().stopped();
                // What the overlay page is told of the current line.
                const int row = FormMain->showState.currentRow();
                if (row >= 0 && FormMain->showState.currentSent())
                    shownSent_.insert(row);
                if (row >= 0 &&
                    FormMain->showState.currentDelivery() == ShowState::Delivery::Missed)
                    shownMissed_.insert(row);
                return !FormMain->clock().state().running && !FormMain->sender().busy();
            },
            40'000))
            << "the show did not end";
        QTest::qWait(800);
    }

    std::vector<std::string> unmarkedLines() const { return e2e::unmarkedLines(lines_); }
    std::string pageTrace() const { return e2e::pageTrace(browser_, page_); }

    void expectHeldWithTheReason() {
        const QString reason = QStringLiteral("コメント欄にフォーカスがありません");
        EXPECT_TRUE(heldSeen_.startsWith(reason)) << heldSeen_.toStdString();
        EXPECT_EQ(panelSeen_, heldSeen_) << "the display panel did not say it";
        EXPECT_EQ(statusSeen_, heldSeen_) << "the status line did not say it";
        EXPECT_EQ(checkSeen_, QStringLiteral("コメント欄を確かめて送信しています"));
        // Nothing was pasted while the box had no focus, so nothing had to stop.
        EXPECT_FALSE(outputStopped_);
        EXPECT_TRUE(browser_.events(page_, "PAGEPASTE").empty())
            << "a paste reached the page outside its box" << pageTrace();
        EXPECT_FALSE(browser_.events(page_, "AWAY").empty()) << "the focus never left";
        for (int row = 0; row < static_cast<int>(lines_.size()); ++row) {
            if (FormMain->cueList().row(row).missed) {
                EXPECT_FALSE(shownSent_.contains(row)) << "the overlay marked a missed line sent";
            }
        }
    }

    Browser& browser_;
    Prepare prepare_;
    std::vector<ShowLine> lines_;
    std::string page_;
    QString heldSeen_, panelSeen_, statusSeen_, checkSeen_;
    bool outputStopped_ = false;
    std::set<int> shownSent_, shownMissed_; // rows, as the overlay page was told
};

} // namespace lumicue::e2e
