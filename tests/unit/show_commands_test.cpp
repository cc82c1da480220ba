// The performer's commands: their names, their rules, and how a command is carried out.

#include "show/show_commands.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace lumicue;

namespace {

struct RecordingHands : ShowHands {
    ShowFacts facts;
    CommandAnswer answer{true, {}};
    std::vector<Command> carried;
    std::vector<Command> requested;
    ShowFacts showFacts() const override { return facts; }
    CommandAnswer carryOut(Command c) override {
        carried.push_back(c);
        return answer;
    }
    CommandAnswer request(Command c) override {
        requested.push_back(c);
        return answer;
    }
};

} // namespace

TEST(ShowCommandNames, EveryCommandHasOneNameThatReadsBack) {
    const std::vector<std::pair<Command, const char*>> names = {
        {Command::OneTouch, "one-touch"},   {Command::Copy, "copy"},
        {Command::Clock, "clock"},          {Command::Start, "start"},
        {Command::Slower, "slower"},        {Command::Faster, "faster"},
        {Command::TempoDown, "tempo-down"}, {Command::TempoUp, "tempo-up"},
        {Command::Output, "output"},        {Command::OutputOn, "output-on"},
        {Command::OutputOff, "output-off"}, {Command::Acknowledge, "acknowledge"},
        {Command::NextSong, "next-song"},   {Command::PreviousSong, "previous-song"},
        {Command::Restart, "restart"},
    };
    ASSERT_EQ(allCommands().size(), names.size());
    for (const auto& [command, name] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(commandName(command), QString::fromLatin1(name));
        EXPECT_EQ(commandFromName(QString::fromLatin1(name)), command);
    }
}

TEST(ShowCommandNames, UnknownOrMisspelledNamesAreNoCommand) {
    for (const char* name :
         {"", "One-Touch", "one_touch", "onetouch", " copy", "copy ", "tempo", "next", "最初から"})
        EXPECT_FALSE(commandFromName(QString::fromUtf8(name)).has_value()) << name;
}

TEST(ShowCommandRules, EachCommandIsAllowedAsItsButtonIsEnabled) {
    struct Case {
        Command command;
        bool target;
        bool underWay;
        bool switcher;
        bool allowed;
    };
    const Case cases[] = {
        // One-touch needs a target and waits for its own send.
        {Command::OneTouch, true, false, false, true},
        {Command::OneTouch, false, false, false, false},
        {Command::OneTouch, true, true, false, false},
        // Copy only waits for a one-touch send; it needs no target.
        {Command::Copy, false, false, false, true},
        {Command::Copy, true, true, false, false},
        // The output switch needs a target to switch.
        {Command::Output, true, false, false, true},
        {Command::Output, false, false, false, false},
        {Command::OutputOn, false, false, false, false},
        {Command::OutputOff, false, false, false, false},
        {Command::OutputOff, true, true, false, true},
        // The songs need a setlist.
        {Command::NextSong, true, false, false, false},
        {Command::NextSong, false, false, true, true},
        {Command::PreviousSong, true, false, false, false},
        {Command::PreviousSong, false, false, true, true},
        // The clock's commands, acknowledging and 最初から are always there, even mid-send.
        {Command::Clock, false, true, false, true},
        {Command::Start, false, true, false, true},
        {Command::Slower, false, true, false, true},
        {Command::Faster, false, true, false, true},
        {Command::TempoDown, false, true, false, true},
        {Command::TempoUp, false, true, false, true},
        {Command::Acknowledge, false, true, false, true},
        {Command::Restart, false, true, false, true},
    };
    std::set<Command> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(commandName(c.command).toStdString() + " target " + std::to_string(c.target) +
                     " under way " + std::to_string(c.underWay));
        covered.insert(c.command);
        const CommandAnswer answer = commandRule(c.command, {c.target, c.underWay}, c.switcher);
        EXPECT_EQ(answer.done, c.allowed);
        // A refusal always says why; an allowed command has nothing to explain.
        EXPECT_EQ(answer.reason.isEmpty(), c.allowed);
    }
    EXPECT_EQ(covered.size(), allCommands().size());
}

TEST(ShowCommandRules, RefusalsNameTheirCause) {
    EXPECT_TRUE(commandRule(Command::OneTouch, {false, false}, false)
                    .reason.contains(QStringLiteral("送信先")));
    EXPECT_TRUE(commandRule(Command::OneTouch, {true, true}, false)
                    .reason.contains(QStringLiteral("送信中")));
    EXPECT_TRUE(commandRule(Command::NextSong, {true, false}, false)
                    .reason.contains(QStringLiteral("セットリスト")));
}

TEST(ShowCommandsRun, ARefusedCommandIsNotCarriedOutAndNotAnnounced) {
    RecordingHands hands;
    ShowCommands commands(hands);
    std::vector<Command> ran;
    QObject::connect(&commands, &ShowCommands::commandRun, [&](Command c) { ran.push_back(c); });
    hands.facts = {false, false};
    const CommandAnswer answer = commands.run(Command::OneTouch);
    EXPECT_FALSE(answer.done);
    EXPECT_FALSE(answer.reason.isEmpty());
    EXPECT_TRUE(hands.carried.empty());
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(commands.request(Command::Output).done);
    EXPECT_TRUE(hands.requested.empty());
}

TEST(ShowCommandsRun, AnAllowedCommandIsCarriedOutAndAnnouncedOnlyWhenDone) {
    RecordingHands hands;
    hands.facts = {true, false};
    ShowCommands commands(hands);
    std::vector<Command> ran;
    QObject::connect(&commands, &ShowCommands::commandRun, [&](Command c) { ran.push_back(c); });

    EXPECT_TRUE(commands.run(Command::OneTouch).done);
    EXPECT_TRUE(commands.request(Command::Slower).done);
    EXPECT_EQ(hands.carried, std::vector<Command>{Command::OneTouch});
    EXPECT_EQ(hands.requested, std::vector<Command>{Command::Slower});
    EXPECT_EQ(ran, (std::vector<Command>{Command::OneTouch, Command::Slower}));

    // Allowed, but nothing happened (an empty list): the hands' reason comes back, no signal.
    hands.answer = {false, QStringLiteral("台本の行がありません。")};
    const CommandAnswer answer = commands.run(Command::Copy);
    EXPECT_FALSE(answer.done);
    EXPECT_EQ(answer.reason, QStringLiteral("台本の行がありません。"));
    EXPECT_EQ(ran.size(), 2u);
}

TEST(ShowCommandsRun, SongsGoToTheSwitcherWithTheirStep) {
    RecordingHands hands;
    ShowCommands commands(hands);
    EXPECT_FALSE(commands.allowed(Command::NextSong).done);
    EXPECT_FALSE(commands.run(Command::PreviousSong).done);

    std::vector<int> steps;
    commands.setSongSwitcher([&](int step) {
        steps.push_back(step);
        return step > 0 ? CommandAnswer{true, {}}
                        : CommandAnswer{false, QStringLiteral("最初の曲です。")};
    });
    std::vector<Command> ran;
    QObject::connect(&commands, &ShowCommands::commandRun, [&](Command c) { ran.push_back(c); });
    EXPECT_TRUE(commands.run(Command::NextSong).done);
    EXPECT_EQ(commands.run(Command::PreviousSong).reason, QStringLiteral("最初の曲です。"));
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));
    EXPECT_EQ(ran, std::vector<Command>{Command::NextSong});
    EXPECT_TRUE(hands.carried.empty());
}
