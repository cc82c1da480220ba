// Lumicue's own windows and handlers deliver into a real program under Xvfb: a script is read
// and imported, the target is chosen through the choice dialog, and "ワンタッチ" sends through
// the X11 backend. The program runs once per window manager with Lumicue's windows on the
// server too, and the server is asked how the main window stands after the choice and after
// every send.

#include "platform/platform.h"
#include "support/delivery_steps.h"
#include "support/lumicue_on_x.h"
#include "support/recorded_lines.h"

#include <QFile>
#include <QTest>

#include <filesystem>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::XSession;
using namespace std::chrono_literals;

namespace {

using lumicue::testing::recorded;

const char* const kTargetTitle = "Lumicue showroom 受信テスト";
const char* const kBystanderTitle = "端末 bystander";
const char* const kLine = "こんにちは、世界";

class GuiDelivery : public e2e::LumicueOnX {
protected:
    void importScript(const QByteArray& utf8) {
        lumicue::testing::readAndImportScript(
            dialogs_, QString::fromStdString((dir_ / "script.txt").string()), utf8);
    }

    // "画面": the choice dialog answers by picking the one row offered, or cancels. Returns the
    // captions the dialog offered.
    QStringList chooseTarget(bool pick) {
        QStringList offered;
        dialogs_.onModal = [&offered, pick, this](QDialog& dialog) {
            if (onScreen()) {
                // The dialog stands on the screen while the main window has stepped aside,
                // still mapped and in its normal state.
                dialog.show();
                EXPECT_TRUE(
                    XSession::waitFor([&] { return XSession::viewable(dialog.winId()); }, 10s));
                stateDuringChoice_ = mainWindowState();
                dialog.hide();
            }
            offered = lumicue::testing::offeredCaptions(pick);
            return int(pick ? TFormList::ResultOK : TFormList::ResultCancel);
        };
        ui().Btn_Sel->click();
        dialogs_.onModal = nullptr;
        if (onScreen()) {
            EXPECT_EQ(stateDuringChoice_, "normal") << "main window while the dialog is up";
            EXPECT_EQ(mainWindowState(), "normal") << "main window after the choice";
        }
        return offered;
    }

    // One-touch on the first row; the main window stands normally after it.
    void pressOneTouch() {
        FormMain->selectRow(0);
        ui().Btn_One->click();
        waitSendsDone();
        if (onScreen()) {
            EXPECT_EQ(mainWindowState(), "normal") << "main window after a send";
        }
    }

    void closeTargetBehindBystander(Target& bystander);

    // The sends run on the event loop: waiting lets them go on.
    static std::vector<std::string> waitRecorded(const Target& t, std::size_t count) {
        (void)QTest::qWaitFor([&] { return recorded(t.record).size() >= count; }, 5000);
        return recorded(t.record);
    }
    static void waitSendsDone() {
        (void)QTest::qWaitFor([] { return !FormMain->sender().busy(); }, 10'000);
    }

    std::string stateDuringChoice_;
};

TEST_F(GuiDelivery, OneTouchDeliversTheLineAndItsRepeatWithTabAndEnterAsSet) {
    const Target target = startTarget(kTargetTitle);
    const Target bystander = startTarget(kBystanderTitle);
    ASSERT_NE(target.window, 0u);
    ASSERT_NE(bystander.window, 0u);
    importScript(QByteArray("[00:01.00]") + kLine + "\n[00:03.00]二行目\n");
    ASSERT_EQ(FormMain->cueList().size(), 2);

    // Only the showroom window is offered; the bystander's title does not pass the filter.
    EXPECT_EQ(chooseTarget(true), QStringList{QString::fromUtf8(kTargetTitle).toUpper()});
    ASSERT_EQ(FormMain->sender().target(), target.window);
    ASSERT_TRUE(ui().Btn_One->isEnabled());

    const std::string sent = std::string("♪① ") + kLine;
    struct Press {
        bool tab;
        std::vector<std::string> arrives;
    };
    // The same row three times: the repeat gets "." so the site takes it; the next is plain.
    const Press presses[] = {
        {false, {"LINE " + sent}},
        {true, {"TAB", "LINE " + sent + "."}},
        {false, {"LINE " + sent}},
    };
    std::vector<std::string> expected;
    for (const Press& press : presses) {
        SCOPED_TRACE(press.arrives.back());
        ui().CheckBoxTAB->setChecked(press.tab);
        pressOneTouch();
        expected.insert(expected.end(), press.arrives.begin(), press.arrives.end());
        EXPECT_EQ(waitRecorded(target, expected.size()), expected);
        waitSendsDone();
        EXPECT_EQ(FormMain->selectedRow(), 1); // walked on to the next row
        EXPECT_TRUE(FormMain->isVisible());
    }
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
    EXPECT_EQ(platform_->foregroundWindow(), target.window);
    EXPECT_EQ(recorded(bystander.record), std::vector<std::string>());
}

// A script line, the showroom window chosen and then closed, and a bystander that records
// every edit in front.
void GuiDelivery::closeTargetBehindBystander(Target& bystander) {
    const Target target = startTarget(kTargetTitle);
    bystander = startTarget(kBystanderTitle, /*recordEdits=*/true);
    ASSERT_NE(target.window, 0u);
    ASSERT_NE(bystander.window, 0u);
    importScript(QByteArray("[00:01.00]") + kLine + "\n");
    chooseTarget(true);
    ASSERT_EQ(FormMain->sender().target(), target.window);

    session_.stop(target.pid);
    ASSERT_TRUE(XSession::waitFor([&] { return !platform_->windowExists(target.window); }, 5s));
    platform_->raiseWindow(bystander.window);
    platform_->setForegroundWindowEx(bystander.window);
    ASSERT_TRUE(
        XSession::waitFor([&] { return platform_->foregroundWindow() == bystander.window; }, 5s));
    ASSERT_TRUE(ui().Btn_One->isEnabled());
}

TEST_F(GuiDelivery, OneTouchToAClosedTargetPutsNoKeyIntoTheWindowInFront) {
    Target bystander;
    ASSERT_NO_FATAL_FAILURE(closeTargetBehindBystander(bystander));
    // Pressed before the 10 s watchdog has noticed: the send itself must refuse.
    pressOneTouch();
    ASSERT_EQ(dialogs_.errors.size(), 1);
    EXPECT_TRUE(dialogs_.errors.front().startsWith(QStringLiteral("送信できませんでした")))
        << dialogs_.errors.front().toStdString();
    QTest::qWait(500); // time for a stray paste or key to land
    EXPECT_EQ(recorded(bystander.record), std::vector<std::string>());
    EXPECT_TRUE(FormMain->isVisible());

    // The bystander does take keys from the front: with the choice cancelled, the fixed
    // phrase goes to whatever window is in front, and it arrives there.
    chooseTarget(false);
    ASSERT_EQ(FormMain->sender().target(), 0u);
    ui().EditKao->setText(QStringLiteral("(^^)"));
    ui().ButtonSendKao->click();
    const std::vector<std::string> control = waitRecorded(bystander, 3);
    waitSendsDone();
    EXPECT_EQ(control, (std::vector<std::string>{"EDIT (^^)", "LINE (^^)", "EDIT "}));
    EXPECT_EQ(dialogs_.errors.size(), 1);
}

// The watchdog comes due between the press and the start of its send and drops the closed
// target; the send must still treat the line as meant for that target.
TEST_F(GuiDelivery, OneTouchAsTheWatchdogDropsTheClosedTargetPutsNoKeyIntoTheWindowInFront) {
    Target bystander;
    ASSERT_NO_FATAL_FAILURE(closeTargetBehindBystander(bystander));
    FormMain->Timer2.start(1); // due before the send's first step
    std::this_thread::sleep_for(20ms);
    ui().Btn_One->click();
    waitSendsDone();
    EXPECT_EQ(FormMain->sender().target(), 0u);
    QTest::qWait(500);
    EXPECT_EQ(recorded(bystander.record), std::vector<std::string>());
    EXPECT_FALSE(dialogs_.errors.isEmpty()) << "the user must learn the line did not go out";
}

// Targets of other toolkits: a GTK entry pastes CLIPBOARD on Ctrl+V; xterm takes Ctrl+V as a
// control character and pastes PRIMARY on Shift+Insert, which the backend presses for it.
TEST_F(GuiDelivery, OneTouchDeliversIntoGtkAndXtermTargets) {
    struct Program {
        const char* program; // must be installed
        const char* title;
        std::vector<std::string> argv; // the record file's path follows
        std::string prefix;            // what the target writes before each line
    };
    const Program programs[] = {
        {"python3",
         "Lumicue showroom GTK",
         {"/usr/bin/python3", LUMICUE_E2E_GTK_TARGET, "Lumicue showroom GTK"},
         "LINE "},
        {"xterm",
         "Lumicue showroom xterm",
         {"env", "LC_ALL=C.UTF-8", "xterm", "-u8", "-T", "Lumicue showroom xterm", "-e", "sh", "-c",
          "stty -echo; exec cat > \"$0\""},
         ""},
    };
    importScript(QByteArray("[00:01.00]") + kLine + "\n[00:02.00]café\n");
    for (const Program& program : programs) {
        SCOPED_TRACE(program.title);
        ASSERT_TRUE(XSession::installed(program.program))
            << program.program << " is not installed (scripts/install-deps.sh test)";
        const std::string record = nextRecord();
        std::vector<std::string> argv = program.argv;
        argv.push_back(record);
        Target target = startProgram(argv, program.title, record);
        ASSERT_NE(target.window, 0u);
        std::this_thread::sleep_for(500ms); // the command inside the terminal starts
        chooseTarget(true);
        ASSERT_EQ(FormMain->sender().target(), target.window);

        // Both rows in turn: the walk moves on to the second row after the first press. The
        // button stands disabled while its own send runs, so the second press follows it.
        FormMain->selectRow(0);
        ui().Btn_One->click();
        waitSendsDone();
        ASSERT_TRUE(ui().Btn_One->isEnabled());
        ui().Btn_One->click();
        waitSendsDone();
        if (onScreen()) {
            EXPECT_EQ(mainWindowState(), "normal");
        }
        const std::vector<std::string> expected = {program.prefix + "♪① " + kLine,
                                                   program.prefix + "♪② café"};
        EXPECT_EQ(waitRecorded(target, expected.size()), expected);
        EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
        session_.stop(target.pid);
    }
}

} // namespace
