// The remote control on the overlay's server, over real loopback sockets: commands and the
// show state with the token; a wrong token, a web page's Origin or a foreign Host refused.
#include "overlay/overlay_server.h"
#include "show/show_state.h"
#include "support/http_exchange.h"
#include "support/running_overlay_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumicue;
using lumicue::testing::httpExchange;
using lumicue::testing::HttpReply;

namespace {

const QByteArray kToken("Zm9vYmFyLXJlbW90ZS10b2tlbi0xMjM0NTY3ODkw");

// Builds on RunningOverlayServer, which provides the server, show, host and port used below. SetUp
// switches the remote on once the base has started the server.
class OverlayRemoteTest : public lumicue::testing::RunningOverlayServer {
protected:
    void SetUp() override {
        RunningOverlayServer::SetUp();
        switchOn();
    }

    // setRemote takes the token, a predicate of known commands and a handler. Here one-touch and
    // copy are known, and every handled name is recorded. copy answers false with a reason, which
    // exercises a 200 reply whose command was not done.
    void switchOn() {
        server.setRemote({kToken,
                          [](const QString& name) {
                              return name == QLatin1String("one-touch") ||
                                     name == QLatin1String("copy");
                          },
                          [this](const QString& name) {
                              // The name is recorded before the outcome is decided, so a failing
                              // command still counts as pressed.
                              pressed << name;
                              if (name == QLatin1String("copy"))
                                  return std::pair<bool, QString>{
                                      false, QStringLiteral("選ばれた行がありません。")};
                              return std::pair<bool, QString>{true, QString()};
                          }});
    }

    // Builds a bodyless HTTP/1.1 request. Each header in extraHeaders must end in CRLF.
    // Connection: close asks the server to close the connection after replying.
    QByteArray request(const QByteArray& method, const QByteArray& path,
                       const QByteArray& extraHeaders) const {
        return method + ' ' + path + " HTTP/1.1\r\n" + extraHeaders +
               "Content-Length: 0\r\nConnection: close\r\n\r\n";
    }

    // Commands that reached the handler; cleared before each case.
    QStringList pressed;
};

TEST_F(OverlayRemoteTest, RequestsOverSockets) {
    const QByteArray bearer = "Authorization: Bearer " + kToken + "\r\n";
    const QByteArray ourHost = "Host: " + host + "\r\n";
    struct Case {
        const char* what;
        QByteArray method;
        QByteArray path;
        QByteArray headers;
        int status;
        const char* pressed; // the command carried out, "" for none
    };
    // copy passes the rules and reaches the handler, so it gets 200 even though the handler
    // refuses it. Every refused request stops before the handler, so pressed stays empty.
    const Case cases[] = {
        {"one-touch", "POST", "/api/action/one-touch", ourHost + bearer, 200, "one-touch"},
        {"refused by its rule", "POST", "/api/action/copy", ourHost + bearer, 200, "copy"},
        {"no token", "POST", "/api/action/one-touch", ourHost, 401, ""},
        {"wrong token", "POST", "/api/action/one-touch",
         ourHost + "Authorization: Bearer " + kToken.left(20) + "\r\n", 401, ""},
        {"a web page", "POST", "/api/action/one-touch",
         ourHost + bearer + "Origin: https://evil.example\r\n", 403, ""},
        {"the overlay page itself", "POST", "/api/action/one-touch",
         ourHost + bearer + "Origin: http://" + host + "\r\n", 200, "one-touch"},
        {"DNS rebinding", "POST", "/api/action/one-touch",
         "Host: evil.example:" + QByteArray::number(port) + "\r\n" + bearer, 403, ""},
        {"by GET", "GET", "/api/action/one-touch", ourHost + bearer, 405, ""},
        {"unknown command", "POST", "/api/action/self-destruct", ourHost + bearer, 404, ""},
    };
    for (const Case& c : cases) {
        pressed.clear();
        // Each case uses its own connection.
        const HttpReply reply = httpExchange(port, request(c.method, c.path, c.headers));
        EXPECT_EQ(reply.status, c.status) << c.what;
        // An empty pressed string means no command is expected.
        EXPECT_EQ(pressed, *c.pressed ? QStringList{c.pressed} : QStringList{}) << c.what;
        // Every reply, refusals included, is JSON with a non-empty object body.
        EXPECT_TRUE(reply.head.toLower().contains("content-type: application/json")) << c.what;
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        EXPECT_FALSE(answer.isEmpty()) << c.what << ": " << reply.body.constData();
        // The secret never comes back.
        EXPECT_FALSE(reply.head.contains(kToken) || reply.body.contains(kToken)) << c.what;
        if (c.status == 401) {
            // 401 replies name the Bearer scheme in WWW-Authenticate.
            EXPECT_TRUE(reply.head.toLower().contains("www-authenticate: bearer")) << c.what;
        }
        if (c.status == 200) {
            EXPECT_EQ(answer.value("command").toString(), QString::fromLatin1(c.pressed));
            // done follows the handler's first value, which is false only for copy.
            EXPECT_EQ(answer.value("done").toBool(), c.pressed != std::string("copy")) << c.what;
        }
    }
    // Sends copy again to read the handler's reason from the reply's reason field.
    const HttpReply refused =
        httpExchange(port, request("POST", "/api/action/copy", ourHost + bearer));
    EXPECT_EQ(QJsonDocument::fromJson(refused.body).object().value("reason").toString(),
              QStringLiteral("選ばれた行がありません。"));
}

// Sets every part of ShowState that the state endpoint reports, then checks each JSON field
// against it.
TEST_F(OverlayRemoteTest, StateForButtonFeedback) {
    // A last argument of true makes the line count as sent, as the sent field confirms.
    show.setLines(4, QStringLiteral("前の行"), QStringLiteral("今の行"), QStringLiteral("次の行"),
                  true);
    show.setPlaying(true);
    show.setTarget(ShowState::Target::Chosen);
    show.setOutputOn(true);
    show.setSongs(QStringLiteral("一曲目"), QStringLiteral("二曲目"));
    const HttpReply reply = httpExchange(
        port, request("GET", "/api/state",
                      "Host: " + host + "\r\nAuthorization: Bearer " + kToken + "\r\n"));
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    const QJsonObject state = QJsonDocument::fromJson(reply.body).object();
    EXPECT_EQ(state.value("row").toInt(), 4);
    EXPECT_EQ(state.value("previous").toString(), QStringLiteral("前の行"));
    EXPECT_EQ(state.value("current").toString(), QStringLiteral("今の行"));
    EXPECT_EQ(state.value("next").toString(), QStringLiteral("次の行"));
    EXPECT_TRUE(state.value("sent").toBool());
    EXPECT_TRUE(state.value("playing").toBool());
    EXPECT_TRUE(state.value("outputOn").toBool());
    // Target::Chosen is reported as the lowercase string "chosen".
    EXPECT_EQ(state.value("target").toString(), QStringLiteral("chosen"));
    EXPECT_EQ(state.value("missedLines").toInt(), 0);
    EXPECT_EQ(state.value("song").toString(), QStringLiteral("一曲目"));
    EXPECT_EQ(state.value("nextSong").toString(), QStringLiteral("二曲目"));
    // Without the token, nothing of the show.
    const HttpReply anonymous =
        httpExchange(port, request("GET", "/api/state", "Host: " + host + "\r\n"));
    // Without the token the reply is 401 and the body holds none of the line text.
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_FALSE(anonymous.body.contains("今の行"));
}

TEST_F(OverlayRemoteTest, OffAndPagesOff) {
    const QByteArray withToken = "Host: " + host + "\r\nAuthorization: Bearer " + kToken + "\r\n";
    // Remote off: as if there were none, and the page is still served.
    server.setRemote({});
    EXPECT_EQ(httpExchange(port, request("POST", "/api/action/one-touch", withToken)).status, 404);
    EXPECT_EQ(httpExchange(port, request("GET", "/", "Host: " + host + "\r\n")).status, 200);
    EXPECT_TRUE(pressed.isEmpty());
    // Running for the remote control only: no page.
    switchOn();
    // With pages off, / and /overlay.js give 404, while both API routes still answer 200.
    server.setPagesServed(false);
    EXPECT_EQ(httpExchange(port, request("GET", "/", "Host: " + host + "\r\n")).status, 404);
    EXPECT_EQ(httpExchange(port, request("GET", "/overlay.js", "Host: " + host + "\r\n")).status,
              404);
    EXPECT_EQ(httpExchange(port, request("GET", "/api/state", withToken)).status, 200);
    EXPECT_EQ(httpExchange(port, request("POST", "/api/action/one-touch", withToken)).status, 200);
    EXPECT_EQ(pressed, QStringList({"one-touch"}));
}

} // namespace
