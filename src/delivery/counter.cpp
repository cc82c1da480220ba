/*
 * Parses the counter text into a 32-bit integer, falling back to 1 on any malformed or
 * out-of-range input. It skips spaces, reads one sign and a hex prefix, then accumulates digits in
 * 64 bits against a limit chosen by base and sign. Finally it applies the sign as two's complement
 * and keeps the low 32 bits.
 */
#include "delivery/counter.h"

namespace lumicue {

namespace {

// Returns -1 for a character that is not a hex digit, or whose value is not below base: 'a' in
// base 10 gives 10, which is rejected.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

} // namespace

std::int32_t parseCounterValue(const QString& text) {
    constexpr std::int32_t fallback = 1;
    qsizetype i = 0;
    // Only the space character is skipped, not tabs.
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    const QStringView rest = QStringView(text).mid(i);
    if (rest.startsWith(QLatin1Char('$')) ||
        rest.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        base = 16;
        i += 1;
    } else if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, gives the fallback.
    if (i >= text.size())
        return fallback;

    // Accumulate in 64 bits and stop as soon as the value can no longer fit.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text.at(i), base);
        if (digit < 0)
            return fallback;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked every step, so the value stays below 2^32 before the next multiply, and 64 bits
        // never overflow; leading zeros are still accepted.
        if (value > limit)
            return fallback;
    }
    // Two's complement in 64 bits, then the low 32 bits: hexadecimal patterns wrap as intended.
    const std::uint64_t bits = negative ? ~value + 1 : value;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFull));
}

} // namespace lumicue
