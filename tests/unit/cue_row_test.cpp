#include "cues/cue_row.h"

#include <gtest/gtest.h>

using namespace lumicue;

TEST(CueRowTest, CountMarksWrapAfterTwenty) {
    int index = 1;
    QString last;
    for (int i = 0; i < 21; ++i)
        last = takeCountMark(index);
    EXPECT_EQ(last, QStringLiteral("①"));
    EXPECT_EQ(takeCountMark(index), QStringLiteral("②"));
}
