// Telling the user's key events from ours, as a backend that sees every event does.

#include "platform/own_keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using lumicue::platform::OwnKeyLedger;

namespace {

constexpr unsigned kCtrl = 37, kV = 55, kY = 29;

// One step: our key about to be made ("own"), a held key of the user's about to be made again
// ("replay"), or an event the system reports ("event").
struct Step {
    enum { Own, Replay, Event } kind;
    unsigned code;
    bool release;
    bool maybeOurs = true; // the event came through our device
    std::int64_t at = 0;
};

struct Seen {
    std::string made;  // our keys made: "37v 55v 55^"; left out ones as "(55v)"; replays "+29v"
    std::string user;  // events judged the user's
    std::string letGo; // our keys to release at once
};

Seen run(OwnKeyLedger& ledger, const std::vector<Step>& steps) {
    Seen seen;
    auto add = [](std::string& s, unsigned code, bool release, bool kept = true,
                  const char* mark = "") {
        const std::string item = mark + std::to_string(code) + (release ? "^" : "v");
        s += (s.empty() ? "" : " ") + (kept ? item : "(" + item + ")");
    };
    for (const Step& step : steps) {
        if (step.kind == Step::Replay) {
            ledger.announce(step.code, step.release, step.at);
            add(seen.made, step.code, step.release, true, "+");
            continue;
        }
        if (step.kind == Step::Own) {
            add(seen.made, step.code, step.release,
                ledger.beforeOwnKey(step.code, step.release, step.at));
            continue;
        }
        std::vector<unsigned> letGo;
        if (ledger.takeEvent(step.code, step.release, step.maybeOurs, step.at, letGo))
            add(seen.user, step.code, step.release);
        for (const unsigned code : letGo)
            add(seen.letGo, code, true);
    }
    return seen;
}

TEST(OwnKeyLedgerTest, AnnouncedEventsAreOursTheRestTheUsers) {
    using S = Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Seen want;
    };
    const Case cases[] = {
        {"our chord, echoed",
         {{S::Own, kCtrl, false},
          {S::Event, kCtrl, false},
          {S::Own, kV, false},
          {S::Event, kV, false},
          {S::Own, kV, true},
          {S::Event, kV, true},
          {S::Own, kCtrl, true},
          {S::Event, kCtrl, true}},
         {"37v 55v 55^ 37^", "", ""}},
        // A test driver or a remote desktop types through the same XTest device.
        {"another program's keys through our device",
         {{S::Own, kCtrl, false}, {S::Event, kCtrl, false}, {S::Event, kY, false}},
         {"37v", "29v", "37^"}},
        {"a physical keyboard's key with the same code as ours",
         {{S::Own, kV, false}, {S::Event, kV, false, false}, {S::Event, kV, false}},
         {"55v", "55v", "55^"}},
        // The user's letter lets go of Ctrl; V and the chord's own releases are not made, and
        // the next chord goes out whole.
        {"a chord broken by the user",
         {{S::Own, kCtrl, false},
          {S::Event, kCtrl, false},
          {S::Event, kY, false, false},
          {S::Event, kCtrl, true},
          {S::Own, kV, false},
          {S::Own, kV, true},
          {S::Own, kCtrl, true},
          {S::Event, kY, true, false},
          {S::Own, kCtrl, false},
          {S::Own, kV, false}},
         {"37v (55v) (55^) (37^) 37v 55v", "29v 29^", "37^"}},
        {"a user's release lets nothing go",
         {{S::Own, kCtrl, false}, {S::Event, kY, true, false}, {S::Own, kV, false}},
         {"37v 55v", "29^", ""}},
        // Held keys handed back are ours even while a chord the user broke is being undone,
        // and are not left out with it.
        {"held keys handed back",
         {{S::Own, kCtrl, false},
          {S::Event, kCtrl, false},
          {S::Event, kV, false, false},
          {S::Replay, kY, false},
          {S::Event, kY, false},
          {S::Replay, kY, true},
          {S::Event, kY, true}},
         {"37v +29v +29^", "55v", "37^"}},
        // An announced event never seen (the connection broke) does not hide a later key.
        {"announcements expire",
         {{S::Own, kY, false, true, 0},
          {S::Own, kY, true, true, 0},
          {S::Event, kY, false, true, 1500}},
         {"29v 29^", "29v", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnKeyLedger ledger(true);
        const Seen seen = run(ledger, c.steps);
        EXPECT_EQ(seen.made, c.want.made);
        EXPECT_EQ(seen.user, c.want.user);
        EXPECT_EQ(seen.letGo, c.want.letGo);
    }
}

TEST(OwnKeyLedgerTest, HeldKeysAndTheLastKeyComeFromTheUsersEventsOnly) {
    for (const bool byAnnouncement : {true, false}) {
        SCOPED_TRACE(byAnnouncement ? "by announcement" : "by mark");
        OwnKeyLedger ledger(byAnnouncement);
        std::vector<unsigned> letGo;
        EXPECT_FALSE(ledger.lastUserKey());
        ledger.beforeOwnKey(kCtrl, false, 100);
        ledger.takeEvent(kCtrl, false, true, 101, letGo);
        EXPECT_FALSE(ledger.userKeyHeld());
        EXPECT_FALSE(ledger.lastUserKey());
        EXPECT_TRUE(ledger.ownDown(kCtrl));
        // The user's tap: held between its press and release, remembered after.
        ledger.takeEvent(kY, false, false, 200, letGo);
        EXPECT_TRUE(ledger.userKeyHeld());
        EXPECT_FALSE(ledger.ownDown(kCtrl));
        ledger.takeEvent(kY, true, false, 230, letGo);
        EXPECT_FALSE(ledger.userKeyHeld());
        EXPECT_EQ(ledger.lastUserKey(), 230);
        // Auto-repeat: presses without releases, one key held.
        ledger.takeEvent(kV, false, false, 300, letGo);
        ledger.takeEvent(kV, false, false, 330, letGo);
        ledger.takeEvent(kV, true, false, 360, letGo);
        EXPECT_FALSE(ledger.userKeyHeld());
        EXPECT_EQ(ledger.lastUserKey(), 360);
        // Keys typed while held: no window saw them, but they were typed then.
        ledger.noteUserKey(500);
        ledger.noteUserKey(450);
        EXPECT_EQ(ledger.lastUserKey(), 500);
        EXPECT_FALSE(ledger.userKeyHeld());
    }
}

} // namespace
