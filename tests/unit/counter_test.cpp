#include "delivery/counter.h"

#include <gtest/gtest.h>

using namespace lumicue;

TEST(CounterTest, ParsesLikeTheSystemIntegerConversion) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"", 1},
        {"007", 7},
        {"42", 42},
        {"   42", 42},
        {"+5", 5},
        {"-5", -5},
        {"  -12", -12},
        {"0", 0},
        {"$1F", 31},
        {"$1f", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X1a", 26},
        {"-$10", -16},
        {"+0x10", 16},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", 2147483647},
        {"$100000000", 1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 1},
        {"-2147483649", 1},
        {"99999999999999999999", 1},
        {"abc", 1},
        {"12a", 1},
        {"12 ", 1},
        {"--5", 1},
        {"+-5", 1},
        {"- 5", 1},
        {"$", 1},
        {"0x", 1},
        {"-", 1},
        {"$G1", 1},
        {"\t5", 1},
        {"１２", 1}, // full-width digits are not digits here
        {"1.5", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCounterValue(QString::fromUtf8(c.text)), c.value) << "'" << c.text << "'";
}
