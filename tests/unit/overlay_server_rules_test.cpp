// Which Host and Origin headers the overlay server answers.
#include "overlay/overlay_request_rules.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

using lumicue::isOverlayHostAllowed;
using lumicue::isOverlayOriginAllowed;

struct HeaderCase {
    const char* value;
    bool allowed;
};

TEST(OverlayHostRule, LoopbackNamesWithOurPortOnly) {
    const HeaderCase cases[] = {
        {"127.0.0.1:8765", true},
        {"localhost:8765", true},
        {"LocalHost:8765", true},
        {"127.1.2.3:8765", true},
        {"[::1]:8765", true},
        {"[0:0:0:0:0:0:0:1]:8765", true},
        // A port is required, and it must be ours.
        {"127.0.0.1", false},
        {"localhost", false},
        {"127.0.0.1:80", false},
        {"127.0.0.1:08765x", false},
        {"127.0.0.1:+8765", false},
        {"127.0.0.1:", false},
        // DNS rebinding: a foreign name that resolves to us.
        {"evil.example:8765", false},
        {"localhost.evil.example:8765", false},
        {"127.0.0.1.evil.example:8765", false},
        {"evil.localhost:8765", false},
        // Other addresses, and shorthand forms a browser never sends.
        {"192.168.1.10:8765", false},
        {"0.0.0.0:8765", false},
        {"[::]:8765", false},
        {"127.1:8765", false},
        {"2130706433:8765", false},
        {"::1:8765", false},
        {"[::1:8765", false},
        {"[127.0.0.1]:8765", false},
        {"[::ffff:127.0.0.1]:8765", false},
        {"user@127.0.0.1:8765", false},
        {"127.0.0.1 :8765", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOverlayHostAllowed(QByteArrayView(c.value), 8765), c.allowed) << c.value;
    EXPECT_FALSE(isOverlayHostAllowed(QByteArrayView("127.0.0.1:8765\x01"), 8765));
    EXPECT_FALSE(isOverlayHostAllowed(QByteArray(300, 'a') + ":8765", 8765));
}

TEST(OverlayOriginRule, NoOriginOrOurOwnPage) {
    const HeaderCase cases[] = {
        {"", true}, // not a web page: a streaming program's source, a script
        {"http://127.0.0.1:8765", true},
        {"http://localhost:8765", true},
        {"http://[::1]:8765", true},
        // A page from anywhere else must not read the channel.
        {"https://evil.example", false},
        {"http://evil.example:8765", false},
        {"http://127.0.0.1:8080", false},
        {"http://127.0.0.1", false},
        {"https://127.0.0.1:8765", false},
        {"null", false},
        {"file://", false},
        {"http://127.0.0.1:8765/path", false},
        {"http://user@127.0.0.1:8765", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOverlayOriginAllowed(QByteArrayView(c.value), 8765), c.allowed) << c.value;
}

} // namespace
