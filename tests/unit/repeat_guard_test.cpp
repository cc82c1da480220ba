// A double press is one press; other commands and later presses pass.
#include "control/repeat_guard.h"

#include <gtest/gtest.h>

using lumicue::RepeatGuard;

namespace {

struct Press {
    int command;
    std::int64_t atMs;
    bool counts;
};

TEST(RepeatGuard, PressSequences) {
    struct Case {
        const char* what;
        int windowMs;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"bounce 30 ms apart", 150, {{0, 1000, true}, {0, 1030, false}}},
        {"chatter: measured from the press that counted",
         150,
         {{0, 0, true}, {0, 60, false}, {0, 120, false}, {0, 149, false}, {0, 150, true}}},
        {"a deliberate second press", 150, {{0, 0, true}, {0, 400, true}}},
        {"another command is no repeat", 150, {{0, 0, true}, {1, 10, true}, {0, 20, false}}},
        {"switched off", 0, {{0, 0, true}, {0, 0, true}, {0, 1, true}}},
        {"a clock that went back never locks the command out",
         150,
         {{0, 1000, true}, {0, 500, true}, {0, 520, false}}},
    };
    for (const Case& c : cases) {
        RepeatGuard guard(c.windowMs);
        int ignored = 0;
        for (const Press& p : c.presses) {
            EXPECT_EQ(guard.admit(p.command, p.atMs), p.counts) << c.what << " at " << p.atMs;
            ignored += p.counts ? 0 : 1;
        }
        EXPECT_EQ(guard.ignored(), ignored) << c.what;
    }
}

TEST(RepeatGuard, WindowChangesTakeEffect) {
    RepeatGuard guard(150);
    EXPECT_TRUE(guard.admit(0, 0));
    guard.setWindowMs(20);
    EXPECT_TRUE(guard.admit(0, 30));
    EXPECT_FALSE(guard.admit(0, 45));
}

} // namespace
