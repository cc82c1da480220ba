// The counter's number: any text gives a 32-bit value, and plain decimal reads as itself.
#include "delivery/counter.h"
#include "fuzz_input.h"

#include <QString>

using namespace lumicue;
using lumicue::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::textFromBytes(data, size);
    const std::int32_t value = parseCounterValue(text);

    // What the counter writes back into its box must read as the same number.
    require(parseCounterValue(QString::number(value)) == value);

    // Blanks, one sign and decimal digits: the value itself when it fits, else 1.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const qsizetype digitsStart = i;
    long long decimal = 0;
    bool fits = true;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        decimal = decimal * 10 + (text[i].unicode() - u'0');
        if (decimal > 2147483648LL)
            fits = false, decimal = 2147483648LL;
    }
    const bool plainDecimal = i == text.size() && i > digitsStart;
    if (plainDecimal) {
        const long long expected = negative ? -decimal : decimal;
        if (fits && expected >= INT32_MIN && expected <= INT32_MAX)
            require(value == expected);
        else
            require(value == 1);
    }
    return 0;
}
