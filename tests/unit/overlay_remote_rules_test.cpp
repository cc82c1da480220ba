// Which remote control requests are carried out: Host, Origin, token, method and path.
#include "overlay/remote_api_rules.h"

#include <gtest/gtest.h>

using namespace lumicue;

namespace {

// The port the Host header must name; it reaches judgeRemoteRequest as its port argument.
constexpr std::uint16_t kPort = 8765;
// The token a request must present. Passing an empty view instead switches remote control off, as
// the second test shows.
const QByteArray kToken("0123456789abcdef0123456789abcdef");

// Predicate used to decide whether the segment after /api/action/ is a known command; any other
// name gives 404.
bool isCommand(const QString& name) {
    return name == QLatin1String("one-touch") || name == QLatin1String("output-off");
}

struct Case {
    const char* what;
    const char* method;
    const char* path;
    const char* host;
    const char* origin;
    const char* authorization; // nullptr: no header
    // The expected route. status is compared only when the route is not NotRemote.
    RemoteRoute route;
    int status;
};

TEST(RemoteApiRules, Table) {
    const char* bearer = "Bearer 0123456789abcdef0123456789abcdef";
    const char* host = "127.0.0.1:8765";
    const Case cases[] = {
        {"action", "POST", "/api/action/one-touch", host, "", bearer, RemoteRoute::Action, 200},
        {"state", "GET", "/api/state", host, "", bearer, RemoteRoute::State, 200},
        {"v6 host", "POST", "/api/action/output-off", "[::1]:8765", "", bearer, RemoteRoute::Action,
         200},
        {"overlay page's own origin", "POST", "/api/action/one-touch", host,
         "http://localhost:8765", bearer, RemoteRoute::Action, 200},
        {"page paths are not ours", "GET", "/", host, "", nullptr, RemoteRoute::NotRemote, 200},
        {"nor lookalikes", "GET", "/apix/state", host, "", nullptr, RemoteRoute::NotRemote, 200},
        // Token.
        {"no token", "POST", "/api/action/one-touch", host, "", nullptr, RemoteRoute::Refused, 401},
        {"wrong token", "POST", "/api/action/one-touch", host, "",
         "Bearer 0123456789abcdef0123456789abcdee", RemoteRoute::Refused, 401},
        {"token prefix", "POST", "/api/action/one-touch", host, "", "Bearer 0123456789abcdef",
         RemoteRoute::Refused, 401},
        {"token longer", "GET", "/api/state", host, "", "Bearer 0123456789abcdef0123456789abcdef0",
         RemoteRoute::Refused, 401},
        {"other scheme", "GET", "/api/state", host, "", "Basic 0123456789abcdef0123456789abcdef",
         RemoteRoute::Refused, 401},
        {"state needs the token too", "GET", "/api/state", host, "", nullptr, RemoteRoute::Refused,
         401},
        // A web page in the performer's browser, with or without the token.
        {"foreign origin", "POST", "/api/action/one-touch", host, "https://evil.example", bearer,
         RemoteRoute::Refused, 403},
        {"foreign origin, no token", "POST", "/api/action/one-touch", host, "https://evil.example",
         nullptr, RemoteRoute::Refused, 403},
        {"loopback origin, other port", "POST", "/api/action/one-touch", host,
         "http://127.0.0.1:8080", bearer, RemoteRoute::Refused, 403},
        {"null origin", "POST", "/api/action/one-touch", host, "null", bearer, RemoteRoute::Refused,
         403},
        // DNS rebinding.
        {"foreign host", "POST", "/api/action/one-touch", "evil.example:8765", "", bearer,
         RemoteRoute::Refused, 403},
        {"no port", "GET", "/api/state", "127.0.0.1", "", bearer, RemoteRoute::Refused, 403},
        // Method and path.
        {"action by GET", "GET", "/api/action/one-touch", host, "", bearer, RemoteRoute::Refused,
         405},
        {"state by POST", "POST", "/api/state", host, "", bearer, RemoteRoute::Refused, 405},
        {"unknown command", "POST", "/api/action/self-destruct", host, "", bearer,
         RemoteRoute::Refused, 404},
        {"no command", "POST", "/api/action/", host, "", bearer, RemoteRoute::Refused, 404},
        {"deeper path", "POST", "/api/action/one-touch/x", host, "", bearer, RemoteRoute::Refused,
         404},
        {"unknown api path", "GET", "/api/other", host, "", bearer, RemoteRoute::Refused, 404},
    };
    for (const Case& c : cases) {
        RemoteRequest r;
        r.method = c.method;
        r.path = QString::fromLatin1(c.path);
        r.host = c.host;
        r.origin = c.origin;
        // authorizationHeaders counts Authorization headers received; with none, authorization
        // stays an empty array.
        r.authorizationHeaders = c.authorization ? 1 : 0;
        r.authorization = c.authorization ? QByteArray(c.authorization) : QByteArray();
        const RemoteVerdict v = judgeRemoteRequest(r, kPort, kToken, isCommand);
        EXPECT_EQ(v.route, c.route) << c.what;
        if (c.route != RemoteRoute::NotRemote) {
            EXPECT_EQ(v.status, c.status) << c.what;
        }
        if (c.route == RemoteRoute::Action) {
            // section(u'/', 3) keeps everything from the fourth slash-separated part.
            // "/api/action/one-touch" splits into "", "api", "action", "one-touch", so the command
            // is "one-touch".
            EXPECT_EQ(v.command, QString::fromLatin1(c.path).section(u'/', 3)) << c.what;
        }
        if (c.route == RemoteRoute::Refused) {
            // Every refusal carries a non-empty error message.
            EXPECT_FALSE(v.error.isEmpty()) << c.what;
        }
    }
}

TEST(RemoteApiRules, RepeatedHeadersAndSwitchedOff) {
    RemoteRequest r;
    r.method = "POST";
    r.path = QStringLiteral("/api/action/one-touch");
    r.host = "127.0.0.1:8765";
    r.authorizationHeaders = 1;
    r.authorization = "Bearer " + kToken;
    // A baseline that passes with one header of each kind; each later check changes a single
    // field.
    EXPECT_EQ(judgeRemoteRequest(r, kPort, kToken, isCommand).route, RemoteRoute::Action);
    // Off: there is no remote control at all, whatever the request carries.
    const RemoteVerdict off = judgeRemoteRequest(r, kPort, QByteArrayView(), isCommand);
    EXPECT_EQ(off.route, RemoteRoute::Refused);
    EXPECT_EQ(off.status, 404);
    // Two Authorization or Host headers: a proxy or a trick, refused.
    r.authorizationHeaders = 2;
    // Two Authorization headers give 401 even though the value matches.
    EXPECT_EQ(judgeRemoteRequest(r, kPort, kToken, isCommand).status, 401);
    r.authorizationHeaders = 1;
    r.hostHeaders = 2;
    // Two Host headers give 403.
    EXPECT_EQ(judgeRemoteRequest(r, kPort, kToken, isCommand).status, 403);
    // The port is ours only.
    r.hostHeaders = 1;
    // Host still names 8765 while the server's port is 9000, so the Host no longer matches and the
    // result is 403.
    EXPECT_EQ(judgeRemoteRequest(r, 9000, kToken, isCommand).status, 403);
}

} // namespace
