// Presses from outside the window: the repeat guard on the platform's clock, and a one-touch
// that waits for the line before it instead of being refused.

#include "show/show_commands.h"
#include "support/spin_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

struct Hands : ShowHands {
    ShowFacts facts{true, false};
    std::vector<Command> carried;
    ShowFacts showFacts() const override { return facts; }
    CommandAnswer carryOut(Command c) override {
        carried.push_back(c);
        return {true, {}};
    }
};

using lumicue::testing::spinUntil;

TEST(ShowPress, RepeatGuardOnTheGivenClock) {
    struct Step {
        Command command;
        std::int64_t atMs;
        bool carried;
    };
    struct Case {
        const char* what;
        int windowMs;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a bouncing pedal",
         150,
         {{Command::Faster, 0, true}, {Command::Faster, 30, false}, {Command::Faster, 200, true}}},
        {"two commands at once", 150, {{Command::Faster, 0, true}, {Command::Slower, 10, true}}},
        {"guard off", 0, {{Command::Faster, 0, true}, {Command::Faster, 1, true}}},
    };
    for (const Case& c : cases) {
        Hands hands;
        ShowCommands commands(hands);
        std::int64_t now = 0;
        commands.setRepeatGuard(c.windowMs, [&now] { return now; });
        int ignoredSignals = 0;
        QObject::connect(&commands, &ShowCommands::pressIgnored, [&] { ++ignoredSignals; });
        std::vector<Command> expected;
        int ignored = 0;
        for (const Step& s : c.steps) {
            now = s.atMs;
            const CommandAnswer a = commands.press(s.command);
            EXPECT_EQ(a.done, s.carried) << c.what << " at " << s.atMs;
            if (s.carried)
                expected.push_back(s.command);
            else {
                ++ignored;
                EXPECT_FALSE(a.reason.isEmpty()) << c.what;
            }
        }
        EXPECT_EQ(hands.carried, expected) << c.what;
        EXPECT_EQ(commands.pressesIgnored(), ignored) << c.what;
        EXPECT_EQ(ignoredSignals, ignored) << c.what;
    }
}

TEST(ShowPress, ButtonsAreNotGuarded) {
    Hands hands;
    ShowCommands commands(hands);
    commands.setRepeatGuard(150, [] { return std::int64_t{0}; });
    EXPECT_TRUE(commands.run(Command::Faster).done);
    EXPECT_TRUE(commands.run(Command::Faster).done);
    EXPECT_EQ(hands.carried.size(), 2u);
}

TEST(ShowPress, OneTouchWaitsForTheLineBeforeIt) {
    Hands hands;
    ShowCommands commands(hands);
    std::int64_t now = 0;
    commands.setRepeatGuard(150, [&now] { return now; });
    EXPECT_TRUE(commands.press(Command::OneTouch).done);
    hands.facts.oneTouchUnderWay = true; // that line is going out
    now = 400;
    EXPECT_TRUE(commands.press(Command::OneTouch).done);
    now = 800;
    EXPECT_TRUE(commands.press(Command::OneTouch).done);
    EXPECT_EQ(commands.pressesWaiting(), 2);
    // The button's own rule still refuses meanwhile.
    EXPECT_FALSE(commands.run(Command::OneTouch).done);
    QCoreApplication::processEvents();
    EXPECT_EQ(hands.carried.size(), 1u);

    // Each goes out once the line before it has.
    hands.facts.oneTouchUnderWay = false;
    ASSERT_TRUE(spinUntil([&] { return hands.carried.size() == 2; }));
    hands.facts.oneTouchUnderWay = true;
    EXPECT_EQ(commands.pressesWaiting(), 1);
    hands.facts.oneTouchUnderWay = false;
    ASSERT_TRUE(spinUntil([&] { return hands.carried.size() == 3; }));
    EXPECT_EQ(commands.pressesWaiting(), 0);
    EXPECT_EQ(hands.carried, std::vector<Command>(3, Command::OneTouch));
}

TEST(ShowPress, WaitingOneTouchesGoWithTheTarget) {
    Hands hands;
    ShowCommands commands(hands);
    hands.facts.oneTouchUnderWay = true;
    EXPECT_TRUE(commands.press(Command::OneTouch).done);
    EXPECT_TRUE(commands.press(Command::OneTouch).done);
    hands.facts = {false, false}; // the send ended with the target gone
    ASSERT_TRUE(spinUntil([&] { return commands.pressesWaiting() == 0; }));
    EXPECT_TRUE(hands.carried.empty());
    // Without a target a press is refused with the reason, not kept.
    const CommandAnswer a = commands.press(Command::OneTouch);
    EXPECT_FALSE(a.done);
    EXPECT_FALSE(a.reason.isEmpty());
    EXPECT_EQ(commands.pressesWaiting(), 0);
}

} // namespace
