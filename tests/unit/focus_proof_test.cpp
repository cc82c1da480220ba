// The send asks where the target's keyboard focus is: in a text field, elsewhere, or the target
// does not say. The chord goes down only while the focus is not known to be elsewhere; where the
// field's text can be read, the line must show in it after the paste and leave it after Enter.

#include "delivery/injection.h"
#include "delivery/sender.h"
#include "platform/fake/fake_platform.h"
#include "support/key_timeline.h"
#include "support/target_box.h"

#include <gtest/gtest.h>

using namespace lumicue;
using platform::FakePlatform;
using platform::FocusKind;

namespace {

constexpr platform::WindowHandle kTarget = 7;
constexpr platform::WindowHandle kOther = 3;

using lumicue::testing::keyTimeline;

std::optional<FocusKind> none() {
    return std::nullopt;
}

TEST(FocusProofTest, TheChordFollowsWhatTheTargetSaysOfItsFocus) {
    struct Case {
        const char* name;
        std::optional<FocusKind> focus; // nothing: the target exposes nothing
        bool readable;
        bool fieldKnownBefore; // a line went into the field before: it can be refocused
        std::int64_t changeAt; // ms after the start the focus changes to `then`; -1 never
        std::optional<FocusKind> then;
        // What the page does: 0 nothing odd; 1 its own paste listener reads the clipboard and
        // keeps the text out of the field; 2 the field keeps the line after Enter.
        int page;
        const char* keys;
        InjectionOutcome outcome;
        const char* reason;
        const char* comment; // what the page posted; nullptr: nothing
    };
    const char* plain = "17v@500 86v@600 86^@700 17^@800 13v@1000 13^@1100";
    const Case cases[] = {
        {"target exposes nothing", none(), false, false, -1, none(), 0, plain,
         InjectionOutcome::Delivered, "", "line"},
        {"in the field, text unreadable", FocusKind::TextField, false, false, -1, none(), 0, plain,
         InjectionOutcome::Delivered, "", "line"},
        {"in the field, text read", FocusKind::TextField, true, false, -1, none(), 0, plain,
         InjectionOutcome::Delivered, "", "line"},
        {"elsewhere for good", FocusKind::NotText, false, false, -1, none(), 0, "",
         InjectionOutcome::NoTextField, "コメント欄にフォーカスがないため送れませんでした",
         nullptr},
        {"elsewhere, back in the field at 1.5 s", FocusKind::NotText, false, false, 1500,
         FocusKind::TextField, 0, "17v@1500 86v@1600 86^@1700 17^@1800 13v@2000 13^@2100",
         InjectionOutcome::Delivered, "", "line"},
        {"elsewhere, the field is given the focus back", FocusKind::NotText, true, true, -1, none(),
         0, "17v@600 86v@700 86^@800 17^@900 13v@1100 13^@1200", InjectionOutcome::Delivered, "",
         "line"},
        // Ctrl goes up, the field found at Ctrl is given the focus back, the chord starts again.
        {"leaves the field while Ctrl is down", FocusKind::TextField, false, false, 550,
         FocusKind::NotText, 0,
         "17v@500 17^@600 17v@700 86v@800 86^@900 17^@1000 13v@1200 13^@1300",
         InjectionOutcome::Delivered, "", "line"},
        {"unknown, then elsewhere after the paste", none(), false, false, 850, FocusKind::NotText,
         0, "17v@500 86v@600 86^@700 17^@800", InjectionOutcome::Unfinished,
         "貼り付けた行を送り終えられませんでした（コメント欄にフォーカスがありません）", nullptr},
        {"read by the page's listener, not pasted", FocusKind::TextField, true, false, -1, none(),
         1, "17v@500 86v@600 86^@700 17^@800", InjectionOutcome::PasteNotRead,
         "貼り付けた行がコメント欄に見当たりません", nullptr},
        {"Enter does not post", FocusKind::TextField, true, false, -1, none(), 2, plain,
         InjectionOutcome::Unfinished, "Enter の後も行がコメント欄に残っています", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        fake.addWindow(kOther, u"terminal");
        fake.addWindow(kTarget, u"SHOWROOM");
        fake.foreground = kOther;
        if (c.focus)
            fake.focus[kTarget] = *c.focus;
        fake.fieldReadable[kTarget] = c.readable;
        fake.pasteSwallowed[kTarget] = c.page == 1;
        if (c.fieldKnownBefore) {
            fake.focus[kTarget] = FocusKind::TextField;
            fake.focusedElement(kTarget);
            fake.focus[kTarget] = *c.focus;
        }
        const std::int64_t t0 = fake.monotonicMs();
        bool changed = false;
        fake.onSleep = [&](std::int64_t now) {
            if (!changed && c.changeAt >= 0 && now - t0 >= c.changeAt) {
                changed = true;
                fake.focus[kTarget] = *c.then;
            }
            if (c.page == 2 && !fake.callsOfKind("key").empty() &&
                fake.callsOfKind("key").back().virtualKey == platform::vk::Return)
                fake.field[kTarget] = u"line";
        };
        InjectionHooks hooks;
        hooks.enterChecked = [] { return true; };
        const auto result =
            injectText(fake, kTarget, QStringLiteral("line"), kSendTextWaits, hooks);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(keyTimeline(fake, t0), c.keys);
        // Nothing pasted: nothing can be glued to the next line, so nothing needs to stop.
        EXPECT_EQ(result.leftTextBehind(), c.outcome == InjectionOutcome::PasteNotRead ||
                                               c.outcome == InjectionOutcome::Unfinished);
        const auto box = lumicue::testing::replay(fake, kTarget);
        if (c.page == 0) {
            EXPECT_EQ(box.comments,
                      c.comment ? std::vector<QString>{c.comment} : std::vector<QString>{});
        }
        if (c.outcome == InjectionOutcome::NoTextField) {
            EXPECT_GE(fake.monotonicMs() - t0, 500 + kNoFieldWaitMs) << "gave up too soon";
            EXPECT_LE(fake.monotonicMs() - t0, 500 + kNoFieldWaitMs + kFocusRetryMs);
        }
    }
}

TEST(FocusProofTest, AfterTabEnterGoesToTheSendButtonUnlessTheFocusWentAstray) {
    struct Case {
        const char* name;
        std::int64_t clickAt; // the performer clicks into the page (no field, no button); -1
        const char* keys;
        InjectionOutcome outcome;
        std::vector<QString> comments;
    };
    const Case cases[] = {
        {"on the button",
         -1,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100 13v@1300 13^@1400",
         InjectionOutcome::Delivered,
         {"line"}},
        {"clicked away after TAB",
         1150,
         "17v@500 86v@600 86^@700 17^@800 9v@1000 9^@1100",
         InjectionOutcome::Unfinished,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        fake.addWindow(kTarget, u"SHOWROOM");
        fake.foreground = kTarget;
        fake.focus[kTarget] = FocusKind::TextField;
        const std::int64_t t0 = fake.monotonicMs();
        bool clicked = false;
        fake.onSleep = [&](std::int64_t now) {
            if (!clicked && c.clickAt >= 0 && now - t0 >= c.clickAt) {
                clicked = true;
                fake.focus[kTarget] = FocusKind::NotText;
            }
        };
        InjectionHooks hooks;
        hooks.tabChecked = [] { return true; };
        hooks.enterChecked = [] { return true; };
        const auto result =
            injectText(fake, kTarget, QStringLiteral("line"), kSendTextWaits, hooks);
        EXPECT_EQ(result.outcome, c.outcome) << result.reason.toStdString();
        EXPECT_EQ(keyTimeline(fake, t0), c.keys);
        EXPECT_EQ(lumicue::testing::replay(fake, kTarget).comments, c.comments);
        // Enter belongs to the button: the focus is not pulled back into the field for it.
        EXPECT_TRUE(fake.callsOfKind("focusField").empty());
    }
}

class FocusSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.addWindow(kOther, u"Lumicue");
        fake.addWindow(kTarget, u"SHOWROOM");
        fake.foreground = kOther;
        sender.setManualStepping(true);
        InjectionHooks hooks;
        hooks.enterChecked = [] { return true; };
        sender.setHooks(hooks);
        sender.setTarget(kTarget);
    }

    void clockLine(const QString& text) {
        SendJob job;
        job.text = text;
        job.target = kTarget;
        job.fromClock = true;
        job.waits = kSendTextTimeWaits;
        job.finished = [this, text](const InjectionResult& r) { results.emplace_back(text, r); };
        sender.enqueue(std::move(job));
    }

    // Runs the sender's steps until it is idle, watching what the show state says.
    void runAll() {
        for (int guard = 0; guard < 10'000 && sender.nextStepAt(); ++guard) {
            if (*sender.nextStepAt() > fake.monotonicMs())
                fake.advance(*sender.nextStepAt() - fake.monotonicMs());
            if (onStep)
                onStep();
            sender.runNextStep();
            if (!show.held().isEmpty())
                heldSeen = show.held();
        }
    }

    FakePlatform fake;
    ShowState show;
    Sender sender{fake, show};
    std::vector<std::pair<QString, InjectionResult>> results;
    std::function<void()> onStep;
    QString heldSeen;
};

TEST_F(FocusSenderTest, LinesWhileTheFocusIsAwayAreHeldOnceThenMissedWithoutStoppingOutput) {
    fake.focus[kTarget] = FocusKind::NotText;
    const std::int64_t t0 = fake.monotonicMs();
    clockLine(QStringLiteral("L1"));
    clockLine(QStringLiteral("L2"));
    clockLine(QStringLiteral("L3"));
    runAll();
    ASSERT_EQ(results.size(), 3u);
    for (const auto& [text, r] : results) {
        EXPECT_EQ(r.outcome, InjectionOutcome::NoTextField) << text.toStdString();
        EXPECT_FALSE(r.leftTextBehind());
    }
    // One wait for the run, not one per line.
    EXPECT_LT(fake.monotonicMs() - t0, 2 * kNoFieldWaitMs);
    EXPECT_TRUE(fake.callsOfKind("key").empty());
    EXPECT_TRUE(sender.outputOn());
    EXPECT_FALSE(sender.stopped());
    EXPECT_TRUE(heldSeen.startsWith(QStringLiteral("コメント欄にフォーカスがありません")));
    EXPECT_TRUE(show.held().isEmpty()) << "the hold ends with the send";

    // The performer clicks the box again: the next line goes out.
    fake.focus[kTarget] = FocusKind::TextField;
    clockLine(QStringLiteral("L4"));
    runAll();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results.back().second.delivered());
    EXPECT_EQ(lumicue::testing::replay(fake, kTarget).comments, std::vector<QString>{"L4"});
}

TEST_F(FocusSenderTest, ALineWaitsAgainOnceTheRunIsOver) {
    fake.focus[kTarget] = FocusKind::NotText;
    clockLine(QStringLiteral("L1"));
    runAll();
    // Long after the last line gave up, a new line gets its own wait; the focus comes back
    // during it.
    fake.advance(60'000);
    const std::int64_t t1 = fake.monotonicMs();
    onStep = [&] {
        if (fake.monotonicMs() - t1 >= 1000)
            fake.focus[kTarget] = FocusKind::TextField;
    };
    clockLine(QStringLiteral("L2"));
    runAll();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].second.outcome, InjectionOutcome::NoTextField);
    EXPECT_TRUE(results[1].second.delivered()) << results[1].second.reason.toStdString();
}

TEST_F(FocusSenderTest, TheStatusLineSaysWhetherTheBoxIsChecked) {
    struct Case {
        const char* name;
        std::optional<FocusKind> focus;
        const char* check;
    };
    const Case cases[] = {
        {"exposes nothing", none(), "この送信先はコメント欄を確かめられません（送信は未確認です）"},
        {"in the field", FocusKind::TextField, "コメント欄を確かめて送信しています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.focus.clear();
        if (c.focus)
            fake.focus[kTarget] = *c.focus;
        sender.setTarget(0);
        sender.setTarget(kTarget);
        EXPECT_TRUE(show.deliveryCheck().isEmpty()) << "a new target is not judged yet";
        clockLine(QStringLiteral("L"));
        runAll();
        EXPECT_EQ(show.deliveryCheck(), QString::fromUtf8(c.check));
    }
}

} // namespace
