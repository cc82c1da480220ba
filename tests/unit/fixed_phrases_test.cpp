/*
 * Checks nextPhraseIndex: it steps one past the selection, wraps to 0 after the last, starts at 0
 * from -1, and gives -1 with no phrases.
 */
#include "delivery/fixed_phrases.h"

#include <gtest/gtest.h>

using namespace lumicue;

TEST(FixedPhrasesTest, NextPhraseWalksAndWraps) {
    struct Case {
        int selected;
        int count;
        int next;
    };
    const Case cases[] = {
        {0, 2, 1}, {1, 2, 0}, {0, 1, 0}, {2, 5, 3}, {4, 5, 0}, {-1, 3, 0}, {-1, 0, -1}, {0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextPhraseIndex(c.selected, c.count), c.next) << c.selected << "/" << c.count;
}
