#pragma once
// The fake platform's key events as one line, for tables of expected key orders.

#include "platform/fake/fake_platform.h"

#include <cstdint>
#include <string>

namespace lumicue::testing {

// Key events as "17v@500 86v@600 86^@700 17^@800": code, v down / ^ up, ms after the start.
inline std::string keyTimeline(const platform::FakePlatform& fake, std::int64_t start) {
    std::string out;
    for (const auto& call : fake.callsOfKind("key")) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(call.virtualKey) + (call.release ? "^" : "v") + "@" +
               std::to_string(call.atMs - start);
    }
    return out;
}

} // namespace lumicue::testing
