// The sender under a performer's hands, over thousands of random shows on virtual time: keys
// held and typed, another program's menu open, the front taken by a bystander, a page that reads
// its paste late or never, output switched off and on, the clock stopped, the target closed, the
// focus clicked out of the comment box (where the target tells where its focus is; a page's own
// paste listener then reads the clipboard without pasting), and, where the system lets them be
// held, the performer's keys kept from every window while a clock line has the target in front.
// One invariant: every line is delivered whole, once and in order into the target, or reported
// not delivered (a clock line dropped only by the performer's own switch or stop); nothing
// reaches any other window; no comment holds two lines or a line and a half.

#include "delivery/sender.h"
#include "platform/fake/fake_platform.h"
#include "support/target_box.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace lumicue;
using platform::FakePlatform;

namespace {

constexpr platform::WindowHandle kTarget = 7;
constexpr platform::WindowHandle kBystander = 3;
constexpr platform::WindowHandle kTwin = 9; // same title as the target

struct Outcome {
    QString text;
    bool fromClock = false;
    std::optional<InjectionResult> result;
};

constexpr int kSwitchOn = -2; // an OutputOff event's length that switches output on again

struct Event {
    std::int64_t at = 0;
    enum Kind {
        ClockLine,
        ManualLine,
        KeyHeld,
        MenuOpen,
        FrontTaken,
        PageFrozen,
        OutputOff,
        ClockStopped,
        TargetClosed,
        Typing, // a reply typed into the window in front, as letters and words
        Tap,    // one letter of it
        FocusAway,
    } kind;
    int lengthMs = 0; // held, open or frozen this long; -1: for good
};

// Runs one show and returns what the invariant found wrong, empty when nothing.
std::string runShow(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    FakePlatform fake;
    fake.addWindow(kBystander, u"Lumicue");
    fake.addWindow(kTarget, u"SHOWROOM");
    fake.addWindow(kTwin, u"SHOWROOM");
    fake.foreground = kBystander;
    ShowState show;
    Sender sender(fake, show);
    sender.setManualStepping(true);
    InjectionHooks hooks;
    hooks.tabChecked = [tab = pick(0, 1) == 1] { return tab; };
    hooks.enterChecked = [] { return true; };
    sender.setHooks(hooks);
    sender.setTarget(kTarget);
    // Its own generator, so the shows of the other troubles stay as they were.
    std::mt19937 focusRng(seed * 7919u + 1);
    auto pickFocus = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(focusRng);
    };
    // 0: the target tells nothing of its focus; 1: where it is; 2: and the field's text.
    const int exposure = pickFocus(0, 2);
    if (exposure > 0)
        fake.focus[kTarget] = platform::FocusKind::TextField;
    fake.fieldReadable[kTarget] = exposure == 2;
    std::mt19937 holdRng(seed * 104729u + 3);
    fake.keysCanBeHeld = holdRng() % 2 == 0;

    const std::int64_t t0 = fake.monotonicMs();
    std::vector<Event> events;
    std::int64_t at = 0;
    for (int i = 0; i < 14; ++i) {
        at += pick(50, 1200);
        events.push_back({at, Event::ClockLine, 0});
    }
    const int trouble = pick(1, 6);
    for (int i = 0; i < trouble; ++i) {
        const auto kind = static_cast<Event::Kind>(pick(Event::ManualLine, Event::TargetClosed));
        int length = pick(20, 4000);
        if ((kind == Event::PageFrozen || kind == Event::MenuOpen) && pick(0, 5) == 0)
            length = -1;
        if (kind == Event::TargetClosed && pick(0, 2) != 0)
            continue; // rarer than the rest
        events.push_back({pick(0, static_cast<int>(at)), kind, length});
    }
    // Replies typed while rows fire: letters 80-200 ms apart, words 0.2-0.6 s apart.
    const int replies = pick(0, 3);
    for (int i = 0; i < replies; ++i) {
        std::int64_t t = pick(0, static_cast<int>(at));
        const std::int64_t end = t + pick(300, 3000);
        while (t < end) {
            for (int letter = pick(2, 6); letter > 0; --letter) {
                events.push_back({t, Event::Tap, 0});
                t += pick(80, 200);
            }
            t += pick(200, 600);
        }
    }
    // Without the target's word on its focus a click into the page is not seen (the page reads
    // the clipboard and the line is reported sent): shown only where the target tells.
    if (exposure > 0)
        for (int i = pickFocus(0, 3); i > 0; --i)
            events.push_back(
                {pickFocus(0, static_cast<int>(at)), Event::FocusAway, pickFocus(50, 6000)});
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });

    std::vector<Outcome> outcomes;
    std::map<std::string, std::int64_t> ends; // state -> when it ends (-1: never)
    auto ended = [&](const char* what, std::int64_t now) {
        auto it = ends.find(what);
        return it == ends.end() || (it->second >= 0 && now >= it->second);
    };
    bool away = false;
    auto applyStates = [&](std::int64_t now) {
        // The focus changes at the click's edges only; in between the sender may give it back.
        if (away != !ended("away", now)) {
            away = !away;
            fake.focus[kTarget] =
                away ? platform::FocusKind::NotText : platform::FocusKind::TextField;
        }
        fake.userKeyDown = !ended("key", now);
        fake.keyboardHeldElsewhere = !ended("menu", now);
        fake.clipboardRead = ended("frozen", now);
    };
    fake.onSleep = [&](std::int64_t now) { applyStates(now); };

    int lineNo = 0;
    std::size_t next = 0;
    bool switchOnPending = false;
    auto schedule = [&](std::int64_t when) {
        switchOnPending = true;
        events.push_back({when, Event::OutputOff, kSwitchOn});
        std::stable_sort(events.begin() + static_cast<std::ptrdiff_t>(next), events.end(),
                         [](const Event& a, const Event& b) { return a.at < b.at; });
    };
    for (int guard = 0; guard < 200'000; ++guard) {
        const std::int64_t now = fake.monotonicMs() - t0;
        const auto step = sender.nextStepAt();
        const bool eventDue = next < events.size();
        if (!step && !eventDue) {
            // Let a frozen page or an open menu end, so that an owed paste shows where it lands.
            break;
        }
        if (eventDue && (!step || events[next].at + t0 <= *step)) {
            const Event e = events[next++];
            if (e.at > now)
                fake.advance(e.at - now);
            const std::int64_t t = fake.monotonicMs() - t0;
            applyStates(t);
            const auto until = [&](int len) { return len < 0 ? -1 : t + len; };
            switch (e.kind) {
            case Event::ClockLine:
            case Event::ManualLine: {
                const bool clock = e.kind == Event::ClockLine;
                const QString text = QStringLiteral("%1%2").arg(clock ? "L" : "M").arg(++lineNo);
                outcomes.push_back({text, clock, std::nullopt});
                // Only lines the clock would queue: with output on (or stopped for an owed paste,
                // when the line is missed at the tick, not queued).
                if (clock && !sender.outputOn()) {
                    // Switched off: dropped; stopped for an owed paste: missed at the tick.
                    outcomes.back().result =
                        InjectionResult{sender.stopped() ? InjectionOutcome::TargetNotInFront
                                                         : InjectionOutcome::Dropped,
                                        {}};
                    break;
                }
                SendJob job;
                job.text = text;
                job.target = sender.target();
                job.fromClock = clock;
                job.waits = clock ? kSendTextTimeWaits : kSendTextWaits;
                const std::size_t index = outcomes.size() - 1;
                job.finished = [&outcomes, index](const InjectionResult& r) {
                    outcomes[index].result = r;
                };
                sender.enqueue(std::move(job));
                break;
            }
            case Event::KeyHeld:
                ends["key"] = until(std::min(e.lengthMs, 1500));
                break;
            case Event::MenuOpen:
                ends["menu"] = until(e.lengthMs);
                break;
            case Event::FrontTaken:
                fake.foreground = pick(0, 1) ? kBystander : kTwin;
                break;
            case Event::PageFrozen:
                ends["frozen"] = until(e.lengthMs);
                break;
            case Event::OutputOff:
                if (e.lengthMs != kSwitchOn) {
                    sender.setOutputOn(false);
                    schedule(t + pick(100, 2000));
                } else if (ended("frozen", t)) {
                    // The performer looks at the box (a late paste has landed), clears it and
                    // switches output on again.
                    if (sender.stopped()) {
                        fake.clipboardReadCount();
                        fake.mark("clearbox");
                        fake.field[kTarget].clear();
                    }
                    sender.setOutputOn(true);
                    switchOnPending = false;
                } else if (ends["frozen"] >= 0) {
                    schedule(ends["frozen"]);
                } else {
                    switchOnPending = false; // frozen for good: the performer gives up on it
                }
                break;
            case Event::ClockStopped:
                sender.dropClockLines();
                break;
            case Event::TargetClosed:
                fake.closeWindow(kTarget);
                break;
            case Event::Typing:
                break;
            case Event::Tap:
                fake.userTap();
                break;
            case Event::FocusAway:
                ends["away"] = until(e.lengthMs);
                break;
            }
            applyStates(fake.monotonicMs() - t0);
            continue;
        }
        if (*step > fake.monotonicMs())
            fake.advance(*step - fake.monotonicMs());
        applyStates(fake.monotonicMs() - t0);
        sender.runNextStep();
        if (sender.stopped() && !switchOnPending)
            schedule(fake.monotonicMs() - t0 + 1000);
    }
    // The page thaws and the menu closes at the end: whatever was owed lands now.
    ends.clear();
    applyStates(0);
    fake.clipboardReadCount();

    const auto box = lumicue::testing::replay(fake, kTarget);
    std::string wrong;
    auto fail = [&](const std::string& what) { wrong += what + "; "; };
    for (const auto& s : box.stray)
        fail("stray " + s);
    std::vector<QString> delivered;
    for (const Outcome& o : outcomes) {
        if (!o.result) {
            fail("no result for " + o.text.toStdString());
            continue;
        }
        if (o.result->delivered())
            delivered.push_back(o.text);
        if (o.result->outcome == InjectionOutcome::Dropped && !o.fromClock)
            fail("manual line dropped " + o.text.toStdString());
    }
    if (box.comments != delivered) {
        std::string got, want;
        for (const auto& c : box.comments)
            got += "[" + c.toStdString() + "]";
        for (const auto& c : delivered)
            want += "[" + c.toStdString() + "]";
        fail("comments " + got + " but delivered " + want);
    }
    // What is left in the box is at most one line, one the performer was told about.
    // (A closed window's box went with it.)
    if (!box.box.isEmpty() && fake.windowExists(kTarget)) {
        bool told = false;
        for (const Outcome& o : outcomes)
            told = told || (o.text == box.box && o.result && o.result->leftTextBehind());
        if (!told)
            fail("left in the box unannounced: " + box.box.toStdString());
    }
    if (sender.busy())
        fail("sender still busy");
    if (fake.holdingKeys())
        fail("the performer's keys are still held");
    // Kept keys go back only to the window they were typed into, never into the target.
    for (const auto& c : fake.callsOfKind("replayed"))
        if (c.window == kTarget)
            fail("a held key replayed into the target at " + std::to_string(c.atMs - t0));
    // The front is never taken while the performer types, and no second letter of theirs meets
    // our Ctrl (the first one lets go of it).
    {
        std::optional<std::int64_t> lastTap;
        bool ctrlDown = false;
        int lettersUnderCtrl = 0;
        // While the keys are held the send may take the front back from a bystander.
        bool holding = false, holdBegun = false;
        for (const auto& c : fake.calls()) {
            if (c.kind == "hold" && !c.release)
                holding = holdBegun = true;
            if (c.kind == "handBack")
                holding = false;
            // A held letter was typed all the same: the next line waits for the hands too.
            if (c.kind == "heldkey" && !c.release)
                lastTap = c.atMs;
            if (c.kind == "userkey" && !c.release) {
                lastTap = c.atMs;
                if (ctrlDown && ++lettersUnderCtrl > 1)
                    fail("second letter under our Ctrl at " + std::to_string(c.atMs - t0));
            }
            if (c.kind == "key" && c.virtualKey == platform::vk::Control) {
                ctrlDown = !c.release;
                lettersUnderCtrl = 0;
            }
            const bool heldFront = holding && !holdBegun;
            if (c.kind == "foreground" && c.window == kTarget)
                holdBegun = false;
            if (c.kind == "foreground" && c.window == kTarget && !heldFront && lastTap &&
                c.atMs - *lastTap < kKeyboardStillMs)
                fail("front taken " + std::to_string(c.atMs - *lastTap) +
                     " ms after a letter, at " + std::to_string(c.atMs - t0));
        }
    }
    if (!wrong.empty() && std::getenv("LUMICUE_MODEL_TRACE")) {
        for (const Event& e : events)
            std::fprintf(stderr, "event %lld kind %d len %d\n", static_cast<long long>(e.at),
                         int(e.kind), e.lengthMs);
        for (const auto& c : fake.calls())
            std::fprintf(stderr, "%lld %s w%llu %s k%d%s\n", static_cast<long long>(c.atMs - t0),
                         c.kind.c_str(), static_cast<unsigned long long>(c.window),
                         QString::fromStdU16String(c.text).toUtf8().constData(), c.virtualKey,
                         c.release ? "^" : "");
    }
    return wrong;
}

TEST(PerformerHandsModelTest, EveryLineWholeOnceInOrderOrReported) {
    int failures = 0;
    const char* only = std::getenv("LUMICUE_MODEL_SEED");
    const unsigned first = only ? unsigned(std::atoi(only)) : 1;
    const unsigned last = only ? first : 3000;
    for (unsigned seed = first; seed <= last; ++seed) {
        const std::string wrong = runShow(seed);
        if (!wrong.empty() && ++failures <= 5)
            ADD_FAILURE() << "seed " << seed << ": " << wrong;
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
