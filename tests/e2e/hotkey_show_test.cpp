// A global key with the browser in front: Lumicue's window stays offscreen and untouched, the
// performer presses F8 on the X server, the line arrives whole in the target and the target
// sees no key of the hotkey; a key that bounces (two presses 30 ms apart) gives one line; a
// chord held while its line goes out (Ctrl+Alt+1 for 300 ms) adds no modifier to it.

#include "control/gui_hands_free.h"
#include "delivery/form_list.h"
#include "settings/ini_file.h"
#include "support/lumicue_on_x.h"
#include "support/recorded_lines.h"
#include "support/x_keyboard.h"
#include "ui_form_list.h"

#include <QPlainTextEdit>
#include <QTest>

#include <thread>

using namespace lumicue;
using e2e::XSession;
using lumicue::testing::recorded;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kF8Keysym = 0xffc5, kControlKeysym = 0xffe3, kAltKeysym = 0xffe9;

std::vector<std::string> linesOf(const std::vector<std::string>& entries) {
    std::vector<std::string> lines;
    for (const std::string& e : entries)
        if (e.rfind("LINE ", 0) == 0)
            lines.push_back(e);
    return lines;
}

class HotkeyShow : public e2e::LumicueOnX {};

TEST_F(HotkeyShow, KeysWithTheBrowserInFrontSendWholeLinesAndABounceIsOneLine) {
    const std::string record = nextRecord();
    const char* title = "Lumicue showroom ホットキー";
    const platform::WindowHandle target =
        startProgram({LUMICUE_E2E_TARGET, title, record, "--keys"}, title, record).window;
    ASSERT_NE(target, 0u);

    ui().Memo1->setPlainText(QStringLiteral("一行目〜\n二行目①\n三行目\n四行目\n"));
    ui().Btn_CopyStart->click();
    dialogs_.onModal = [](QDialog&) {
        FormList->controls().ListView1->selectRow(0);
        return int(TFormList::ResultOK);
    };
    ui().Btn_Sel->click();
    ASSERT_EQ(FormMain->sender().target(), target);
    FormMain->selectRow(0);

    IniFile ini;
    ini.writeString("Hotkeys", "OneTouch", "F8");
    FormMain->handsFree()->load(ini);
    ASSERT_TRUE(FormMain->handsFree()->keyStatus("one-touch")->text().isEmpty())
        << FormMain->handsFree()->keyStatus("one-touch")->text().toStdString();
    // The browser in front, as on stage.
    platform_->setForegroundWindowEx(target);
    ASSERT_TRUE(XSession::waitFor([&] { return platform_->foregroundWindow() == target; }, 5s));

    e2e::Keyboard performer;
    performer.tap(kF8Keysym);
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesOf(recorded(record)).size() == 1; }, 10'000))
        << "nothing arrived";

    // A pedal that bounces.
    performer.tap(kF8Keysym);
    std::this_thread::sleep_for(30ms);
    performer.tap(kF8Keysym);
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesOf(recorded(record)).size() >= 2; }, 10'000));
    QTest::qWait(1500); // a second line from the bounce would have arrived by now

    // One-touch on a chord held for 300 ms: the send waits for the performer's keys, so the
    // line arrives whole, with no Ctrl or Alt of the chord in it.
    FormMain->handsFree()->keyEdit("one-touch")->setKeySequence(QKeySequence("Ctrl+Alt+1"));
    emit FormMain->handsFree()->keyEdit("one-touch")->editingFinished();
    ASSERT_TRUE(FormMain->handsFree()->keyStatus("one-touch")->text().isEmpty());
    performer.key(kControlKeysym, true);
    performer.key(kAltKeysym, true);
    performer.key('1', true);
    std::this_thread::sleep_for(300ms);
    performer.key('1', false);
    performer.key(kAltKeysym, false);
    performer.key(kControlKeysym, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesOf(recorded(record)).size() >= 3; }, 10'000));

    const std::vector<std::string> entries = recorded(record);
    EXPECT_EQ(linesOf(entries),
              (std::vector<std::string>{"LINE ♪ 一行目〜", "LINE ♪ 二行目①", "LINE ♪ 三行目"}));
    // The chord's Ctrl and Alt go down before its key and reach the window in front as
    // modifiers alone; the keys themselves never do.
    for (const std::string& e : entries)
        EXPECT_TRUE(e.find("F8") == std::string::npos && e.find("+1") == std::string::npos) << e;
    EXPECT_EQ(FormMain->commands().pressesIgnored(), 1);
    EXPECT_EQ(FormMain->selectedRow(), 3);
}

} // namespace
