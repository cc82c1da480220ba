// A held key's auto-repeat from a desktop's shortcut service is one press.

#include "control/held_shortcuts.h"

#include <gtest/gtest.h>

using namespace lumicue;

TEST(HeldShortcuts, RepeatsUntilTheReleaseAreOnePress) {
    const std::int64_t lost = HeldShortcuts::kLostReleaseMs;
    // p: press at ms, r: release; expected: which presses count.
    const struct {
        const char* name;
        std::vector<std::pair<char, std::int64_t>> events; // ('p'|'r'|'o' other id, ms)
        std::vector<bool> counted;                         // one per press, in order
    } cases[] = {
        {"held 2 s, repeats every 40 ms after 600 ms",
         {{'p', 0}, {'p', 600}, {'p', 640}, {'p', 680}, {'p', 2000}, {'r', 2010}},
         {true, false, false, false, false}},
        {"two taps 100 ms apart with their releases",
         {{'p', 0}, {'r', 50}, {'p', 100}, {'r', 150}},
         {true, true}},
        {"another shortcut while one is held",
         {{'p', 0}, {'o', 10}, {'p', 20}},
         {true, true, false}},
        {"a release that never came",
         {{'p', 0}, {'p', lost - 1}, {'p', 2 * lost}},
         {true, false, true}},
        {"repeats keep a long hold held",
         {{'p', 0}, {'p', lost - 1}, {'p', 2 * lost - 2}},
         {true, false, false}},
    };
    for (const auto& c : cases) {
        HeldShortcuts held;
        std::vector<bool> counted;
        for (const auto& [kind, ms] : c.events) {
            if (kind == 'r')
                held.release("one-touch");
            else
                counted.push_back(held.press(kind == 'o' ? "copy" : "one-touch", ms));
        }
        EXPECT_EQ(counted, c.counted) << c.name;
    }
}
