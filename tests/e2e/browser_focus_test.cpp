// A clock show into a Chromium comment page that tells its focus over the accessibility bus
// (started with --force-renderer-accessibility and GNOME_ACCESSIBILITY=1), while the focus
// leaves the comment box as when the performer clicks into the page to scroll the comments:
// the page's own paste listener would read the clipboard there and nothing would be posted.
// Lines due meanwhile are held with the reason on the display panel and the status line, then
// delivered once the focus is back, or counted missed when it stays away; no paste chord ever
// reaches the page outside its box, and output is not stopped for it.
// Exits with 77 (skipped) when Xvfb, openbox, a session bus or Chromium cannot start.

#include "cues/cue_list_model.h"
#include "delivery/form_list.h"
#include "display/form_display.h"
#include "lumicue_on_x.h"
#include "platform/platform.h"
#include "playback/playback_clock.h"
#include "showroom_browser.h"
#include "ui_form_list.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <filesystem>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::ShowroomBrowser;
using e2e::XSession;

namespace {

ShowroomBrowser* browser = nullptr;

struct Line {
    int dueMs;
    std::string text;
};

class BrowserFocus : public e2e::LumicueOnX {
protected:
    void prepare(const std::string& page, const std::string& query,
                 const std::vector<Line>& lines) {
        ASSERT_TRUE(browser->open(page, query)) << browser->logTail();
        QString script;
        for (const Line& l : lines)
            script += QStringLiteral("[00:%1.%2]%3\n")
                          .arg(l.dueMs / 1000, 2, 10, QChar('0'))
                          .arg(l.dueMs / 10 % 100, 2, 10, QChar('0'))
                          .arg(QString::fromStdString(l.text));
        ui().CheckBoxPre->setChecked(false);
        ui().CheckBoxCountChar->setChecked(false);
        ui().CheckBoxTAB->setChecked(false);
        ui().Memo1->setPlainText(script);
        ui().Btn_CopyStart->click();
        ASSERT_EQ(FormMain->cueList().size(), static_cast<int>(lines.size()));
        const QString title = QString::fromStdString("SHOWROOM " + page);
        WindowHandle target = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const TopLevelWindow& w : platform_->enumerateWindows())
                    if (w.title == title.toStdU16String())
                        target = w.handle;
                return target != 0;
            },
            10'000));
        dialogs_.onModal = [&](QDialog&) {
            QTableWidget* list = FormList->controls().ListView1;
            list->clearSelection();
            for (int i = 0; i < list->rowCount(); ++i)
                if (list->item(i, 0)->text().contains(title, Qt::CaseInsensitive))
                    list->selectRow(i);
            return int(TFormList::ResultOK);
        };
        ui().Btn_Sel->click();
        dialogs_.onModal = nullptr;
        ASSERT_EQ(FormMain->sender().target(), target);
        lines_ = lines;
        page_ = page;
    }

    // Plays the show to its end, noting what the panels said while a line was held.
    void playToEnd() {
        emit ui().PanelTime->clicked();
        FormMain->SelectRow(0);
        ui().ButtonStart->click();
        ASSERT_TRUE(FormMain->clock().state().running);
        auto* status = FormMain->statusBar()->findChild<QLabel*>("StatusBarDelivery");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (!FormMain->Show.held().isEmpty()) {
                    heldSeen_ = FormMain->Show.held();
                    panelSeen_ = FormDisplay->LabelAlarm->text();
                    statusSeen_ = status->text();
                }
                checkSeen_ = checkSeen_.isEmpty() ? FormMain->Show.deliveryCheck() : checkSeen_;
                outputStopped_ = outputStopped_ || FormMain->sender().stopped();
                return !FormMain->clock().state().running && !FormMain->sender().busy();
            },
            40'000))
            << "the show did not end";
        QTest::qWait(800);
    }

    std::vector<std::string> unmarkedLines() const {
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(lines_.size()); ++i)
            if (!FormMain->cueList().row(i).missed)
                out.push_back(lines_[static_cast<std::size_t>(i)].text);
        return out;
    }

    std::string pageTrace() const {
        std::string trace = "\npage " + page_ + ":";
        for (const ShowroomBrowser::Event& e : browser->events(page_))
            trace += "\n  " + e.kind + " " + e.text;
        return trace;
    }

    void expectHeldWithTheReason() {
        const QString reason = QStringLiteral("コメント欄にフォーカスがありません");
        EXPECT_TRUE(heldSeen_.startsWith(reason)) << heldSeen_.toStdString();
        EXPECT_EQ(panelSeen_, heldSeen_) << "the display panel did not say it";
        EXPECT_EQ(statusSeen_, heldSeen_) << "the status line did not say it";
        EXPECT_EQ(checkSeen_, QStringLiteral("コメント欄を確かめて送信しています"));
        // Nothing was pasted while the box had no focus, so nothing had to stop.
        EXPECT_FALSE(outputStopped_);
        EXPECT_TRUE(browser->events(page_, "PAGEPASTE").empty())
            << "a paste reached the page outside its box" << pageTrace();
        EXPECT_FALSE(browser->events(page_, "AWAY").empty()) << "the focus never left";
    }

    std::vector<Line> lines_;
    std::string page_;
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
    EXPECT_FALSE(browser->events(page_, "BACK").empty());
    std::vector<std::string> all;
    for (const Line& l : lines_)
        all.push_back(l.text);
    EXPECT_EQ(browser->comments(page_), all) << pageTrace();
    EXPECT_EQ(FormMain->sender().missedLines(), 0);
}

// The focus stays away: the lines due meanwhile are counted missed, none is posted or pasted
// anywhere in the page, and output stays on for the lines after.
TEST_F(BrowserFocus, LinesWhileTheFocusStaysAwayAreCountedMissed) {
    prepare("gone", "away=1&awayms=60000",
            {{1000, "♪① 最初〜"}, {2500, "♪② 離れた〜"}, {3000, "♪③ まだ〜"}});
    playToEnd();
    expectHeldWithTheReason();
    EXPECT_EQ(browser->comments(page_), std::vector<std::string>{lines_[0].text}) << pageTrace();
    EXPECT_EQ(browser->comments(page_), unmarkedLines());
    EXPECT_EQ(FormMain->sender().missedLines(), 2);
    EXPECT_TRUE(FormMain->sender().outputOn());
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    static XSession session;
    if (auto why = session.start()) {
        std::printf("SKIPPED: no X server could be started: %s\n", why->c_str());
        return 77;
    }
    // The accessibility bus is started from the session bus.
    if (auto why = session.startSessionBus()) {
        std::printf("SKIPPED: no session bus: %s\n", why->c_str());
        return 77;
    }
    if (auto why = session.startWindowManager("openbox")) {
        std::printf("SKIPPED: openbox: %s\n", why->c_str());
        return 77;
    }
    static ShowroomBrowser chromium(session,
                                    std::filesystem::temp_directory_path() /
                                        ("lumicue-browser-focus-" + std::to_string(getpid())),
                                    LUMICUE_E2E_SHOWROOM_PAGE);
    chromium.addArguments({"--force-renderer-accessibility"});
    // Chromium registers its tree on the bus only with both.
    setenv("GNOME_ACCESSIBILITY", "1", 1);
    const auto why = chromium.start();
    unsetenv("GNOME_ACCESSIBILITY");
    if (why) {
        std::printf("SKIPPED: %s\n", why->c_str());
        return 77;
    }
    browser = &chromium;
    e2e::processSession = &session;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
