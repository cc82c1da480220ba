// The display panel and the main window on a real window manager: while the panel stands in
// for the main window, no pixel of the main window is on the screen; the panel opens at the
// place it was left at, cycle after cycle; the main window comes back to its own place, in its
// normal state.

#include "app/clickable_panel.h"
#include "display/form_display.h"
#include "support/lumicue_on_x.h"
#include "ui_form_main.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

using namespace lumicue;
using e2e::XSession;
using namespace std::chrono_literals;

namespace {

using Place = std::pair<int, int>;

std::string text(const std::set<Place>& places) {
    std::string out;
    for (const Place& p : places)
        out += (out.empty() ? "" : " ") + std::to_string(p.first) + "," + std::to_string(p.second);
    return out;
}

class DisplayOnDesktop : public e2e::LumicueOnX {
protected:
    // What one showing of the panel looked like on the server.
    struct Showing {
        Place panelAt;        // the panel's client window on the root window, once settled
        Place frameAt;        // its frame's top-left, by the extents the manager announces
        long mainPixels = -1; // the most pixels of the main window seen while the panel was up
    };

    // Runs the detour through `open` with the panel's own modal loop, as in use. While the
    // panel is up the main window's pixels on the screen are sampled until `close` has ended
    // the showing.
    Showing detour(const std::function<void()>& open, const std::function<void()>& close) {
        Showing showing;
        const auto sampleMain = [&] {
            showing.mainPixels =
                std::max(showing.mainPixels, XSession::visiblePixels(FormMain->winId()));
        };
        dialogs_.onModal = [&](QDialog& panel) {
            QTimer::singleShot(0, &panel, [&] {
                EXPECT_TRUE(XSession::waitFor(
                    [&] {
                        QCoreApplication::processEvents();
                        sampleMain();
                        return XSession::viewable(panel.winId());
                    },
                    10s));
                showing.panelAt = settledPosition(panel.winId(), sampleMain);
                const auto extents = XSession::frameExtents(panel.winId());
                EXPECT_TRUE(extents) << "the manager announces no frame extents";
                if (extents)
                    showing.frameAt = {showing.panelAt.first - extents->first,
                                       showing.panelAt.second - extents->second};
                close();
                sampleMain();
            });
            return panel.exec();
        };
        open();
        dialogs_.onModal = nullptr;
        return showing;
    }

    // Waits until the window has stood still on the root window for a moment; returns its
    // place. `sample` runs at every look.
    static Place settledPosition(std::uint64_t window, const std::function<void()>& sample = {}) {
        Place last = XSession::rootPosition(window);
        int still = 0;
        XSession::waitFor(
            [&] {
                QCoreApplication::processEvents();
                if (sample)
                    sample();
                const Place now = XSession::rootPosition(window);
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 5;
            },
            3s);
        return last;
    }

    // The clock is stopped from the panel: the next tick takes the request and arms the close
    // timer, whose firing ends the showing.
    static void stopOnPanel() {
        emit FormDisplay->PanelTime->clicked();
        EXPECT_TRUE(XSession::waitFor(
            [] {
                QCoreApplication::processEvents();
                return !FormMain->clock().counting();
            },
            5s));
        FormDisplay->Timer1Timer();
    }
};

TEST_F(DisplayOnDesktop, MainWindowOutOfSightWhileThePanelKeepsItsPlaceOverStopStartCycles) {
    if (!onScreen())
        GTEST_SKIP() << "needs Lumicue's windows on the X server";
    ui().Memo1->setPlainText(QStringLiteral("[00:01.00]一行目\n[00:50.00]二行目\n"));
    ui().Btn_CopyStart->click();
    const Place mainAt = settledPosition(FormMain->winId());
    long mostMainPixels = 0;
    std::set<Place> mainPlaces;
    const auto mainBack = [&] {
        EXPECT_EQ(mainWindowState(), "normal") << "main window after the panel";
        const Place at = settledPosition(FormMain->winId());
        mainPlaces.insert(at);
        EXPECT_EQ(at, mainAt) << "main window's place";
    };

    // No place kept yet: the panel opens where the toolkit puts it, and the second showing
    // where the first was left.
    const auto goBack = [] { FormDisplay->Btn_Out->click(); };
    const auto byButton = [&] { ui().Btn_Out->click(); };
    const Showing first = detour(byButton, goBack);
    mainBack();
    const Place leftAt = {FormDisplay->Place().x(), FormDisplay->Place().y()};
    const Showing second = detour(byButton, goBack);
    mainBack();
    EXPECT_EQ(second.panelAt, first.panelAt) << "panel moved between two showings";
    EXPECT_EQ(first.frameAt, leftAt);
    EXPECT_EQ(second.frameAt, leftAt);
    EXPECT_EQ(first.mainPixels, 0);
    EXPECT_EQ(second.mainPixels, 0);

    // A place kept from an earlier run, as the settings file gives it.
    const Place kept = {300, 322};
    FormMain->DisplayLeft = kept.first;
    FormMain->DisplayTop = kept.second;
    FormMain->DisplayWidth = 739;
    std::set<Place> panelPlaces;
    const int cycles = 20;
    for (int i = 0; i < cycles; ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i + 1));
        FormMain->PanelTimeClick(); // the clock starts: the panel goes to the kept place
        ASSERT_TRUE(FormMain->clock().counting());
        // The panel opens through "表示モードへ" or through "開始" with "モード" ticked; the
        // clock is stopped from the panel, or from the main window after "リスト表示へ".
        const bool byStart = i % 4 >= 2;
        const bool stopsOnPanel = i % 2 == 0;
        const auto open = [&] {
            if (!byStart)
                return byButton();
            FormMain->selectRow(0);
            ui().CheckBoxDisplay->setChecked(true);
            ui().ButtonStart->click();
        };
        const Showing showing =
            detour(open, stopsOnPanel ? std::function<void()>(stopOnPanel) : goBack);
        if (!stopsOnPanel)
            FormMain->PanelTimeClick();
        ASSERT_FALSE(FormMain->clock().counting());
        ASSERT_TRUE(ui().CheckBoxDisplay->isEnabled());
        ui().CheckBoxDisplay->setChecked(false);

        EXPECT_EQ(showing.mainPixels, 0) << "main window in sight while the panel was up";
        EXPECT_EQ(showing.frameAt, kept) << "panel away from the kept place";
        EXPECT_EQ(std::pair(FormMain->DisplayLeft, FormMain->DisplayTop), kept);
        mostMainPixels = std::max(mostMainPixels, showing.mainPixels);
        panelPlaces.insert(showing.panelAt);
        mainBack();
    }
    EXPECT_EQ(FormDisplay->width(), 739);
    std::printf("%d cycles: main window pixels in sight at most %ld; panel at %s; main window "
                "back at %s\n",
                cycles, mostMainPixels, text(panelPlaces).c_str(), text(mainPlaces).c_str());
}

} // namespace
