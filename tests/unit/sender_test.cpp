#include "delivery/sender.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>
#include <map>

using namespace lumicue;
using platform::FakePlatform;

namespace {

constexpr platform::WindowHandle kTarget = 7;
constexpr platform::WindowHandle kOther = 3;

// Each clipboard text as "|text", each key as " code" with v for down and ^ for up.
std::string clipboardAndKeys(const FakePlatform& fake) {
    std::string order;
    for (const auto& call : fake.calls()) {
        if (call.kind == "clipboard")
            order += "|" + QString::fromStdU16String(call.text).toStdString();
        else if (call.kind == "key")
            order += " " + std::to_string(call.virtualKey) + (call.release ? "^" : "v");
    }
    return order;
}

class SenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.addWindow(kOther, u"terminal");
        fake.addWindow(kTarget, u"SHOWROOM");
        fake.foreground = kOther;
        sender.setManualStepping(true);
        InjectionHooks hooks;
        hooks.enterChecked = [] { return true; };
        sender.setHooks(hooks);
    }

    // Runs the steps on virtual time, noting what happened between them.
    void settle() {
        while (const auto at = sender.nextStepAt()) {
            if (*at > fake.monotonicMs())
                fake.advance(*at - fake.monotonicMs());
            sender.runNextStep();
        }
    }

    SendJob job(const char* text, bool clock = false) {
        SendJob j;
        j.text = QString::fromUtf8(text);
        j.target = kTarget;
        j.waits = clock ? kSendTextTimeWaits : kSendTextWaits;
        j.fromClock = clock;
        j.starting = [this, text] { log.push_back(std::string("start ") + text); };
        j.finished = [this, text](const InjectionResult& r) {
            log.push_back(std::string(r.delivered()                            ? "sent "
                                      : r.outcome == InjectionOutcome::Dropped ? "dropped "
                                                                               : "missed ") +
                          text);
        };
        return j;
    }

    FakePlatform fake;
    ShowState show;
    Sender sender{fake, show};
    std::vector<std::string> log;
};

TEST_F(SenderTest, JobsRunOneAtATimeInPressOrder) {
    sender.enqueue(job("clock", true));
    sender.enqueue(job("one-touch"));
    EXPECT_TRUE(fake.calls().empty()) << "nothing runs inside the press";
    EXPECT_EQ(sender.phase(), InjectionPhase::Start);
    EXPECT_EQ(sender.waiting(), 2u);

    // Pressed while the first send is between V and TAB.
    sender.runNextStep();
    sender.runNextStep();
    sender.runNextStep();
    EXPECT_EQ(sender.phase(), InjectionPhase::VUp);
    sender.enqueue(job("count"));
    settle();

    EXPECT_EQ(log, (std::vector<std::string>{"start clock", "sent clock", "start one-touch",
                                             "sent one-touch", "start count", "sent count"}));
    // Each clipboard text is followed by its own whole chord and Enter before the next text.
    const std::string order = clipboardAndKeys(fake);
    const std::string whole = " 17v 86v 86^ 17^ 13v 13^";
    EXPECT_EQ(order, "|clock" + whole + "|one-touch" + whole + "|count" + whole);
    EXPECT_FALSE(sender.busy());
    EXPECT_EQ(sender.phase(), InjectionPhase::Done);
}

// "コピー" only writes the clipboard; pressed while a line is on its way, it must not take that
// line's place in the paste, nor the place of a paste the target has yet to read.
TEST_F(SenderTest, ClipboardOnlyJobWaitsForTheLineOnItsWay) {
    EXPECT_FALSE(sender.clipboardInUse());
    sender.enqueue(job("line"));
    sender.runNextStep(); // the line's text is on the clipboard, Ctrl+V still to come
    EXPECT_TRUE(sender.clipboardInUse());
    SendJob copy = job("copy");
    copy.clipboardOnly = true;
    copy.starting = nullptr;
    sender.enqueue(copy);
    settle();
    const std::string order = clipboardAndKeys(fake);
    // The line's whole chord and Enter, then the copy, with no key of its own.
    EXPECT_EQ(order, "|line 17v 86v 86^ 17^ 13v 13^|copy");
    EXPECT_EQ(log, (std::vector<std::string>{"start line", "sent line", "sent copy"}));

    // Where the system cannot count reads, a target that has not read its paste yet keeps the
    // clipboard for the wait's length.
    fake.readCountKnown = false;
    fake.clipboardRead = false;
    sender.enqueue(job("late"));
    settle();
    EXPECT_TRUE(sender.clipboardInUse());
    fake.advance(kPasteReadWaitMs);
    EXPECT_FALSE(sender.clipboardInUse());
}

TEST_F(SenderTest, AMissDoesNotHoldUpTheJobsBehindIt) {
    fake.closeWindow(kTarget);
    sender.enqueue(job("lost", true));
    SendJob next = job("next");
    next.target = 0; // no target: whatever is in front
    sender.enqueue(next);
    // A report that queues another send (the next line) still keeps the order.
    bool armedBeforeReport = false;
    SendJob first = job("first", true);
    first.finished = [&](const InjectionResult&) {
        armedBeforeReport = sender.nextStepAt().has_value();
        log.push_back("missed first");
    };
    sender.enqueue(std::move(first));
    sender.enqueue(job("last"));
    settle();
    EXPECT_TRUE(armedBeforeReport);
    EXPECT_EQ(log, (std::vector<std::string>{"start lost", "missed lost", "start next", "sent next",
                                             "start first", "missed first", "start last",
                                             "missed last"}));
}

// A busy target reads its paste late: the line waits for that read before its Enter, and the
// next text waits behind it, so the late reader pastes its own line. One that never reads
// leaves its paste owed: the clipboard keeps that text, output stops with an alarm, and no
// later line is pasted into the box until the performer switches output on again.
TEST_F(SenderTest, NoLineIsPastedWhileAPasteIsOwed) {
    struct Case {
        const char* name;
        std::optional<int> readAfterMs; // after the first chord; nothing: never
        bool countKnown;
        const char* order;
        std::vector<std::string> log;
    };
    const std::string whole = " 17v 86v 86^ 17^ 13v 13^";
    const Case cases[] = {
        {"read during the send",
         0,
         true,
         "|first 17v 86v 86^ 17^ 13v 13^|second 17v 86v 86^ 17^ 13v 13^",
         {"start first", "sent first", "start second", "sent second"}},
        {"read 3 s late",
         3000,
         true,
         "|first 17v 86v 86^ 17^ 13v 13^|second 17v 86v 86^ 17^ 13v 13^",
         {"start first", "sent first", "start second", "sent second"}},
        {"never read",
         std::nullopt,
         true,
         "|first 17v 86v 86^ 17^",
         {"start first", "missed first", "start second", "missed second"}},
        // Where reads are not counted, the next text waits a while and then goes.
        {"never read, not counted",
         std::nullopt,
         false,
         "|first 17v 86v 86^ 17^ 13v 13^|second 17v 86v 86^ 17^ 13v 13^",
         {"start first", "sent first", "start second", "sent second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearCalls();
        log.clear();
        sender.setTarget(kTarget);
        fake.readCountKnown = c.countKnown;
        fake.clipboardRead = c.readAfterMs == 0;
        std::optional<std::int64_t> chordAt;
        sender.enqueue(job("first", true));
        sender.enqueue(job("second", true));
        while (const auto at = sender.nextStepAt()) {
            if (*at > fake.monotonicMs())
                fake.advance(*at - fake.monotonicMs());
            if (!chordAt && !fake.callsOfKind("key").empty())
                chordAt = fake.monotonicMs();
            if (chordAt && c.readAfterMs && fake.monotonicMs() >= *chordAt + *c.readAfterMs)
                fake.clipboardRead = true;
            sender.runNextStep();
        }
        EXPECT_EQ(clipboardAndKeys(fake), c.order);
        EXPECT_EQ(log, c.log);
        const bool owed = !c.readAfterMs && c.countKnown;
        EXPECT_EQ(sender.stopped(), owed);
        EXPECT_EQ(sender.outputOn(), !owed);
        EXPECT_EQ(show.alarm().isEmpty(), !owed);
        if (c.countKnown) {
            EXPECT_EQ(sender.clipboardInUse(), owed) << "the owed text keeps the clipboard";
        }
        if (owed) {
            // The performer cleared the box and switched output on: lines go out again.
            sender.setOutputOn(true);
            fake.clipboardRead = true;
            sender.enqueue(job("third", true));
            settle();
            EXPECT_EQ(log.back(), "sent third");
        }
        fake.clipboardRead = true;
        show.acknowledgeMissed();
    }
}

// Output switched off and the clock stopped are the performer's choices: clock lines that have
// not pressed a key are dropped, not counted; a line already pressing its keys is finished.
TEST_F(SenderTest, OutputOffDropsTheClockLinesThatHaveNotBegun) {
    sender.setTarget(kTarget);
    sender.enqueue(job("pasting", true));
    sender.enqueue(job("queued", true));
    sender.enqueue(job("one-touch"));
    // The first line has pressed Ctrl.
    while (fake.callsOfKind("key").empty())
        sender.runNextStep(), fake.advance(*sender.nextStepAt() - fake.monotonicMs());
    sender.setOutputOn(false);
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"start pasting", "dropped queued", "sent pasting",
                                             "start one-touch", "sent one-touch"}));
    EXPECT_EQ(show.missedLines(), 0);

    // A clock line that has set its text and raised the target but pressed no key yet.
    log.clear();
    sender.setOutputOn(true);
    sender.enqueue(job("raised", true));
    sender.runNextStep();
    EXPECT_FALSE(fake.callsOfKind("raise").empty());
    const auto keysBefore = fake.callsOfKind("key").size();
    sender.dropClockLines();
    settle();
    EXPECT_EQ(fake.callsOfKind("key").size(), keysBefore);
    EXPECT_EQ(log, (std::vector<std::string>{"start raised", "dropped raised"}));
    EXPECT_FALSE(sender.busy());
}

// The performer may be typing a reply in Lumicue while a clock line goes out: the front goes
// back to where they were once the line is out.
TEST_F(SenderTest, TheFrontGoesBackWhereThePerformerWas) {
    sender.setTarget(kTarget);
    fake.foreground = kOther;
    sender.enqueue(job("line", true));
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"start line", "sent line"}));
    EXPECT_EQ(fake.foreground, kOther);
}

TEST_F(SenderTest, DeliveryStateBelongsToTheSender) {
    EXPECT_EQ(sender.target(), 0u);
    EXPECT_FALSE(sender.outputOn());
    sender.setOutputOn(true);
    EXPECT_FALSE(sender.outputOn()) << "no output without a target";
    sender.setTarget(kTarget, {4100, u"Chromium"});
    EXPECT_TRUE(sender.outputOn());
    EXPECT_EQ(sender.targetIdentity(), (platform::WindowIdentity{4100, u"Chromium"}));
    sender.noteMissedLine();
    sender.noteMissedLine();
    sender.dropTarget();
    EXPECT_FALSE(sender.outputOn());
    EXPECT_EQ(sender.targetIdentity(), platform::WindowIdentity{});
    EXPECT_EQ(sender.missedLines(), 2) << "a miss stays until acknowledged";
    sender.acknowledgeMissedLines();
    EXPECT_EQ(sender.missedLines(), 0);
}

} // namespace

namespace {

// The program ends in the middle of a send: whatever key it holds comes up with it, at every
// step a key is down (a key left down would repeat into whatever window has the front).
TEST(SenderEndTest, KeysHeldByASendCutShortComeUp) {
    for (int steps = 1; steps <= 8; ++steps) {
        SCOPED_TRACE(steps);
        FakePlatform fake;
        fake.addWindow(kTarget, u"SHOWROOM");
        {
            ShowState show;
            Sender sender(fake, show);
            sender.setManualStepping(true);
            InjectionHooks hooks;
            hooks.tabChecked = [] { return true; };
            hooks.enterChecked = [] { return true; };
            sender.setHooks(hooks);
            sender.setTarget(kTarget);
            SendJob j;
            j.text = QStringLiteral("line");
            j.target = kTarget;
            j.waits = kSendTextTimeWaits;
            j.fromClock = true;
            sender.enqueue(std::move(j));
            for (int i = 0; i < steps; ++i) {
                const auto at = sender.nextStepAt();
                ASSERT_TRUE(at);
                fake.advance(*at - fake.monotonicMs());
                sender.runNextStep();
            }
        }
        std::map<int, int> down;
        for (const auto& call : fake.callsOfKind("key"))
            down[call.virtualKey] += call.release ? -1 : 1;
        for (const auto& [key, count] : down)
            EXPECT_EQ(count, 0) << "key " << key;
    }
}

} // namespace
