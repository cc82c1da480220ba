// The performer types replies into "定型文" on a keyboard of their own while rows fire, from the
// moment each line takes the front until after it is out: Lumicue holds that keyboard while the
// target is in front and hands its letters back to "定型文" afterwards. Every letter ends up there
// in order, none in the target, and no letter meets our Ctrl there (no shortcut fires).
//
// Xvfb's own keyboard cannot be pressed, so the performer's keyboard is a master device pair of
// its own whose XTest slave keyboard Lumicue grabs as it would a physical one (see
// e2e::SecondKeyboard). Its keys go to the target, where a physical keyboard's keys go while the
// target is in front, and the performer types only then: any letter the hold lets through lands
// in the target. The target is the Qt comment box stand-in, which records every key: Chromium
// takes no keyboard's keys at all once a second master device exists (seen with Debian's
// Chromium on this Xvfb), so the browser cannot be the target here.
// Exits with 77 (skipped) when Xvfb or openbox cannot start.

#include "cues/cue_list_model.h"
#include "delivery/form_list.h"
#include "platform/platform.h"
#include "playback/playback_clock.h"
#include "support/lumicue_on_x.h"
#include "support/recorded_lines.h"
#include "support/x_keyboard.h"
#include "ui_form_list.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>

#include <cstdio>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::XSession;
using namespace std::chrono_literals;

namespace {

class HeldKeys : public e2e::LumicueOnX {};

TEST_F(HeldKeys, LettersTypedWhileALineIsInFrontAreHandedBackToLumicueInOrder) {
    e2e::SecondKeyboard keyboard;
    ASSERT_TRUE(keyboard.ready()) << "no second keyboard could be made";
    e2e::Keyboard codes;

    const std::string record = (dir_ / "box.txt").string();
    e2e::processSession->launch({LUMICUE_E2E_TARGET, "SHOWROOM held", record, "--keys"});
    WindowHandle target = 0;
    ASSERT_TRUE(XSession::waitFor(
        [&] {
            target = windowTitled(u"SHOWROOM held");
            return target != 0 && XSession::viewable(target);
        },
        15s));

    ui().CheckBoxPre->setChecked(false);
    ui().CheckBoxCountChar->setChecked(false);
    ui().CheckBoxTAB->setChecked(false);
    ui().Memo1->setPlainText(QStringLiteral("[00:01.00]♪① 握る〜\n[00:03.00]♪② 返す〜\n"));
    ui().Btn_CopyStart->click();
    dialogs_.onModal = [](QDialog&) {
        QTableWidget* list = FormList->controls().ListView1;
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->item(i, 0)->text().contains(QStringLiteral("SHOWROOM held")))
                list->selectRow(i);
        return int(TFormList::ResultOK);
    };
    ui().Btn_Sel->click();
    dialogs_.onModal = nullptr;
    ASSERT_EQ(FormMain->sender().target(), target);
    keyboard.pointAt(static_cast<xcb_window_t>(target));

    ui().PageControl1->setCurrentWidget(ui().TabSheet4);
    ui().EditKao->clear();
    ASSERT_TRUE(lumicueTakesTheKeyboard());
    ui().EditKao->setFocus();
    emit ui().PanelTime->clicked();
    FormMain->selectRow(0);
    ui().ButtonStart->click();
    ASSERT_TRUE(FormMain->clock().state().running);

    // Letters 90 ms apart from the moment the line has the front until it gives the front back
    // (checked right before each press: nothing runs between the look and the key). A release
    // after the front came back still belongs to its press.
    const char* const words[] = {"tegamiwo", "arigatou"};
    QString typed;
    for (const char* word : words) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return FormMain->sender().busy() && platform_->foregroundWindow() == target; },
            5000))
            << "the line never took the front";
        for (const char* c = word; *c && platform_->foregroundWindow() == target; ++c) {
            const std::uint8_t code = codes.code(static_cast<std::uint32_t>(*c));
            keyboard.key(code, true);
            typed += QChar::fromLatin1(*c);
            QTest::qWait(30);
            keyboard.key(code, false);
            QTest::qWait(60);
        }
    }
    EXPECT_GE(typed.size(), 8) << "too few letters while the lines were in front";
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !FormMain->clock().state().running && !FormMain->sender().busy(); }, 15'000));
    QTest::qWait(500); // room for a late key to land

    EXPECT_EQ(ui().EditKao->text(), typed) << "letters went elsewhere";
    std::vector<std::string> lines, keys;
    for (const std::string& entry : lumicue::testing::recorded(record)) {
        if (entry.rfind("LINE ", 0) == 0)
            lines.push_back(entry.substr(5));
        if (entry.rfind("KEY ", 0) == 0 && entry != "KEY Ctrl+V" && entry != "KEY Ctrl+Control")
            keys.push_back(entry);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"♪① 握る〜", "♪② 返す〜"}));
    EXPECT_EQ(keys, std::vector<std::string>()) << "the performer's keys reached the target";
    EXPECT_EQ(FormMain->sender().missedLines(), 0);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    static XSession session;
    if (auto why = session.start()) {
        std::printf("SKIPPED: no X server could be started: %s\n", why->c_str());
        return 77;
    }
    if (auto why = session.startWindowManager("openbox")) {
        std::printf("SKIPPED: openbox: %s\n", why->c_str());
        return 77;
    }
    e2e::processSession = &session;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
