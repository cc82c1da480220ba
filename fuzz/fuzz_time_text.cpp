// Time texts: TimeTextToValue on any text, and the round trip through ValueToTimeText.
#include "fuzz_input.h"
#include "cues/time_text.h"

#include <cstring>

using namespace lumicue;
using lumicue::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::textFromBytes(data, size);
    QString error;
    const auto value = TimeTextToValue(text, &error);
    if (value) {
        // "00:" in front keeps every accepted text inside the first hour.
        require(*value >= 0 && *value < 3'600'000);
        require(error.isEmpty());
    } else {
        require(!error.isEmpty());
    }

    // Any clock value, even an absurd one, gives an eight-character text that reads back as
    // its magnitude within the hour, truncated to hundredths.
    if (size >= 8) {
        std::int64_t ms;
        std::memcpy(&ms, data, sizeof ms);
        const QString shown = ValueToTimeText(ms);
        require(shown.size() == 8);
        const auto back = TimeTextToValue(shown);
        require(back.has_value());
        const std::uint64_t magnitude =
            ms < 0 ? 0 - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
        require(static_cast<std::uint64_t>(*back) == magnitude % 3'600'000 / 10 * 10);
    }
    return 0;
}
