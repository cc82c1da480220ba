// Which of the user's keys a hook keeps from every window while a send has the target in front.

#include "platform/kept_keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using lumicue::platform::KeptKey;
using lumicue::platform::KeptKeys;

namespace {

// The expected strings print these codes in decimal: 0x41 as 65, 0x42 as 66 and 0x10 as 16.
constexpr unsigned kA = 0x41, kB = 0x42, kShift = 0x10;

// One scripted event. Kind picks which KeptKeys call run makes, code and release matter only for
// Key, and at is the time passed to begin or take, which most cases leave at 0.
struct Step {
    enum { Begin, Key, Take, End } kind;
    unsigned code = 0;
    bool release = false;
    std::int64_t at = 0;
};

// Each key as "65v"/"65^", kept ones in [], what a take or the end handed over as "=> ...".
std::string run(const std::vector<Step>& steps) {
    KeptKeys keys;
    std::string out;
    auto item = [](unsigned code, bool release) {
        return std::to_string(code) + (release ? "^" : "v");
    };
    // Both takeKept and end return what was kept. Each hand-over is written as " =>", the keys,
    // then ";", so an empty one shows as " =>;".
    auto handed = [&](const std::vector<KeptKey>& got) {
        out += " =>";
        for (const KeptKey& k : got)
            out += " " + item(k.code, k.release);
        out += ";";
    };
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Begin:
            keys.begin(s.at);
            break;
        case Step::Key: {
            // Only code and release change from step to step. take returns true when it keeps the
            // key, and run prints such a key in brackets.
            const bool kept = keys.take({s.code, 30, false, s.release}, s.at);
            out += kept ? " [" + item(s.code, s.release) + "]" : " " + item(s.code, s.release);
            break;
        }
        case Step::Take:
            handed(keys.takeKept());
            break;
        case Step::End:
            handed(keys.end());
            break;
        }
    }
    return out;
}

TEST(KeptKeysTest, KeepsWhatWasTypedWhileKeepingAndNothingElse) {
    using S = Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string want;
    };
    // In the limit case, keeping begins at 0 and A's press at 100 is kept. B's press at one past
    // kLimitMs passes, yet A's release is still kept, so the press and its release are handed over
    // together.
    const Case cases[] = {
        {"nothing before the keeping begins",
         {{S::Key, kA, false}, {S::Key, kA, true}},
         " 65v 65^"},
        {"a shifted letter, in order",
         {{S::Begin},
          {S::Key, kShift, false},
          {S::Key, kA, false},
          {S::Key, kA, true},
          {S::Key, kShift, true},
          {S::End}},
         " [16v] [65v] [65^] [16^] => 16v 65v 65^ 16^;"},
        // Its press reached the window, so must its release.
        {"a key down since before the keeping",
         {{S::Key, kA, false}, {S::Begin}, {S::Key, kA, true}, {S::Key, kB, false}, {S::End}},
         " 65v 65^ [66v] => 66v;"},
        {"repeats of a held key are left out",
         {{S::Begin}, {S::Key, kA, false}, {S::Key, kA, false}, {S::Key, kA, true}, {S::End}},
         " [65v] [65v] [65^] => 65v 65^;"},
        // Handed over in two parts: what came before a take, then the rest at the end.
        {"a take keeps on keeping",
         {{S::Begin}, {S::Key, kA, false}, {S::Take}, {S::Key, kA, true}, {S::End}},
         " [65v] => 65v; [65^] => 65^;"},
        {"after the end keys pass again",
         {{S::Begin}, {S::Key, kA, false}, {S::End}, {S::Key, kA, true}, {S::Key, kB, false}},
         " [65v] => 65v; 65^ 66v"},
        {"presses pass once the limit is over, a kept press's release is still kept",
         {{S::Begin, 0, false, 0},
          {S::Key, kA, false, 100},
          {S::Key, kB, false, KeptKeys::kLimitMs + 1},
          {S::Key, kA, true, KeptKeys::kLimitMs + 2},
          {S::End}},
         " [65v] 66v [65^] => 65v 65^;"},
    };
    // SCOPED_TRACE puts the case name on any failure, so a broken row of the table can be told
    // apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.steps), c.want);
    }
}

// lastKept gives the time of the latest kept key: 180 from the release, not 120 from the press. It
// survives end and is cleared only by the next begin.
TEST(KeptKeysTest, TellsWhenTheLastKeptKeyWasTyped) {
    KeptKeys keys;
    keys.begin(0);
    EXPECT_TRUE(keys.keeping());
    EXPECT_FALSE(keys.lastKept());
    keys.take({kA, 30, false, false}, 120);
    keys.take({kA, 30, false, true}, 180);
    keys.end();
    EXPECT_FALSE(keys.keeping());
    EXPECT_EQ(keys.lastKept(), 180);
    keys.begin(500);
    EXPECT_FALSE(keys.lastKept()) << "a new keeping starts empty";
}

} // namespace
