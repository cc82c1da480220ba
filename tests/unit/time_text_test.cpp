/*
 * Tests the two conversions between milliseconds and "mm:ss.cc" text. Writing takes the magnitude
 * of the value modulo one hour and keeps only hundredths. Reading takes an empty text as zero and
 * pads a short fraction to milliseconds. It rejects fields out of range, filling in the given
 * error string.
 */
#include "cues/time_text.h"

#include <gtest/gtest.h>
#include <limits>

using namespace lumicue;

// 3725990 ms is 1 h 2 min 5.99 s; the hour is dropped, giving "02:05.99". 83459 loses its last
// digit rather than being rounded up.
TEST(TimeTextTest, ValueToTimeText) {
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    const Case cases[] = {
        {83459, "01:23.45"},
        {3725990, "02:05.99"},
        {0, "00:00.00"},
        {3600000, "00:00.00"},
        {59999, "00:59.99"},
        {100, "00:00.10"},
        // Negative values are written by their magnitude, the extremes included.
        {-300, "00:00.30"},
        {std::numeric_limits<std::int64_t>::min(), "12:55.80"},
        {std::numeric_limits<std::int64_t>::max(), "12:55.80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueToTimeText(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

// Each case gives either a value with an empty error, or no value with the exact message.
// "01:02.3" reads its fraction as 300 ms.
TEST(TimeTextTest, TimeTextToValue) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> ms;
        const char* error;
    };
    const Case cases[] = {
        {"01:23.45", 83450, ""},
        {"", 0, ""},
        {"01:02.3", 62030, ""},
        {"00:10.00", 10000, ""},
        {"59:59.99", 3599990, ""},
        {"99:99.99", std::nullopt, "'00:99:99.990' は日付または時刻ではありません"},
        {"00:60.00", std::nullopt, "'00:00:60.000' は日付または時刻ではありません"},
        {"ab:cd.ef", std::nullopt, "'00:ab:cd.ef0' は日付または時刻ではありません"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto value = TimeTextToValue(QString::fromUtf8(c.text), &error);
        EXPECT_EQ(value, c.ms) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
    }
}
