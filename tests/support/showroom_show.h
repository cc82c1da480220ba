#pragma once
// Shows into the comment page of one browser that serves the whole run (ShowroomBrowser), with
// Lumicue's own windows as real windows on the same X server. Tests derive from ShowroomShow;
// their main calls runShowroomTests, which exits with 77 (skipped) when Xvfb, openbox, the
// session bus (when asked for) or Chromium cannot start.

#include "cues/cue_list_model.h"
#include "delivery/form_list.h"
#include "platform/platform.h"
#include "playback/playback_clock.h"
#include "support/delivery_steps.h"
#include "support/lumicue_on_x.h"
#include "support/showroom_browser.h"
#include "ui_form_list.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumicue::e2e {

// The browser of the whole run.
inline ShowroomBrowser* runBrowser = nullptr;

struct ShowLine {
    int dueMs;
    std::string text;
};

// The time-tagged script of the lines.
inline QString showScript(const std::vector<ShowLine>& lines) {
    QString script;
    for (const ShowLine& l : lines)
        script += QStringLiteral("[%1:%2.%3]%4\n")
                      .arg(l.dueMs / 60'000, 2, 10, QChar('0'))
                      .arg(l.dueMs / 1000 % 60, 2, 10, QChar('0'))
                      .arg(l.dueMs / 10 % 100, 2, 10, QChar('0'))
                      .arg(QString::fromStdString(l.text));
    return script;
}

// The lines whose rows are not marked missed.
inline std::vector<std::string> unmarkedLines(const std::vector<ShowLine>& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (!FormMain->cueList().row(i).missed)
            out.push_back(lines[static_cast<std::size_t>(i)].text);
    return out;
}

// What the page saw, for a failure's message.
template <typename Browser> std::string pageTrace(const Browser& browser, const std::string& page) {
    std::string trace = "\npage " + page + ":";
    for (const auto& e : browser.events(page))
        trace += "\n  " + e.kind + " " + e.text;
    return trace;
}

class ShowroomShow : public LumicueOnX {
protected:
    // Opens the page's window in the run's browser and makes it the target of a show of these
    // lines.
    void prepare(const std::string& page, const std::string& query,
                 const std::vector<ShowLine>& lines) {
        ASSERT_TRUE(browser_->open(page, query)) << browser_->logTail();
        aim(page, lines);
    }

    // Makes the page's open window the target of a show of these lines.
    void aim(const std::string& page, const std::vector<ShowLine>& lines) {
        const QString script = showScript(lines);
        ui().CheckBoxPre->setChecked(false);
        ui().CheckBoxCountChar->setChecked(false);
        ui().CheckBoxTAB->setChecked(false);
        ui().Memo1->setPlainText(script);
        ui().Btn_CopyStart->click();
        ASSERT_EQ(FormMain->cueList().size(), static_cast<int>(lines.size()));
        const QString title = QString::fromStdString("SHOWROOM " + page);
        // Firefox adds its name to the page's title, and sets it on the window a moment after
        // the page has loaded.
        const std::u16string exact = title.toStdU16String(), firefox = exact + u" — ";
        std::u16string seen;
        const bool listed = QTest::qWaitFor(
            [&] {
                seen.clear();
                for (const platform::TopLevelWindow& w : platform_->enumerateWindows()) {
                    seen += w.title + u"; ";
                    if (w.title == exact || w.title.starts_with(firefox))
                        target_ = w.handle;
                }
                return target_ != 0;
            },
            10'000);
        ASSERT_TRUE(listed) << "no window titled " << title.toStdString() << " among "
                            << QString::fromStdU16String(seen).toStdString();
        lumicue::testing::chooseTargetTitled(dialogs_, title);
        ASSERT_EQ(FormMain->sender().target(), target_);
        ASSERT_TRUE(FormMain->sender().outputOn());
        lines_ = lines;
        page_ = page;
    }

    // "開始" on the first row with the clock counting from 0.
    void play() {
        emit ui().PanelTime->clicked();
        FormMain->selectRow(0);
        ui().ButtonStart->click();
        ASSERT_TRUE(FormMain->clock().state().running);
    }

    std::int64_t clockMs() {
        return clockReading(FormMain->clock().state(), platform_->monotonicMs());
    }

    // Until the last row fired and every send has ended (each poll also runs `seen`), then
    // room for a late key to land.
    template <typename Seen> void waitShowEnd(Seen seen) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                seen();
                return !FormMain->clock().state().running && !FormMain->sender().busy();
            },
            40'000))
            << "the show did not end";
        QTest::qWait(800);
    }
    void waitShowEnd() {
        waitShowEnd([] {});
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const ShowLine& l : lines_)
            out.push_back(l.text);
        return out;
    }

    std::vector<std::string> unmarkedLines() const { return e2e::unmarkedLines(lines_); }
    std::string pageTrace() const { return e2e::pageTrace(*browser_, page_); }

    // The browser showing the page of this test's show.
    ShowroomBrowser* browser_ = runBrowser;
    platform::WindowHandle target_ = 0;
    std::vector<ShowLine> lines_;
    std::string page_;
};

// Xvfb, openbox and one Chromium for the whole run, then the tests. With `accessibility`
// Chromium also shows its tree on the accessibility bus, which is started from a session bus.
// Firefox cannot be reached once started: with it the run starts no browser (runBrowser stays
// null) and each show starts one of its own.
inline int runShowroomTests(int argc, char** argv, const std::string& name,
                            bool accessibility = false,
                            ShowroomBrowser::Engine engine = ShowroomBrowser::Engine::Chromium) {
    ::testing::InitGoogleTest(&argc, argv);
    static XSession session;
    if (auto why = session.start()) {
        std::printf("SKIPPED: no X server could be started: %s\n", why->c_str());
        return 77;
    }
    if (accessibility) {
        if (auto why = session.startSessionBus()) {
            std::printf("SKIPPED: no session bus: %s\n", why->c_str());
            return 77;
        }
    }
    if (auto why = session.startWindowManager("openbox")) {
        std::printf("SKIPPED: openbox: %s\n", why->c_str());
        return 77;
    }
    static ShowroomBrowser chromium(session,
                                    std::filesystem::temp_directory_path() /
                                        ("lumicue-" + name + "-" + std::to_string(getpid())),
                                    LUMICUE_E2E_SHOWROOM_PAGE, engine);
    processSession = &session;
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (engine == ShowroomBrowser::Engine::Firefox) {
        if (!chromium.installed()) {
            std::printf("SKIPPED: firefox-esr is not installed\n");
            return 77;
        }
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    if (accessibility) {
        chromium.addArguments({"--force-renderer-accessibility"});
        // Chromium registers its tree on the bus only with both.
        setenv("GNOME_ACCESSIBILITY", "1", 1);
    }
    const auto why = chromium.start();
    if (accessibility)
        unsetenv("GNOME_ACCESSIBILITY");
    if (why) {
        std::printf("SKIPPED: %s\n", why->c_str());
        return 77;
    }
    runBrowser = &chromium;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace lumicue::e2e
