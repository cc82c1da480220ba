#include "delivery/injection.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>
#include <map>

using namespace lumicue;
using platform::FakePlatform;

namespace {

constexpr platform::WindowHandle kTarget = 7;
constexpr platform::WindowHandle kOther = 3;

// Key events as "17v@500 86v@600 86^@700 17^@800": code, v down / ^ up, ms after the start.
std::string keyTimeline(const FakePlatform& fake, std::int64_t start) {
    std::string out;
    for (const auto& call : fake.callsOfKind("key")) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(call.virtualKey) + (call.release ? "^" : "v") + "@" +
               std::to_string(call.atMs - start);
    }
    return out;
}

// Every key that went down came up again, in the window it went down in.
void expectNoKeyLeftDown(const FakePlatform& fake) {
    std::map<int, int> down;
    for (const auto& call : fake.callsOfKind("key"))
        down[call.virtualKey] += call.release ? -1 : 1;
    for (const auto& [key, count] : down)
        EXPECT_EQ(count, 0) << "key " << key;
}

class InjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.addWindow(kOther, u"terminal");
        fake.addWindow(kTarget, u"SHOWROOM - browser");
        fake.foreground = kOther;
        start = fake.monotonicMs();
        hooks.pump = [this] { pumps.push_back(fake.monotonicMs() - start); };
        hooks.tabChecked = [this] { return tab; };
        hooks.enterChecked = [this] { return enter; };
    }

    InjectionResult send(const QString& text, const SendWaits& waits,
                         platform::WindowHandle target = kTarget) {
        return injectText(fake, target, text, waits, hooks);
    }

    FakePlatform fake;
    std::int64_t start = 0;
    InjectionHooks hooks;
    std::vector<std::int64_t> pumps;
    bool tab = false;
    bool enter = false;
};

TEST_F(InjectionTest, TimelineOfEveryOptionForBothEntryPoints) {
    struct Case {
        const char* name;
        const SendWaits* waits;
        bool tab, enter;
        const char* keys;
        std::vector<std::int64_t> pumps;
        std::int64_t total;
    };
    const Case cases[] = {
        {"text neither",
         &kSendTextWaits,
         false,
         false,
         "17v@500 86v@600 86^@700 17^@800",
         {0},
         800},
        {"text enter",
         &kSendTextWaits,
         false,
         true,
         "17v@500 86v@600 86^@700 17^@800 13v@1000 13^@1100",
         {0, 800},
         1100},
        {"text tab",
         &kSendTextWaits,
         true,
         false,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100",
         {0, 800},
         1100},
        {"text both",
         &kSendTextWaits,
         true,
         true,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100 13v@1300 13^@1400",
         {0, 800, 1100},
         1400},
        {"time neither",
         &kSendTextTimeWaits,
         false,
         false,
         "17v@200 86v@300 86^@400 17^@500",
         {0},
         500},
        {"time enter",
         &kSendTextTimeWaits,
         false,
         true,
         "17v@200 86v@300 86^@400 17^@500 13v@600 13^@700",
         {0, 500},
         700},
        {"time tab",
         &kSendTextTimeWaits,
         true,
         false,
         "17v@200 86v@300 86^@400 17^@500 9v@700 9^@800",
         {0, 500},
         800},
        {"time both",
         &kSendTextTimeWaits,
         true,
         true,
         "17v@200 86v@300 86^@400 17^@500 9v@700 9^@800 13v@900 13^@1000",
         {0, 500, 800},
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearCalls();
        fake.foreground = kOther;
        pumps.clear();
        start = fake.monotonicMs();
        tab = c.tab;
        enter = c.enter;

        const auto result = send(QStringLiteral("♪① こんにちは"), *c.waits);

        EXPECT_TRUE(result.delivered());
        EXPECT_EQ(keyTimeline(fake, start), c.keys);
        EXPECT_EQ(pumps, c.pumps);
        EXPECT_EQ(fake.monotonicMs() - start, c.total);
        // Clipboard, raise and foreground come first, at the start, in that order.
        const auto& calls = fake.calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0].kind, "clipboard");
        EXPECT_EQ(calls[1].kind, "raise");
        EXPECT_EQ(calls[1].window, kTarget);
        EXPECT_EQ(calls[2].kind, "foreground");
        EXPECT_EQ(calls[2].window, kTarget);
        EXPECT_EQ(calls[2].atMs, start);
        for (const auto& key : fake.callsOfKind("key"))
            EXPECT_EQ(key.window, kTarget);
    }
}

TEST_F(InjectionTest, ClipboardHoldsTheTextUnchanged) {
    tab = true;
    enter = true;
    for (const QString& text :
         {QString(), QStringLiteral("一行目\r\n二行目\nthird"), QStringLiteral("♪⑳ 𠮷野家 ")}) {
        fake.clearCalls();
        start = fake.monotonicMs();
        ASSERT_TRUE(send(text, kSendTextWaits).delivered());
        EXPECT_EQ(fake.clipboard, text.toStdU16String());
        // An empty text still goes through every step.
        EXPECT_EQ(fake.callsOfKind("key").size(), 8u);
    }
}

TEST_F(InjectionTest, CheckBoxesAreReadAtTheirOwnSteps) {
    std::vector<std::string> log;
    hooks.pump = [&] { log.push_back("pump"); };
    hooks.tabChecked = [&] {
        log.push_back("tab");
        return tab;
    };
    hooks.enterChecked = [&] {
        log.push_back("enter");
        return enter;
    };
    tab = true;
    enter = true;
    send(QStringLiteral("x"), kSendTextWaits);
    EXPECT_EQ(log, (std::vector<std::string>{"pump", "tab", "pump", "enter", "pump"}));

    // A box ticked while the send runs (in the pump after the foreground switch) still counts.
    log.clear();
    tab = false;
    enter = false;
    hooks.pump = [&] {
        log.push_back("pump");
        enter = true;
    };
    fake.clearCalls();
    start = fake.monotonicMs();
    send(QStringLiteral("x"), kSendTextTimeWaits);
    EXPECT_EQ(log, (std::vector<std::string>{"pump", "tab", "enter", "pump"}));
    EXPECT_EQ(keyTimeline(fake, start), "17v@200 86v@300 86^@400 17^@500 13v@600 13^@700");
}

TEST_F(InjectionTest, KeysGoToTheTargetOrNowhere) {
    struct Case {
        const char* name;
        // Virtual ms after the start at which the user brings another window to the front
        // (-1: never), or the target closes.
        std::int64_t elsewhereAt;
        bool closeTarget;
        bool switchRefused;
        const char* keys;
        const char* reason;
    };
    const Case cases[] = {
        {"switch refused", -1, false, true, "", "送信先のウィンドウが前面にありません"},
        {"closed before the chord", 100, true, false, "", "送信先のウィンドウが見つかりません"},
        {"elsewhere while Ctrl is down", 550, false, false, "17v@500 17^@600",
         "送信先のウィンドウが前面にありません"},
        {"elsewhere during the chord", 650, false, false, "17v@500 86v@600 86^@700 17^@800",
         "送信先のウィンドウが前面にありません"},
        {"elsewhere while TAB is down", 1050, false, false,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100", "送信先のウィンドウが前面にありません"},
        {"closed before Enter", 1200, true, false,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100", "送信先のウィンドウが見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform local;
        local.addWindow(kOther, u"terminal");
        local.addWindow(kTarget, u"SHOWROOM");
        local.foreground = kOther;
        local.foregroundSwitchAllowed = !c.switchRefused;
        const std::int64_t t0 = local.monotonicMs();
        bool fired = false;
        local.onSleep = [&](std::int64_t now) {
            if (fired || c.elsewhereAt < 0 || now - t0 < c.elsewhereAt)
                return;
            fired = true;
            if (c.closeTarget)
                local.closeWindow(kTarget);
            local.foreground = kOther;
        };
        tab = true;
        enter = true;
        const auto result =
            injectText(local, kTarget, QStringLiteral("line"), kSendTextWaits, hooks);
        EXPECT_EQ(result.outcome, InjectionOutcome::TargetNotInFront);
        EXPECT_EQ(result.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(keyTimeline(local, t0), c.keys);
        expectNoKeyLeftDown(local);
        // Nothing but releases went to the other window.
        for (const auto& key : local.callsOfKind("key"))
            EXPECT_TRUE(key.window == kTarget || key.release) << int(key.virtualKey);
    }
}

TEST_F(InjectionTest, WithoutTargetKeysGoToWhateverIsInFront) {
    enter = true;
    const auto result = send(QStringLiteral("定型文"), kSendTextWaits, 0);
    EXPECT_TRUE(result.delivered());
    EXPECT_TRUE(fake.callsOfKind("raise").empty());
    EXPECT_TRUE(fake.callsOfKind("foreground").empty());
    EXPECT_EQ(keyTimeline(fake, start), "17v@500 86v@600 86^@700 17^@800 13v@1000 13^@1100");
    for (const auto& key : fake.callsOfKind("key"))
        EXPECT_EQ(key.window, kOther);
}

TEST_F(InjectionTest, RefusedClipboardSendsNoKey) {
    fake.clipboardError = u"別のプログラムが使用中です";
    enter = true;
    const auto result = send(QStringLiteral("line"), kSendTextWaits);
    EXPECT_EQ(result.outcome, InjectionOutcome::ClipboardFailed);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("別のプログラムが使用中です")));
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_TRUE(pumps.empty());
}

TEST_F(InjectionTest, ForegroundHookReplacesThePlatformSwitch) {
    std::vector<platform::WindowHandle> switched;
    hooks.setForeground = [&](platform::WindowHandle w) {
        switched.push_back(w);
        fake.setForegroundWindowEx(w);
    };
    EXPECT_TRUE(send(QStringLiteral("x"), kSendTextTimeWaits).delivered());
    EXPECT_EQ(switched, std::vector<platform::WindowHandle>{kTarget});
}

} // namespace
