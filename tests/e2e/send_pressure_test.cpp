// Sends while the performer's hands and other programs get in the way, through the real X11
// backend under Xvfb + openbox: another window takes the front between the paste and Enter, a
// menu holds the keyboard when a clock line comes due, and a 30-row playback runs while
// controls are clicked at pseudo-random moments. Lumicue's windows stay offscreen; the keyboard
// grab a menu takes on a real server is played by a small window of the test's own.

#include "delivery/form_list.h"
#include "platform/platform.h"
#include "support/delivery_steps.h"
#include "support/lumicue_on_x.h"
#include "support/recorded_lines.h"
#include "ui_form_list.h"

#include <QFile>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include <csignal>
#include <random>
#include <xcb/xcb.h>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::XSession;
using namespace std::chrono_literals;

namespace {

using lumicue::testing::recorded;

std::vector<std::string> submitted(const std::string& path) {
    std::vector<std::string> lines;
    for (const std::string& entry : recorded(path))
        if (entry.rfind("LINE ", 0) == 0)
            lines.push_back(entry.substr(5));
    return lines;
}

// A window that holds the keyboard as an open popup menu does, and counts the keys it gets.
class KeyboardGrab {
public:
    KeyboardGrab() : c_(xcb_connect(nullptr, nullptr)) {}
    ~KeyboardGrab() {
        release();
        xcb_disconnect(c_);
    }

    bool take() {
        if (xcb_connection_has_error(c_))
            return false;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        w_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w_, screen->root, 20, 20, 120, 160, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c_, w_);
        xcb_flush(c_);
        return XSession::waitFor(
            [&] {
                auto* r = xcb_grab_keyboard_reply(c_,
                                                  xcb_grab_keyboard(c_, 0, w_, XCB_CURRENT_TIME,
                                                                    XCB_GRAB_MODE_ASYNC,
                                                                    XCB_GRAB_MODE_ASYNC),
                                                  nullptr);
                const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
                std::free(r);
                return ok;
            },
            2s);
    }

    void release() {
        if (w_ == XCB_NONE)
            return;
        countKeys();
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_destroy_window(c_, w_);
        xcb_flush(c_);
        w_ = XCB_NONE;
    }

    int keyPresses() {
        countKeys();
        return keys_;
    }

private:
    void countKeys() {
        xcb_flush(c_);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_KEY_PRESS)
                ++keys_;
            std::free(e);
        }
    }

    xcb_connection_t* c_;
    xcb_window_t w_ = XCB_NONE;
    int keys_ = 0;
};

class SendPressure : public e2e::LumicueOnX {
protected:
    void prepare(const QString& script) {
        ui().CheckBoxPre->setChecked(false);
        ui().CheckBoxCountChar->setChecked(false);
        ui().Memo1->setPlainText(script);
        ui().Btn_CopyStart->click();
        lumicue::testing::chooseTargetTitled(dialogs_, QStringLiteral("SHOWROOM"));
    }

    // Blocks without letting the program run, until the window is in front.
    bool activate(WindowHandle window) {
        platform_->raiseWindow(window);
        platform_->setForegroundWindowEx(window);
        return XSession::waitFor([&] { return platform_->foregroundWindow() == window; }, 2s);
    }

    static bool waitSendsDone(int ms = 10'000) {
        return QTest::qWaitFor([] { return !FormMain->sender().busy(); }, ms);
    }
};

TEST_F(SendPressure, BystanderTakingTheFrontBetweenPasteAndEnterGetsNothing) {
    const Target target = startTarget("Lumicue showroom 受信", true);
    const Target bystander = startTarget("端末 bystander", true);
    ASSERT_NE(target.window, 0u);
    ASSERT_NE(bystander.window, 0u);
    prepare(QStringLiteral("[00:01.00]一行目\n[00:02.00]二行目\n"));
    ASSERT_EQ(FormMain->sender().target(), target.window);

    struct Case {
        const char* name;
        InjectionPhase at;
        bool tab;
    };
    const Case cases[] = {
        {"one-touch, before Enter", InjectionPhase::BeforeEnter, false},
        {"one-touch with TAB, before TAB", InjectionPhase::BeforeTab, true},
    };
    std::size_t lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().CheckBoxTAB->setChecked(c.tab);
        FormMain->selectRow(0);
        ui().Btn_One->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return FormMain->sender().phase() == c.at; }, 5000));
        // The paste is in the target's box when the bystander comes to the front.
        ASSERT_TRUE(activate(bystander.window));
        ASSERT_TRUE(waitSendsDone());
        ++lines;
        (void)QTest::qWaitFor([&] { return submitted(target.record).size() >= lines; }, 3000);
    }
    QTest::qWait(300); // room for a stray key to land
    EXPECT_EQ(submitted(target.record), (std::vector<std::string>{"一行目", "一行目."}));
    EXPECT_EQ(recorded(bystander.record), std::vector<std::string>());
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
}

TEST_F(SendPressure, MenuHoldingTheKeyboardWhenAClockLineComesDueGetsNoKey) {
    const Target target = startTarget("Lumicue showroom 受信", true);
    ASSERT_NE(target.window, 0u);
    prepare(QStringLiteral("[00:01.00]一行目\n[00:50.00]二行目\n"));
    ASSERT_EQ(FormMain->sender().target(), target.window);

    emit ui().PanelTime->clicked(); // the clock counts
    QMenu* menu = FormMain->popupMenu();
    menu->popup(QPoint(30, 30));
    KeyboardGrab grab;
    ASSERT_TRUE(grab.take());
    FormMain->selectRow(0);
    ui().ButtonStart->click(); // the row is due at once

    QTest::qWait(600); // the line has fired; its send waits for the keyboard
    EXPECT_EQ(ui().LECopy->text(), QStringLiteral("一行目"));
    EXPECT_FALSE(menu->isVisible()) << "our own menu is closed before any key";
    EXPECT_EQ(submitted(target.record), std::vector<std::string>());
    grab.release();

    ASSERT_TRUE(waitSendsDone());
    QTest::qWait(300);
    EXPECT_EQ(grab.keyPresses(), 0) << "a key went into the menu";
    const std::vector<std::string> lines = submitted(target.record);
    if (FormMain->sender().missedLines() == 0) {
        EXPECT_EQ(lines, std::vector<std::string>{"一行目"}); // after the menu closed
    } else {
        EXPECT_EQ(lines, std::vector<std::string>()); // or shown as missed
        EXPECT_TRUE(FormMain->cueList().row(0).missed);
    }
    EXPECT_TRUE(FormMain->clock().counting());
    emit ui().PanelTime->clicked();
}

// A busy target (a browser tab that stalls) takes its paste late: its Ctrl+V is still queued
// when the send has ended and the next one begins. The target must still paste its own line.
TEST_F(SendPressure, TargetTakingThePasteLateStillGetsItsOwnLine) {
    const Target target = startTarget("Lumicue showroom 受信", false);
    ASSERT_NE(target.window, 0u);
    prepare(QStringLiteral("[00:01.00]一行目\n"));
    ASSERT_EQ(FormMain->sender().target(), target.window);

    ui().EditCount->setText(QStringLiteral("1"));
    ui().Btn_Count->click();
    ui().Btn_Count->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return FormMain->sender().phase() == InjectionPhase::BeforeV; }, 5000));
    ASSERT_EQ(kill(target.pid, SIGSTOP), 0);
    // The first send's keys queue up in the stalled target; give the second send time to begin.
    (void)QTest::qWaitFor(
        [] {
            return FormMain->sender().waiting() == 0 &&
                   FormMain->sender().phase() != InjectionPhase::Start;
        },
        1500);
    ASSERT_EQ(kill(target.pid, SIGCONT), 0);
    ASSERT_TRUE(waitSendsDone());
    (void)QTest::qWaitFor([&] { return submitted(target.record).size() >= 2; }, 5000);
    QTest::qWait(300);
    EXPECT_EQ(submitted(target.record), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
}

TEST_F(SendPressure, ThirtyRowsWhileControlsAreClickedArriveWholeOnceInOrder) {
    const Target target = startTarget("Lumicue showroom 受信", false);
    const Target bystander = startTarget("端末 bystander", true);
    ASSERT_NE(target.window, 0u);
    ASSERT_NE(bystander.window, 0u);
    QString script;
    std::vector<std::string> rows;
    for (int i = 1; i <= 30; ++i) {
        script += QStringLiteral("[00:%1.00]row %2\n").arg(i, 2, 10, QChar('0')).arg(i);
        rows.push_back("row " + std::to_string(i));
    }
    prepare(script);
    ASSERT_EQ(FormMain->cueList().size(), 30);
    ASSERT_EQ(FormMain->sender().target(), target.window);

    emit ui().PanelTime->clicked();
    FormMain->selectRow(0);
    ui().ButtonStart->click();
    ASSERT_TRUE(FormMain->clock().state().running);

    std::mt19937 random(20261215);
    std::vector<std::string> counts;
    int tempoSteps = 0;
    const auto started = std::chrono::steady_clock::now();
    while (FormMain->clock().state().running && std::chrono::steady_clock::now() - started < 70s) {
        QTest::qWait(std::uniform_int_distribution<int>(200, 1200)(random));
        switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0:
            if (tempoSteps < 2) {
                ui().Btn_TempoUp->click();
                ++tempoSteps;
            }
            break;
        case 1:
            if (tempoSteps > -2) {
                ui().Btn_TempoDown->click();
                --tempoSteps;
            }
            break;
        case 2:
            ui().Btn_Slow->click();
            break;
        case 3:
            ui().Btn_Fast->click();
            break;
        case 4:
            ui().PageControl1->setCurrentIndex(
                std::uniform_int_distribution<int>(1, ui().PageControl1->count() - 1)(random));
            break;
        case 5:
            if (counts.size() < 4) {
                ui().Btn_Count->click();
                counts.push_back(std::to_string(counts.size() + 1));
            }
            break;
        case 6:
            ASSERT_TRUE(activate(bystander.window));
            break;
        }
        EXPECT_TRUE(!FormMain->clock().state().running || FormMain->clock().counting())
            << "playback set with the clock off";
    }
    ASSERT_FALSE(FormMain->clock().state().running) << "playback did not reach the last row";
    ASSERT_TRUE(waitSendsDone(30'000));
    QTest::qWait(300);

    std::vector<std::string> lyric, counted;
    for (const std::string& line : submitted(target.record))
        (line.rfind("row ", 0) == 0 ? lyric : counted).push_back(line);
    EXPECT_EQ(lyric, rows);
    EXPECT_EQ(counted, counts);
    EXPECT_EQ(recorded(bystander.record), std::vector<std::string>());
    EXPECT_EQ(FormMain->sender().missedLines(), 0);
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
}

} // namespace
