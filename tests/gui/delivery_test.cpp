#include "delivery_fixture.h"

using namespace lumicue;
using namespace lumicue::testing;

namespace {

class DeliveryTest : public DeliveryFixture {
protected:
    void SetUp() override {
        DeliveryFixture::SetUp();
        chooseTarget();
        platform.clearCalls();
    }

    // Keys as "17v 86v 86^ 17^ ...".
    std::string keys() {
        std::string out;
        for (const auto& call : platform.callsOfKind("key"))
            out += (out.empty() ? "" : " ") + std::to_string(call.virtualKey) +
                   (call.release ? "^" : "v");
        return out;
    }
};

TEST_F(DeliveryTest, CheckBoxesOfTheWindowChooseTabAndEnter) {
    struct Case {
        bool tab, enter;
        const char* keys;
        std::int64_t clockMs, manualMs;
    };
    const Case cases[] = {
        {false, false, "17v 86v 86^ 17^", 500, 800},
        {false, true, "17v 86v 86^ 17^ 13v 13^", 700, 1100},
        {true, false, "17v 86v 86^ 17^ 9v 9^", 800, 1100},
        {true, true, "17v 86v 86^ 17^ 9v 9^ 13v 13^", 1000, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tab ? "tab " : "") + (c.enter ? "enter" : ""));
        ui().CheckBoxTAB->setChecked(c.tab);
        ui().CheckBoxEnter->setChecked(c.enter);
        for (bool clock : {true, false}) {
            platform.clearCalls();
            const std::int64_t start = platform.monotonicMs();
            if (clock)
                main().SendTextTime(QStringLiteral("line"));
            else
                main().SendText(QStringLiteral("line"));
            // Queued, not sent inside the handler.
            EXPECT_TRUE(platform.calls().empty());
            sends.settle();
            EXPECT_EQ(keys(), c.keys);
            EXPECT_EQ(platform.monotonicMs() - start, clock ? c.clockMs : c.manualMs);
            EXPECT_TRUE(dialogs.errors.isEmpty());
        }
    }
}

TEST_F(DeliveryTest, ClockSendThatMissesTheTargetIsMarkedUntilAcknowledged) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* reason;
    };
    const Case cases[] = {
        {"target closed", [this] { platform.closeWindow(kTarget); },
         "送信先のウィンドウが見つかりません"},
        {"switch refused", [this] { platform.foregroundSwitchAllowed = false; },
         "送信先のウィンドウが前面にありません"},
        {"keyboard held by a menu", [this] { platform.keyboardHeldElsewhere = true; },
         "送信先のウィンドウが前面にありません"},
        {"clipboard refused", [this] { platform.clipboardError = u"使用中"; },
         "クリップボードに書き込めません: 使用中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!platform.windowExists(kTarget))
            platform.addWindow(kTarget, u"showroom");
        chooseTarget();
        platform.foreground = kOther;
        platform.foregroundSwitchAllowed = true;
        platform.keyboardHeldElsewhere = false;
        platform.clipboardError.reset();
        platform.clearCalls();
        c.breakIt();

        const int modals = dialogs.modalCount;
        ui().LECopy->setText(QStringLiteral("♪① 歌詞")); // as the tick shows it
        main().SendTextTime(QStringLiteral("♪① 歌詞"));
        sends.settle();
        EXPECT_EQ(ui().LECopy->text(),
                  QStringLiteral("未送信: %1 / ♪① 歌詞").arg(QString::fromUtf8(c.reason)));
        EXPECT_EQ(ui().PanelOut->text(), QStringLiteral("出力 ×1"));
        EXPECT_EQ(twin()->text(), QStringLiteral("出力 ×1"));
        EXPECT_TRUE(dialogs.errors.isEmpty());
        EXPECT_EQ(dialogs.modalCount, modals);
        EXPECT_TRUE(platform.callsOfKind("key").empty());

        // A good send afterwards does not hide the miss, and a second miss adds to it.
        platform.foregroundSwitchAllowed = true;
        platform.keyboardHeldElsewhere = false;
        platform.clipboardError.reset();
        if (!platform.windowExists(kTarget))
            platform.addWindow(kTarget, u"showroom");
        main().SendTextTime(QStringLiteral("次の行"));
        sends.settle();
        EXPECT_EQ(platform.callsOfKind("key").size(), 6u);
        EXPECT_EQ(panels(), QStringLiteral("出力 ×1 #ff0000 #ffffff"));
        platform.foreground = kOther;
        c.breakIt();
        main().SendTextTime(QStringLiteral("三行目"));
        sends.settle();
        EXPECT_EQ(panels(), QStringLiteral("出力 ×2 #ff0000 #ffffff"));

        // A left click still switches output; the right click acknowledges, on either panel.
        emit ui().PanelOut->clicked();
        EXPECT_EQ(panels(), QStringLiteral("表示 ×2 #ffffff #ff0000"));
        emit ui().PanelOut->clicked();
        emit twin()->rightClicked();
        EXPECT_EQ(panels(), kOutputOnLook);
        EXPECT_EQ(main().sender().missedLines(), 0);
    }
}

TEST_F(DeliveryTest, ManualSendThatMissesTheTargetShowsTheReason) {
    platform.clipboardError = u"別のプログラムが開いています";
    main().SendText(QStringLiteral("a"));
    sends.settle();
    platform.clipboardError.reset();
    platform.foregroundSwitchAllowed = false;
    main().SendText(QStringLiteral("b"));
    sends.settle();
    EXPECT_EQ(dialogs.errors,
              (QStringList{QStringLiteral("送信できませんでした。\nクリップボードに書き込めません: "
                                          "別のプログラムが開いています"),
                           QStringLiteral("送信できませんでした。\n送信先のウィンドウが前面に"
                                          "ありません")}));
    EXPECT_TRUE(platform.callsOfKind("key").empty());
    // A manual miss does not mark the panels.
    EXPECT_EQ(panels(), kOutputOnLook);
}

TEST_F(DeliveryTest, WatchdogInsideASendStopsTheKeysToTheClosedTarget) {
    // The target closes while TAB is held; the watchdog tick runs between TAB and Enter.
    ui().CheckBoxTAB->setChecked(true);
    bool closed = false;
    sends.afterStep = [&] {
        if (!closed && platform.callsOfKind("key").size() == 5) {
            closed = true;
            platform.closeWindow(kTarget);
            main().Timer2Timer();
        }
    };
    main().SendText(QStringLiteral("x"));
    sends.settle();
    EXPECT_EQ(keys(), "17v 86v 86^ 17^ 9v 9^");
    EXPECT_EQ(main().sender().target(), 0u);
    EXPECT_EQ(dialogs.errors.size(), 1);
}

TEST_F(DeliveryTest, WithoutTargetTheSendGoesToTheWindowInFront) {
    dialogs.onModal = [](QDialog&) { return int(TFormList::ResultCancel); };
    main().Btn_SelClick();
    ASSERT_EQ(main().sender().target(), 0u);
    platform.clearCalls();
    main().SendText(QStringLiteral("定型文"));
    sends.settle();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(keys(), "17v 86v 86^ 17^ 13v 13^");
    for (const auto& key : platform.callsOfKind("key"))
        EXPECT_EQ(key.window, kOther);
}

} // namespace
