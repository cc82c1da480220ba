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
            EXPECT_TRUE(clock ? main().SendTextTime(QStringLiteral("line"))
                              : main().SendText(QStringLiteral("line")));
            EXPECT_EQ(keys(), c.keys);
            EXPECT_EQ(platform.monotonicMs() - start, clock ? c.clockMs : c.manualMs);
        }
    }
}

TEST_F(DeliveryTest, ClockSendThatMissesTheTargetIsMarkedWithoutADialog) {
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
        {"clipboard refused", [this] { platform.clipboardError = u"使用中"; },
         "クリップボードに書き込めません: 使用中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.addWindow(kTarget, u"showroom");
        chooseTarget();
        platform.foreground = kOther;
        platform.foregroundSwitchAllowed = true;
        platform.clipboardError.reset();
        platform.clearCalls();
        c.breakIt();

        const int modals = dialogs.modalCount;
        EXPECT_FALSE(main().SendTextTime(QStringLiteral("♪① 歌詞")));
        EXPECT_EQ(ui().LECopy->text(),
                  QStringLiteral("未送信: %1 / ♪① 歌詞").arg(QString::fromUtf8(c.reason)));
        EXPECT_EQ(ui().PanelOut->text(), QStringLiteral("出力 ×"));
        EXPECT_EQ(twin()->text(), QStringLiteral("出力 ×"));
        EXPECT_TRUE(dialogs.errors.isEmpty());
        EXPECT_EQ(dialogs.modalCount, modals);
        EXPECT_TRUE(platform.callsOfKind("key").empty());

        // The mark goes with the next line that arrives.
        platform.foregroundSwitchAllowed = true;
        platform.clipboardError.reset();
        platform.addWindow(kTarget, u"showroom");
        EXPECT_TRUE(main().SendTextTime(QStringLiteral("次の行")));
        EXPECT_EQ(panels(), kOutputOnLook);
    }
}

TEST_F(DeliveryTest, ManualSendThatMissesTheTargetShowsTheReason) {
    platform.clipboardError = u"別のプログラムが開いています";
    EXPECT_FALSE(main().SendText(QStringLiteral("a")));
    platform.clipboardError.reset();
    platform.foregroundSwitchAllowed = false;
    EXPECT_FALSE(main().SendText(QStringLiteral("b")));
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
    // The target closes while TAB is held; the watchdog tick runs at the pump before Enter.
    ui().CheckBoxTAB->setChecked(true);
    bool closed = false;
    platform.onSleep = [&](std::int64_t) {
        if (!closed && platform.callsOfKind("key").size() == 5) {
            closed = true;
            platform.closeWindow(kTarget);
            QTimer::singleShot(0, &main(), [this] { main().Timer2Timer(); });
        }
    };
    EXPECT_FALSE(main().SendText(QStringLiteral("x")));
    EXPECT_EQ(keys(), "17v 86v 86^ 17^ 9v 9^");
    EXPECT_EQ(main().TargetWindow, 0u);
    EXPECT_EQ(dialogs.errors.size(), 1);
}

TEST_F(DeliveryTest, WithoutTargetTheSendGoesToTheWindowInFront) {
    dialogs.onModal = [](QDialog&) { return int(TFormList::ResultCancel); };
    main().Btn_SelClick();
    ASSERT_EQ(main().TargetWindow, 0u);
    platform.clearCalls();
    EXPECT_TRUE(main().SendText(QStringLiteral("定型文")));
    EXPECT_EQ(keys(), "17v 86v 86^ 17^ 13v 13^");
    for (const auto& key : platform.callsOfKind("key"))
        EXPECT_EQ(key.window, kOther);
}

} // namespace
