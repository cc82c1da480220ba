#include "delivery/injection.h"
#include "platform/fake/fake_platform.h"
#include "support/key_timeline.h"

#include <gtest/gtest.h>
#include <map>

using namespace lumicue;
using platform::FakePlatform;

namespace {

constexpr platform::WindowHandle kTarget = 7;
constexpr platform::WindowHandle kOther = 3;

using lumicue::testing::keyTimeline;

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
    bool tab = false;
    bool enter = false;
};

TEST_F(InjectionTest, TimelineOfEveryOptionForBothEntryPoints) {
    struct Case {
        const char* name;
        const SendWaits* waits;
        bool tab, enter;
        const char* keys;
        std::int64_t total;
    };
    const Case cases[] = {
        {"text neither", &kSendTextWaits, false, false, "17v@500 86v@600 86^@700 17^@800", 800},
        {"text enter", &kSendTextWaits, false, true,
         "17v@500 86v@600 86^@700 17^@800 13v@1000 13^@1100", 1100},
        {"text tab", &kSendTextWaits, true, false,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100", 1100},
        {"text both", &kSendTextWaits, true, true,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100 13v@1300 13^@1400", 1400},
        {"time neither", &kSendTextTimeWaits, false, false, "17v@200 86v@300 86^@400 17^@500", 500},
        {"time enter", &kSendTextTimeWaits, false, true,
         "17v@200 86v@300 86^@400 17^@500 13v@600 13^@700", 700},
        {"time tab", &kSendTextTimeWaits, true, false,
         "17v@200 86v@300 86^@400 17^@500 9v@700 9^@800", 800},
        {"time both", &kSendTextTimeWaits, true, true,
         "17v@200 86v@300 86^@400 17^@500 9v@700 9^@800 13v@900 13^@1000", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearCalls();
        fake.foreground = kOther;
        start = fake.monotonicMs();
        tab = c.tab;
        enter = c.enter;

        const auto result = send(QStringLiteral("♪① こんにちは"), *c.waits);

        EXPECT_TRUE(result.delivered());
        EXPECT_EQ(keyTimeline(fake, start), c.keys);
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
    // Each box is read once, after the key before it has come up.
    std::vector<std::string> log;
    const auto keyCount = [&] { return std::to_string(fake.callsOfKind("key").size()); };
    hooks.tabChecked = [&] {
        log.push_back("tab after " + keyCount());
        return tab;
    };
    hooks.enterChecked = [&] {
        log.push_back("enter after " + keyCount());
        return enter;
    };
    tab = true;
    enter = true;
    send(QStringLiteral("x"), kSendTextWaits);
    EXPECT_EQ(log, (std::vector<std::string>{"tab after 4", "enter after 6"}));

    // A box ticked while the send runs (in the wait after the foreground switch) still counts.
    tab = false;
    enter = false;
    fake.onSleep = [&](std::int64_t) { enter = true; };
    fake.clearCalls();
    start = fake.monotonicMs();
    send(QStringLiteral("x"), kSendTextTimeWaits);
    EXPECT_EQ(keyTimeline(fake, start), "17v@200 86v@300 86^@400 17^@500 13v@600 13^@700");
}

TEST_F(InjectionTest, StepsReportTheCheckPointThatComesNext) {
    tab = true;
    enter = true;
    InjectionSequence sequence(fake, kTarget, QStringLiteral("x"), kSendTextTimeWaits, hooks);
    std::vector<std::pair<InjectionPhase, int>> seen;
    while (!sequence.done()) {
        const InjectionPhase phase = sequence.phase();
        const auto wait = sequence.step();
        seen.emplace_back(phase, wait.value_or(-1));
    }
    using P = InjectionPhase;
    EXPECT_EQ(seen, (std::vector<std::pair<InjectionPhase, int>>{{P::Start, 200},
                                                                 {P::BeforeCtrl, 100},
                                                                 {P::BeforeV, 100},
                                                                 {P::VUp, 100},
                                                                 {P::CtrlUp, 200},
                                                                 {P::BeforeTab, 100},
                                                                 {P::TabUp, 100},
                                                                 {P::BeforeEnter, 100},
                                                                 {P::EnterUp, -1}}));
    EXPECT_TRUE(sequence.result().delivered());
    EXPECT_FALSE(sequence.step()); // nothing more once done
}

// The performer, another program or our own popup takes the keyboard at some moment of the
// send. A key goes down only while the target is in front with the keyboard free; the target is
// raised again and the pending keys follow, for at most a second at one check point.
TEST_F(InjectionTest, FocusLostMidSendIsRecoveredOrTheSendStops) {
    struct Case {
        const char* name;
        std::int64_t at;    // virtual ms after the start at which it happens
        std::int64_t until; // -1: for good
        enum What { Elsewhere, Closed, Grab, Refused } what;
        const char* keys;
        const char* reason; // nullptr: delivered
    };
    const Case cases[] = {
        {"switch refused", 0, -1, Case::Refused, "", "送信先のウィンドウが前面にありません"},
        {"closed before the chord", 100, -1, Case::Closed, "",
         "送信先のウィンドウが見つかりません"},
        {"elsewhere while Ctrl is down", 550, -1, Case::Elsewhere,
         "17v@500 17^@600 17v@700 86v@800 86^@900 17^@1000 9v@1200 9^@1300 13v@1500 13^@1600",
         nullptr},
        {"elsewhere between the paste and TAB", 850, -1, Case::Elsewhere,
         "17v@500 86v@600 86^@700 17^@800 9v@1100 9^@1200 13v@1400 13^@1500", nullptr},
        {"elsewhere while TAB is down", 1050, -1, Case::Elsewhere,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100 13v@1400 13^@1500", nullptr},
        {"menu open before Ctrl, closed soon", 0, 650, Case::Grab,
         "17v@700 86v@800 86^@900 17^@1000 9v@1200 9^@1300 13v@1500 13^@1600", nullptr},
        // A pasted line is finished, however long another program's menu holds the keyboard
        // (seen: 1.5 s), or it would be glued to the next line.
        {"menu open after the paste for 1.5 s", 850, 2350, Case::Grab,
         "17v@500 86v@600 86^@700 17^@800 9v@2400 9^@2500 13v@2700 13^@2800", nullptr},
        {"menu open after the paste for good", 850, -1, Case::Grab,
         "17v@500 86v@600 86^@700 17^@800",
         "貼り付けた行を送り終えられませんでした（送信先が前面にありません）"},
        {"closed before Enter", 1200, -1, Case::Closed,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100", "送信先のウィンドウが見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform local;
        local.addWindow(kOther, u"terminal");
        local.addWindow(kTarget, u"SHOWROOM");
        local.foreground = kOther;
        local.foregroundSwitchAllowed = c.what != Case::Refused;
        const std::int64_t t0 = local.monotonicMs();
        bool began = false, ended = false;
        local.onSleep = [&](std::int64_t now) {
            if (!began && now - t0 >= c.at) {
                began = true;
                if (c.what == Case::Closed)
                    local.closeWindow(kTarget);
                if (c.what == Case::Elsewhere)
                    local.foreground = kOther;
                if (c.what == Case::Grab)
                    local.keyboardHeldElsewhere = true;
            }
            if (began && !ended && c.until >= 0 && now - t0 >= c.until) {
                ended = true;
                local.keyboardHeldElsewhere = false;
            }
        };
        tab = true;
        enter = true;
        const auto result =
            injectText(local, kTarget, QStringLiteral("line"), kSendTextWaits, hooks);
        EXPECT_EQ(result.delivered(), c.reason == nullptr);
        EXPECT_EQ(result.reason, c.reason ? QString::fromUtf8(c.reason) : QString());
        EXPECT_EQ(keyTimeline(local, t0), c.keys);
        expectNoKeyLeftDown(local);
        // Nothing but releases went anywhere else.
        for (const auto& key : local.callsOfKind("key"))
            EXPECT_TRUE(key.window == kTarget || key.release) << int(key.virtualKey);
        const bool pasted = std::string(c.keys).find("86v") != std::string::npos;
        const int recovery = pasted ? kPastedRecoveryMs : kFocusRecoveryMs;
        if (!result.delivered() && c.what != Case::Closed) {
            EXPECT_GE(local.monotonicMs() - t0, recovery) << "gave up too soon";
        }
        EXPECT_LE(local.monotonicMs() - t0, 1400 + recovery + kFocusRetryMs);
    }
}

TEST_F(InjectionTest, OwnPopupsAreClosedBeforeEveryKeyGoesDown) {
    int closes = 0;
    std::vector<std::size_t> keysAtClose;
    hooks.closeOwnPopups = [&] {
        ++closes;
        keysAtClose.push_back(fake.callsOfKind("key").size());
    };
    tab = true;
    enter = true;
    ASSERT_TRUE(send(QStringLiteral("x"), kSendTextWaits).delivered());
    // At the start, then before Ctrl, V, TAB and Enter.
    EXPECT_EQ(keysAtClose, (std::vector<std::size_t>{0, 0, 1, 4, 6}));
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

namespace {

// The performer's hands: a key held (Alt for alt-tab, a letter being typed) from `from` to
// `until` ms after the start (-1: for good). No key of ours goes down while one of theirs is,
// nor before the keyboard has been still for a moment; nothing is taken from under their hands.
TEST_F(InjectionTest, KeysWaitForThePerformersHandsToBeStill) {
    struct Case {
        const char* name;
        int from, until;
        const char* keys;
        const char* reason;
    };
    const Case cases[] = {
        {"Alt held before the send, let go", 0, 900,
         "17v@2180 86v@2280 86^@2380 17^@2480 13v@2680 13^@2780", nullptr},
        // Seen: a letter typed during the chord became a browser shortcut.
        {"typing while Ctrl is down", 550, 640,
         "17v@500 17^@600 17v@1420 86v@1520 86^@1620 17^@1720 13v@1920 13^@2020", nullptr},
        {"typing between the paste and Enter", 850, 1010,
         "17v@500 86v@600 86^@700 17^@800 13v@1800 13^@1900", nullptr},
        {"held for good before the paste", 0, -1, "", "キーが押されたままのため送れませんでした"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform local;
        local.addWindow(kOther, u"Lumicue");
        local.addWindow(kTarget, u"SHOWROOM");
        local.foreground = kOther;
        const std::int64_t t0 = local.monotonicMs();
        local.userKeyDown = c.from == 0;
        local.onSleep = [&](std::int64_t now) {
            const std::int64_t at = now - t0;
            local.userKeyDown = at >= c.from && (c.until < 0 || at < c.until);
        };
        enter = true;
        const auto result =
            injectText(local, kTarget, QStringLiteral("line"), kSendTextWaits, hooks);
        EXPECT_EQ(result.delivered(), c.reason == nullptr);
        EXPECT_EQ(result.reason, c.reason ? QString::fromUtf8(c.reason) : QString());
        EXPECT_EQ(keyTimeline(local, t0), c.keys);
        expectNoKeyLeftDown(local);
        if (c.until < 0) {
            EXPECT_TRUE(local.callsOfKind("foreground").empty()) << "front taken while typing";
            EXPECT_EQ(local.foreground, kOther);
        }
    }
}

// The performer's keys as the system reports them, each one as it happens: taps that go down
// and up between two looks of the sender, a reply typed across the moment a line is due, a
// letter while our Ctrl is down, a burst between the paste and Enter. Times are ms after the
// line is due; the performer types in kOther, which had the front before the send.
TEST_F(InjectionTest, PerformersKeyEventsKeepTheFrontAndOurCtrlAwayFromTheirTyping) {
    struct Case {
        const char* name;
        std::vector<int> taps;
        const char* keys;
        const char* fronts; // foreground switches: window@ms
        int tapsIntoTarget;
    };
    const Case cases[] = {
        {"one tap between two looks, before the line is due",
         {-300},
         "17v@700 86v@800 86^@900 17^@1000 13v@1100 13^@1200",
         "7@500",
         0},
        // Letters 150 ms apart, words 500 ms apart: the line waits for the end of the reply.
        {"a reply typed across the due moment",
         {-900, -750, -600, -100, 50, 200, 350, 850, 1000, 1150},
         "17v@2160 86v@2260 86^@2360 17^@2460 13v@2560 13^@2660",
         "7@1960",
         0},
        // The letter meets our Ctrl (it is already under way); Ctrl comes up at once, V is not
        // pressed, and what follows goes back to where the performer types.
        {"a letter while our Ctrl is down",
         {250},
         "17v@200 17^@250 17v@1160 86v@1260 86^@1360 17^@1460 13v@1560 13^@1660",
         "7@0 3@300 7@1060",
         1},
        {"a burst between the paste and Enter",
         {520, 680, 830},
         "17v@200 86v@300 86^@400 17^@500 13v@1740 13^@1840",
         "7@0 3@600 7@1640",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform local;
        local.addWindow(kOther, u"Lumicue");
        local.addWindow(kTarget, u"SHOWROOM");
        local.foreground = kOther;
        const std::int64_t due = local.monotonicMs() + 2000;
        std::vector<std::int64_t> taps;
        for (const int t : c.taps)
            taps.push_back(due + t);
        std::size_t next = 0;
        // Moves virtual time to `until`, tapping on the way.
        auto runTo = [&](std::int64_t until) {
            for (; next < taps.size() && taps[next] <= until; ++next) {
                local.advance(taps[next] - local.monotonicMs());
                local.userTap();
            }
            local.advance(until - local.monotonicMs());
        };
        runTo(due);
        enter = true;
        InjectionSequence sequence(local, kTarget, QStringLiteral("line"), kSendTextTimeWaits,
                                   hooks);
        sequence.setReturnWindow(kOther);
        while (const auto wait = sequence.step())
            runTo(local.monotonicMs() + *wait);

        EXPECT_TRUE(sequence.result().delivered());
        EXPECT_EQ(keyTimeline(local, due), c.keys);
        std::string fronts;
        for (const auto& call : local.callsOfKind("foreground"))
            fronts += (fronts.empty() ? "" : " ") + std::to_string(call.window) + "@" +
                      std::to_string(call.atMs - due);
        EXPECT_EQ(fronts, c.fronts);
        int intoTarget = 0;
        for (const auto& key : local.callsOfKind("userkey"))
            intoTarget += !key.release && key.window == kTarget;
        EXPECT_EQ(intoTarget, c.tapsIntoTarget);
        expectNoKeyLeftDown(local);
        // One paste, read once: the let-go chord pasted nothing.
        EXPECT_EQ(local.callsOfKind("read").size(), 1u);
    }
}

// Delivered means the target read the paste after the chord went down. A clipboard manager's
// read at the moment the text is set is no paste; a page that never reads gets no Enter (which
// would send an empty comment), and a page frozen for a while gets its Enter once it has read.
TEST_F(InjectionTest, DeliveredOnlyWhenThePasteWasReadAfterTheChord) {
    struct Case {
        const char* name;
        bool managerReadsAtSet;
        int readAtMs; // -1: never
        const char* keys;
        const char* reason;
    };
    const Case cases[] = {
        {"read at once", false, 0, "17v@500 86v@600 86^@700 17^@800 13v@1000 13^@1100", nullptr},
        {"page frozen for 3 s", false, 3600, "17v@500 86v@600 86^@700 17^@800 13v@3800 13^@3900",
         nullptr},
        {"never read", false, -1, "17v@500 86v@600 86^@700 17^@800",
         "送信先が貼り付けを読み取りませんでした"},
        {"only a clipboard manager read it", true, -1, "17v@500 86v@600 86^@700 17^@800",
         "送信先が貼り付けを読み取りませんでした"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform local;
        local.addWindow(kTarget, u"SHOWROOM");
        local.foreground = kTarget;
        const std::int64_t t0 = local.monotonicMs();
        local.clipboardRead = c.readAtMs == 0;
        local.onSleep = [&](std::int64_t now) {
            if (c.managerReadsAtSet && local.clipboardReads == 0 && !local.clipboard.empty())
                local.clipboardReads = 1;
            if (c.readAtMs > 0 && now - t0 >= c.readAtMs)
                local.clipboardRead = true;
        };
        enter = true;
        const auto result =
            injectText(local, kTarget, QStringLiteral("line"), kSendTextWaits, hooks);
        EXPECT_EQ(result.delivered(), c.reason == nullptr);
        EXPECT_EQ(result.reason, c.reason ? QString::fromUtf8(c.reason) : QString());
        EXPECT_EQ(result.leftTextBehind(), c.reason != nullptr);
        EXPECT_EQ(keyTimeline(local, t0), c.keys);
        if (c.reason) {
            EXPECT_GE(local.monotonicMs() - t0, 600 + kPasteReadTimeoutMs) << "gave up early";
        }
    }
}

} // namespace
