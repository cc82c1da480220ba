#pragma once
// The counter's number, read the way the system reads a 32-bit integer from text.

#include <QString>
#include <cstdint>

namespace lumicue {

// Leading spaces, one sign, then decimal digits or hexadecimal ones after "$", "x" or "0x" (x
// in either case), and nothing after the digits. Anything else, the empty text included, is 1,
// and so is a decimal value outside the 32-bit range. A hexadecimal value is a 32-bit pattern:
// "$FFFFFFFF" is -1; more than eight significant digits is 1.
std::int32_t parseCounterValue(const QString& text);

} // namespace lumicue
