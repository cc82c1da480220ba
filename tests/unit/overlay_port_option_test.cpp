// The command line's --overlay-port=PORT.
#include "overlay/overlay_port_option.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// The cases fix the accepted forms: both --overlay-port=PORT and --overlay-port PORT, values from
// 1 to 65535, and plain ASCII digits only, so a sign, a space or full-width digits are rejected. A
// later valid occurrence wins, and nothing after a bare -- is read.
TEST(OverlayPortOption, ReadsTheLastValidPort) {
    struct Case {
        QStringList arguments;
        std::optional<int> port;
        bool error;
    };
    const Case cases[] = {
        {{"lumicue"}, std::nullopt, false},
        {{"lumicue", "--overlay-port=8765"}, 8765, false},
        {{"lumicue", "--overlay-port=1"}, 1, false},
        {{"lumicue", "--overlay-port=65535"}, 65535, false},
        {{"lumicue", "--overlay-port=9000", "--overlay-port=9001"}, 9001, false},
        {{"lumicue", "-platform", "xcb", "--overlay-port=9000"}, 9000, false},
        {{"lumicue", "--overlay-port=0"}, std::nullopt, true},
        {{"lumicue", "--overlay-port=65536"}, std::nullopt, true},
        {{"lumicue", "--overlay-port=-1"}, std::nullopt, true},
        {{"lumicue", "--overlay-port=+80"}, std::nullopt, true},
        {{"lumicue", "--overlay-port=80x"}, std::nullopt, true},
        {{"lumicue", "--overlay-port= 80"}, std::nullopt, true},
        {{"lumicue", "--overlay-port=０８０"}, std::nullopt, true},
        {{"lumicue", "--overlay-port="}, std::nullopt, true},
        {{"lumicue", "--overlay-port"}, std::nullopt, true},
        {{"lumicue", "--overlay-port", "8765"}, 8765, false},
        {{"lumicue", "--overlay-port", "x"}, std::nullopt, true},
        {{"lumicue", "--overlay-port=9000", "--", "--overlay-port=9001"}, 9000, false},
        // The program's own name is not an option.
        {{"--overlay-port=8765"}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The first argument is the program name and is skipped, so a lone "--overlay-port=8765"
        // yields neither a port nor an error.
        const auto result = lumicue::parseOverlayPortOption(c.arguments);
        EXPECT_EQ(result.port, c.port) << c.arguments.join(' ').toStdString();
        // An error shows as a non-empty message, and in every error case the port is also left
        // empty.
        EXPECT_EQ(!result.error.isEmpty(), c.error) << c.arguments.join(' ').toStdString();
    }
}

} // namespace
