// The performer's keys held while a clock line has the target in front, where the system lets
// them be held: none reaches the target, they go back in order to the window they were typed
// into once it has the keyboard again, and they count for the wait before the next line.

#include "delivery/sender.h"
#include "platform/fake/fake_platform.h"
#include "support/target_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace lumicue;
using platform::FakePlatform;

namespace {

constexpr platform::WindowHandle kTarget = 7;
constexpr platform::WindowHandle kLumicue = 3;
constexpr platform::WindowHandle kBystander = 5;

// One show: the performer's window in front, a target chosen, keys that can be held.
class Rig {
public:
    Rig() {
        fake.addWindow(kLumicue, u"Lumicue");
        fake.addWindow(kTarget, u"SHOWROOM");
        fake.addWindow(kBystander, u"other");
        fake.foreground = kLumicue;
        fake.keysCanBeHeld = true;
        sender = std::make_unique<Sender>(fake, show);
        sender->setManualStepping(true);
        InjectionHooks hooks;
        hooks.enterChecked = [] { return true; };
        sender->setHooks(hooks);
        sender->setTarget(kTarget);
        t0 = fake.monotonicMs();
    }

    void enqueue(const char* text, bool clock = true) {
        SendJob job;
        job.text = QString::fromUtf8(text);
        job.target = kTarget;
        job.fromClock = clock;
        job.waits = clock ? kSendTextTimeWaits : kSendTextWaits;
        job.finished = [this](const InjectionResult& r) { results.push_back(r); };
        sender->enqueue(std::move(job));
    }

    // Runs the steps on virtual time; each action runs at its moment (ms after t0).
    void run(std::vector<std::pair<int, std::function<void()>>> actions = {}) {
        std::size_t next = 0;
        for (int guard = 0; guard < 10'000; ++guard) {
            const auto step = sender ? sender->nextStepAt() : std::nullopt;
            if (next < actions.size() && (!step || t0 + actions[next].first <= *step)) {
                fake.advance(
                    std::max<std::int64_t>(0, t0 + actions[next].first - fake.monotonicMs()));
                actions[next++].second();
                continue;
            }
            if (!step)
                return;
            fake.advance(std::max<std::int64_t>(0, *step - fake.monotonicMs()));
            sender->runNextStep();
        }
        ADD_FAILURE() << "the sender never came to rest";
    }

    std::vector<platform::FakeCall> calls(const char* kind) const { return fake.callsOfKind(kind); }
    std::pair<int, std::function<void()>> tap(int at) {
        return {at, [this] { fake.userTap(); }};
    }
    // The moment of the first call of this kind into the window, in ms after t0; -1 if none.
    int firstAt(const char* kind, platform::WindowHandle window) const {
        for (const auto& c : fake.calls())
            if (c.kind == kind && c.window == window)
                return static_cast<int>(c.atMs - t0);
        return -1;
    }

    FakePlatform fake;
    ShowState show;
    std::unique_ptr<Sender> sender;
    std::vector<InjectionResult> results;
    std::int64_t t0 = 0;
};

TEST(HeldKeysTest, LettersTypedWhileTheTargetIsInFrontGoBackInOrderAfterTheLine) {
    Rig r;
    r.enqueue("♪ one");
    r.enqueue("♪ two");
    // Letters from just after the front was taken to just before the first line's Enter.
    r.run({r.tap(150), r.tap(260), r.tap(380), r.tap(560)});
    const FakePlatform& fake = r.fake;
    const std::int64_t t0 = r.t0;
    const auto calls = [&](const char* kind) { return r.calls(kind); };
    const auto& results = r.results;

    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].delivered() && results[1].delivered());
    const auto box = lumicue::testing::replay(fake, kTarget);
    EXPECT_EQ(box.comments,
              (std::vector<QString>{QStringLiteral("♪ one"), QStringLiteral("♪ two")}));
    EXPECT_TRUE(box.stray.empty());
    EXPECT_TRUE(calls("keyDropped").empty()) << "a held key broke our chord";
    for (const auto& c : calls("userkey"))
        EXPECT_NE(c.window, kTarget) << "a letter reached the target at " << c.atMs - t0;

    // Handed back to the performer's window once it is in front again, presses and releases in
    // the order typed.
    const auto replayed = calls("replayed");
    std::string order;
    for (const auto& c : replayed) {
        EXPECT_EQ(c.window, kLumicue);
        order += c.release ? '^' : 'v';
    }
    EXPECT_EQ(order, "v^v^v^v^");
    ASSERT_FALSE(replayed.empty());
    const int backAt = static_cast<int>(replayed.front().atMs - t0);
    const int frontBackAt = r.firstAt("foreground", kLumicue);
    EXPECT_GE(backAt, frontBackAt);
    EXPECT_GT(frontBackAt, 0);

    // The second line takes the front only once the performer has been still, counted from
    // the held letters as typed.
    int secondFront = -1;
    for (const auto& c : calls("foreground"))
        if (c.window == kTarget && c.atMs - t0 > backAt)
            secondFront = static_cast<int>(c.atMs - t0);
    EXPECT_GE(secondFront, 560 + kKeyboardStillMs);
    EXPECT_FALSE(fake.holdingKeys());
}

// Where nothing is held the letters still reach whatever is in front, and our Ctrl is let go
// at the first one: a hold refused by the system, or a manual send (its front stays with the
// target, so there is no window to hand the keys back to).
TEST(HeldKeysTest, WithoutAHoldLettersReachTheWindowInFrontAsBefore) {
    struct Case {
        const char* name;
        bool canHold;
        bool clock;
    } cases[] = {{"hold refused", false, true}, {"manual send", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.fake.keysCanBeHeld = c.canHold;
        r.enqueue("♪ line", c.clock);
        r.run({r.tap(c.clock ? 250 : 550)});
        EXPECT_TRUE(r.calls("heldkey").empty());
        EXPECT_TRUE(r.calls("replayed").empty());
        EXPECT_GE(r.firstAt("userkey", kTarget), 0) << "the letter went elsewhere";
        EXPECT_FALSE(r.fake.holdingKeys());
    }
}

TEST(HeldKeysTest, KeysAreDroppedRatherThanSentWhenTheirWindowDoesNotComeBack) {
    Rig r;
    r.enqueue("♪ line");
    // The system lets nobody move the front once the target has it: the target keeps it.
    r.run({r.tap(150), {100, [&] { r.fake.foregroundSwitchAllowed = false; }}});
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_TRUE(r.results[0].delivered());
    EXPECT_TRUE(r.calls("replayed").empty());
    const auto back = r.calls("handBack");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].release) << "dropped, not replayed";
    // Given up on within the bound, not at once: the window may still come back.
    int lastKey = 0;
    for (const auto& c : r.calls("key"))
        lastKey = static_cast<int>(c.atMs - r.t0);
    EXPECT_GE(back[0].atMs - r.t0, lastKey + kHandBackWaitMs);
    EXPECT_LE(back[0].atMs - r.t0, lastKey + kHandBackWaitMs + kHandBackPollMs);
}

// However a send ends, the hold ends with it.
TEST(HeldKeysTest, TheHoldEndsOnEveryWayASendEnds) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> cut;
    } cases[] = {
        {"target closed", [](Rig& r) { r.fake.closeWindow(kTarget); }},
        {"output switched off", [](Rig& r) { r.sender->setOutputOn(false); }},
        {"clock stopped", [](Rig& r) { r.sender->dropClockLines(); }},
        {"Lumicue ends", [](Rig& r) { r.sender.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.enqueue("♪ line");
        // Right after the front was taken, before our first key.
        r.run({r.tap(50), {60, [&] { c.cut(r); }}});
        const auto hold = r.calls("hold");
        ASSERT_EQ(hold.size(), 1u);
        EXPECT_FALSE(hold[0].release) << "the hold was refused";
        EXPECT_FALSE(r.fake.holdingKeys());
        EXPECT_EQ(r.calls("handBack").size(), 1u);
        for (const auto& call : r.calls("replayed"))
            EXPECT_NE(call.window, kTarget);
    }
}

} // namespace
