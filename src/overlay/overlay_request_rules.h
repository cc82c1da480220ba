#pragma once
// Which requests the overlay server answers at all. It listens on loopback only, but a web
// page elsewhere can still reach it through the browser: by DNS rebinding (a foreign name that
// resolves to 127.0.0.1, seen in the Host header) or by opening the push channel from its own
// origin (seen in the Origin header). Both are refused here.

#include <QByteArrayView>
#include <cstdint>

namespace lumicue {

// Host is a loopback name or address ("localhost", "127.0.0.1", any 127.x.y.z, "[::1]") with
// exactly the server's port.
bool isOverlayHostAllowed(QByteArrayView host, std::uint16_t port);

// A push channel request without an Origin (not from a web page), or from a page served by a
// loopback http origin on the server's port.
bool isOverlayOriginAllowed(QByteArrayView origin, std::uint16_t port);

// The bounds on what one client may cost the server.
struct OverlayLimits {
    // Bytes of one request's head and body together.
    std::int64_t maxRequestBytes = 16 * 1024;
    // Open connections at once (pages, their file requests, push channels). At the bound a
    // new connection takes the place of the oldest one still waiting for its request's
    // headers, so connections held open without a request cannot keep a new page out.
    int maxConnections = 32;
    // Open connections from one remote address at once, under the same rule.
    int maxConnectionsPerAddress = 24;
    // A request's headers must be complete this long after the connection opened or the last
    // answer went out; a connection that sends nothing in time is closed.
    int headerDeadlineMs = 5000;
    // The user stylesheet is read into memory whole.
    std::int64_t maxStylesheetBytes = 256 * 1024;
    // A page sends nothing but pings over its push channel.
    std::int64_t maxIncomingMessageBytes = 1024;
};

} // namespace lumicue
