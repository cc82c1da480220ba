// The overlay server on real loopback sockets: what it serves, what it refuses, its limits,
// where it listens, and the push channel.
#include "overlay/overlay_server.h"
#include "show/show_state.h"
#include "support/file_bytes.h"
#include "support/http_exchange.h"
#include "support/running_overlay_server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <algorithm>
#include <functional>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <gtest/gtest.h>

namespace {

using lumicue::testing::writeBytes;

using lumicue::OverlayLimits;
using lumicue::OverlayServer;
using lumicue::ShowState;

// Upper bound for every wait on the event loop in this file; a test that expects a close or a
// reply only fails after this long.
constexpr int kWaitMs = 5000;

using Reply = lumicue::testing::HttpReply;

// One request over a fresh connection, answered while the event loop runs.
Reply exchange(std::uint16_t port, const QByteArray& request,
               const QHostAddress& address = QHostAddress::LocalHost) {
    // The address picks which local address the client dials, IPv4 loopback unless a test asks for
    // ::1. The tests below read a status of 0 as a connection closed with no answer.
    return lumicue::testing::httpExchange(port, request, address, kWaitMs);
}

QByteArray get(const QByteArray& path, const QByteArray& host) {
    // The Host value goes in verbatim, so tests can send foreign or malformed ones. Connection:
    // close asks the server to end the connection after this reply; one test swaps the word for
    // keep-alive to leave it open.
    return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
}

using OverlayServerTest = lumicue::testing::RunningOverlayServer;

TEST_F(OverlayServerTest, ServesThePageItsScriptAndStyle) {
    // port and host come from the RunningOverlayServer fixture, and host is a value the server
    // accepts, since this request must get 200.
    const Reply page = exchange(port, get("/", host));
    EXPECT_EQ(page.status, 200);
    // Lowered so the check holds whatever case the server gives the header name.
    EXPECT_TRUE(page.head.toLower().contains("content-type: text/html; charset=utf-8"));
    EXPECT_TRUE(page.body.contains("id=\"current\""));
    EXPECT_TRUE(page.body.contains("id=\"next\""));
    // The user's stylesheet comes after the built-in one, so its rules win.
    EXPECT_LT(page.body.indexOf("/overlay.css"), page.body.indexOf("/lumicue.css"));

    // The script must open the push channel, so it has to mention WebSocket.
    const Reply script = exchange(port, get("/overlay.js", host));
    EXPECT_EQ(script.status, 200);
    EXPECT_TRUE(script.body.contains("WebSocket"));
    const Reply style = exchange(port, get("/overlay.css", host));
    EXPECT_EQ(style.status, 200);
    EXPECT_TRUE(style.body.contains("transparent"));
}

TEST_F(OverlayServerTest, NoFilePathFromTheRequest) {
    // A settings-like file in the served folder: any path below that reached the disk would leak
    // "Top=1" into a body.
    ASSERT_TRUE(writeBytes(dir.filePath("lumicue.INI"), "[Form]\nTop=1\n"));
    // Dot-dot segments, percent-encoded dots, absolute paths, a double slash and a known route
    // with a suffix must all miss. /index.html and /ws also get 404 as plain GETs; /ws answers
    // only an upgrade, as the push tests show.
    for (const QByteArray path :
         {"/lumicue.INI", "/../lumicue.INI", "/%2e%2e/lumicue.INI", "/etc/passwd", "//etc/passwd",
          "/overlay.js/../lumicue.INI", "/index.html", "/ws"}) {
        const Reply reply = exchange(port, get(path, host));
        EXPECT_EQ(reply.status, 404) << path.constData();
        EXPECT_FALSE(reply.body.contains("Top=1")) << path.constData();
    }
    const Reply post =
        exchange(port, "POST / HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 2\r\n\r\nhi");
    // A POST to a served path gets 405, not 404: the method is refused whatever the path.
    EXPECT_EQ(post.status, 405);
}

TEST_F(OverlayServerTest, ForeignHostRefused) {
    const QByteArray portText = QByteArray::number(port);
    // A foreign name with our port, then our address with another port: either half wrong is
    // enough to refuse.
    EXPECT_EQ(exchange(port, get("/", "evil.example:" + portText)).status, 403);
    EXPECT_EQ(exchange(port, get("/", "127.0.0.1:1")).status, 403);
    // No Host header at all is refused too.
    EXPECT_EQ(exchange(port, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n").status, 403);
    // Two Host headers, the first one good: refused, so a second header cannot carry a foreign
    // name past the first.
    EXPECT_EQ(exchange(port, "GET / HTTP/1.1\r\nHost: " + host + "\r\nHost: evil.example:" +
                                 portText + "\r\nConnection: close\r\n\r\n")
                  .status,
              403);
    // The same server answers localhost with our port, so the refusals above come from the header,
    // not from the connection.
    EXPECT_EQ(exchange(port, get("/", "localhost:" + portText)).status, 200);
}

TEST(OverlayServerStylesheet, ServesTheUsersFileOrNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lumicue.css");
    ShowState show;
    OverlayLimits limits;
    // With a bound of 64, the 65-byte file written below is one byte over.
    limits.maxStylesheetBytes = 64;
    OverlayServer server(show, path, nullptr, limits);
    ASSERT_TRUE(server.start(0));
    // start(0) lets the system pick a free port, so the Host value is built from the port actually
    // bound.
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());

    Reply reply = exchange(server.port(), get("/lumicue.css", host));
    EXPECT_EQ(reply.status, 200);
    // A missing stylesheet is still 200 with an empty body, so a page that links it loads without
    // an error.
    EXPECT_TRUE(reply.body.isEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#current { color: rgb(1, 2, 3); }\n");
    file.close();
    reply = exchange(server.port(), get("/lumicue.css", host));
    EXPECT_EQ(reply.body, "#current { color: rgb(1, 2, 3); }\n");
    EXPECT_TRUE(reply.head.toLower().contains("text/css"));

    // Edited while the server runs: the next load gets the new file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Rewritten in place while the server runs; 65 bytes is one more than maxStylesheetBytes.
    file.write(QByteArray(65, 'x'));
    file.close();
    reply = exchange(server.port(), get("/lumicue.css", host));
    EXPECT_EQ(reply.status, 200);
    // Only the absence of the file's contents is checked, so the test holds whatever body the
    // server sends in its place.
    EXPECT_FALSE(reply.body.contains("xxxx"));
}

#ifndef _WIN32
// Served to any local client: never another file through a link, whoever runs Lumicue.
TEST(OverlayServerStylesheet, OnlyARegularFileOfItsOwn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lumicue.css");
    const QString secret = dir.filePath("secret");
    // A file whose contents must never appear in a reply, whatever link points at it.
    ASSERT_TRUE(writeBytes(secret, "root:secret-hash:19000::::::\n"));
    ShowState show;
    OverlayServer server(show, path);
    ASSERT_TRUE(server.start(0));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    struct Case {
        const char* name;
        std::function<bool()> make;
        QByteArray body;
    };
    // The symbolic link, the hard link (a second name for the secret's own file) and the folder
    // must each give 200 with an empty body; only a plain file written at the path is served.
    const Case cases[] = {
        {"symbolic link", [&] { return QFile::link(secret, path); }, QByteArray()},
        {"hard link",
         [&] { return ::link(QFile::encodeName(secret), QFile::encodeName(path)) == 0; },
         QByteArray()},
        {"folder", [&] { return QDir(dir.path()).mkdir("lumicue.css"); }, QByteArray()},
        {"regular file",
         [&] {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write("#next { display: none; }\n") > 0;
         },
         "#next { display: none; }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing at the path: the file or link is removed, and so is the
        // folder a case before may have left.
        QFile::remove(path);
        QDir(dir.path()).rmdir("lumicue.css");
        // ASSERT, since a case whose link or folder could not be made would test nothing.
        ASSERT_TRUE(c.make());
        const Reply reply = exchange(server.port(), get("/lumicue.css", host));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, c.body);
    }
}
#endif

TEST(OverlayServerLimits, OversizedRequestCutOff) {
    ShowState show;
    OverlayLimits limits;
    // The bound is small, so 8 KiB of header padding is twice it.
    limits.maxRequestBytes = 4096;
    OverlayServer server(show, QString(), nullptr, limits);
    ASSERT_TRUE(server.start(0));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());

    // A long header line, arriving in pieces.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                                kWaitMs));
    // The header line is left open, so the request never completes on its own.
    socket.write("GET / HTTP/1.1\r\nHost: " + host + "\r\nX-Pad: ");
    // 1 KiB pieces 20 ms apart make the request grow across many reads. The loop stops writing
    // once the server has dropped the socket.
    for (int i = 0; i < 8 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.write(QByteArray(1024, 'a'));
        QTest::qWait(20);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                                kWaitMs));
    // Whatever arrived before the close must not be a success.
    EXPECT_FALSE(socket.readAll().startsWith("HTTP/1.1 200"));

    // A large body at once.
    const Reply body =
        exchange(server.port(), "POST / HTTP/1.1\r\nHost: " + host +
                                    "\r\nContent-Length: 100000\r\n\r\n" + QByteArray(100000, 'b'));
    // A 100000-byte body far over the bound gets no reply at all.
    EXPECT_EQ(body.status, 0);
    // A request within the bound is still answered.
    EXPECT_EQ(exchange(server.port(), get("/", host)).status, 200);
}

// A WebSocket client on /ws. The constructor's argument becomes its Origin header, empty when none
// is given, and each text message is parsed into a JSON object in arrival order.
struct Page {
    explicit Page(std::uint16_t port, const QString& origin = QString()) : socket(origin) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& m) {
            messages.append(QJsonDocument::fromJson(m.toUtf8()).object());
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    }
    bool waitForMessages(int count) {
        return QTest::qWaitFor([&] { return messages.size() >= count; }, kWaitMs);
    }
    QWebSocket socket;
    QList<QJsonObject> messages;
};

// Connections held open from given source addresses, each having sent `bytes` (perhaps
// nothing), all connected before this returns.
std::vector<std::unique_ptr<QTcpSocket>> holdConnections(std::uint16_t port, int count,
                                                         const QByteArray& bytes,
                                                         const QHostAddress& from = {}) {
    // All sockets are dialed before any is waited on, so they arrive at the server together.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < count; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        // Binding first sets the source address; a null address leaves the choice to the system.
        if (!from.isNull())
            held.back()->bind(from);
        held.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    for (auto& socket : held) {
        // Connected, or already given way to a later one.
        (void)QTest::qWaitFor(
            [&] {
                // A socket may end up unconnected here, closed by the server to make room for a
                // later one.
                return socket->state() != QAbstractSocket::ConnectingState &&
                       socket->state() != QAbstractSocket::HostLookupState;
            },
            kWaitMs);
        // Bytes go only to sockets still connected.
        if (!bytes.isEmpty() && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(bytes);
    }
    QTest::qWait(100); // the server has taken each of them
    return held;
}

int stillConnected(const std::vector<std::unique_ptr<QTcpSocket>>& sockets) {
    // Used to wait until the server has closed every held connection.
    return static_cast<int>(std::count_if(sockets.begin(), sockets.end(), [](const auto& s) {
        return s->state() == QAbstractSocket::ConnectedState;
    }));
}

TEST(OverlayServerLimits, ConnectionsBeyondTheBoundClosed) {
    ShowState show;
    OverlayLimits limits;
    limits.maxConnections = 3;
    OverlayServer server(show, QString(), nullptr, limits);
    ASSERT_TRUE(server.start(0));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());

    // Three pages on their push channels fill the bound: they are not dropped for a newcomer,
    // which is accepted by the system and closed at once, unanswered.
    std::vector<std::unique_ptr<Page>> pages;
    for (int i = 0; i < 3; ++i) {
        // Each page waits for its first message before the next opens, so it is counted as a page
        // before the next arrives.
        pages.push_back(std::make_unique<Page>(server.port()));
        ASSERT_TRUE(pages.back()->waitForMessages(1));
    }
    // A fourth connection is closed without an answer, and all three pages stay connected.
    EXPECT_EQ(exchange(server.port(), get("/", host)).status, 0);
    for (const auto& page : pages)
        EXPECT_EQ(page->socket.state(), QAbstractSocket::ConnectedState);
    // Aborting one page frees a slot; the pause lets the server see the close before the next
    // request.
    pages.front()->socket.abort();
    pages.erase(pages.begin());
    QTest::qWait(100);
    // With a slot free, a request is answered again.
    EXPECT_EQ(exchange(server.port(), get("/", host)).status, 200);
}

// Connections held open without a complete request (any local process can open them) give
// way to a new page, which is served at once, and are closed by the deadline anyway.
TEST(OverlayServerLimits, HeldConnectionsDoNotKeepANewPageOut) {
    ShowState show;
    // The current line set here is what the new page must receive first.
    show.setLines(0, "", "今の行", "", true);
    OverlayServer server(show, QString());
    ASSERT_TRUE(server.start(0));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    struct Case {
        const char* name;
        QByteArray sent;
    };
    const Case cases[] = {
        {"nothing sent", QByteArray()},
        {"half a request", "GET / HTTP/1.1\r\nHost: " + host + "\r\n"},
    };
    // held is destroyed at the end of each pass, so the second case starts with no held
    // connections.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default bound's worth of held connections fills every slot, yet all ten fresh
        // requests must be served.
        const auto held = holdConnections(server.port(), OverlayLimits{}.maxConnections, c.sent);
        int served = 0;
        for (int i = 0; i < 10; ++i)
            served += exchange(server.port(), get("/", host)).status == 200;
        EXPECT_EQ(served, 10);
        Page page(server.port());
        ASSERT_TRUE(page.waitForMessages(1));
        EXPECT_EQ(page.messages[0].value("current").toString(), "今の行");
    }
}

TEST(OverlayServerLimits, OneAddressCannotTakeEveryConnection) {
    ShowState show;
    OverlayLimits limits;
    // Six slots in all, three per source address, so one address alone can fill only half.
    limits.maxConnections = 6;
    limits.maxConnectionsPerAddress = 3;
    OverlayServer server(show, QString(), nullptr, limits);
    ASSERT_TRUE(server.start(0));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    const QHostAddress other("127.0.0.2");
    // Three push channels from 127.0.0.1 fill its share; 127.0.0.2 still gets in.
    std::vector<std::unique_ptr<Page>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(std::make_unique<Page>(server.port()));
        ASSERT_TRUE(pages.back()->waitForMessages(1));
    }
    EXPECT_EQ(exchange(server.port(), get("/", host)).status, 0);
    QTcpSocket fromOther;
    ASSERT_TRUE(fromOther.bind(other));
    fromOther.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fromOther.state() == QAbstractSocket::ConnectedState; }, kWaitMs));
    // The Host value is the usual accepted one; only the source address differs.
    fromOther.write(get("/", host));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromOther.bytesAvailable() > 0; }, kWaitMs));
    EXPECT_TRUE(fromOther.readAll().startsWith("HTTP/1.1 200"));
}

TEST(OverlayServerLimits, HeadersLateAreCutOffButAnOpenPageStays) {
    ShowState show;
    OverlayLimits limits;
    // A short deadline keeps the wait for the closes brief.
    limits.headerDeadlineMs = 300;
    OverlayServer server(show, QString(), nullptr, limits);
    ASSERT_TRUE(server.start(0));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    // The page connects before the held connections, so it is already counted when the deadline
    // runs out for them.
    Page page(server.port());
    ASSERT_TRUE(page.waitForMessages(1));
    auto held = holdConnections(server.port(), 2, QByteArray());
    auto half = holdConnections(server.port(), 2, "GET / HTTP/1.1\r\nHost: " + host + "\r\n");
    // Answered, then left open without a next request.
    auto idle = holdConnections(server.port(), 1, get("/", host).replace("close", "keep-alive"));
    // Two silent, two half-sent and one idle connection: all five must be closed by the server.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return stillConnected(held) + stillConnected(half) + stillConnected(idle) == 0; },
        kWaitMs));
    // The idle one got its answer before its close, so the deadline also covers the wait for a
    // next request.
    EXPECT_TRUE(idle.front()->readAll().startsWith("HTTP/1.1 200"));
    // The push channel is not a request waiting for its headers: it lives on.
    QTest::qWait(2 * limits.headerDeadlineMs);
    EXPECT_EQ(page.socket.state(), QAbstractSocket::ConnectedState);
    // A change made after the deadline still reaches the page.
    show.setLines(0, "", "まだ届く", "", true);
    ASSERT_TRUE(page.waitForMessages(2));
    EXPECT_EQ(page.messages.back().value("current").toString(), "まだ届く");
}

TEST(OverlayServerLimits, PipelinedRequestsWithinTheBoundAreAllAnswered) {
    ShowState show;
    OverlayServer server(show, QString());
    ASSERT_TRUE(server.start(0));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    QByteArray requests;
    const int count = 250;
    for (int i = 0; i < count; ++i)
        requests += "GET /x HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    // Each request is at most 42 bytes (17 for the request line, up to 23 for Host with a
    // five-digit port, 2 for the blank line), so 250 of them come to at most 10500 bytes, which
    // must fit under the default bound.
    ASSERT_LT(requests.size(), OverlayLimits{}.maxRequestBytes);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                                kWaitMs));
    socket.write(requests);
    QByteArray answers;
    (void)QTest::qWaitFor(
        [&] {
            // Replies are gathered across polls; the wait ends when all are counted or the server
            // has closed.
            answers += socket.readAll();
            return answers.count("HTTP/1.1 404") >= count ||
                   socket.state() != QAbstractSocket::ConnectedState;
        },
        kWaitMs);
    // Picks up bytes that arrived after the last poll.
    answers += socket.readAll();
    EXPECT_EQ(answers.count("HTTP/1.1 404"), count);
}

TEST(OverlayServerBind, LoopbackOnly) {
    ShowState show;
    OverlayServer server(show, QString());
    ASSERT_TRUE(server.start(0));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    // The server answers on IPv4 loopback.
    EXPECT_EQ(exchange(server.port(), get("/", host)).status, 200);
    if (QHostAddress(QHostAddress::LocalHostIPv6).protocol() == QAbstractSocket::IPv6Protocol) {
        const Reply v6 =
            exchange(server.port(), get("/", "[::1]:" + QByteArray::number(server.port())),
                     QHostAddress::LocalHostIPv6);
        // ::1 answers where the machine has IPv6 at all.
        if (v6.status != 0) {
            EXPECT_EQ(v6.status, 200);
        }
    }
    int tried = 0;
    // Every address of this machine that is neither loopback nor link-local must fail to connect:
    // refused or timed out.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        ++tried;
        QTcpSocket socket;
        socket.connectToHost(address, server.port());
        (void)QTest::qWaitFor(
            [&] {
                return socket.state() != QAbstractSocket::ConnectingState &&
                       socket.state() != QAbstractSocket::HostLookupState;
            },
            kWaitMs);
        EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState)
            << address.toString().toStdString();
    }
    // A machine with only loopback addresses has nothing to check.
    if (tried == 0)
        GTEST_SKIP() << "no address besides loopback to try";
}

TEST(OverlayServerStart, BusyPortIsAMessage) {
    QTcpServer holder;
    // Holds a free loopback port so the server's start on it fails.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ShowState show;
    OverlayServer server(show, QString());
    QString error;
    EXPECT_FALSE(server.start(holder.serverPort(), &error));
    EXPECT_FALSE(server.isRunning());
    // A server that failed to start reports port 0.
    EXPECT_EQ(server.port(), 0);
    EXPECT_TRUE(error.contains(QString::number(holder.serverPort())));
    // The message must name the port and the other program holding it.
    EXPECT_TRUE(error.contains("ほかのプログラム")) << error.toStdString();
}

// A page's push channel, as a WebSocket client.

TEST(OverlayServerPush, FullStateOnConnectThenEveryChange) {
    ShowState show;
    show.setLines(0, "", "一行目", "二行目", true);
    OverlayServer server(show, QString());
    ASSERT_TRUE(server.start(0));

    Page page(server.port());
    // The first message is the full state, sent on connect without any change.
    ASSERT_TRUE(page.waitForMessages(1));
    EXPECT_EQ(page.messages[0].value("current").toString(), "一行目");
    EXPECT_EQ(page.messages[0].value("next").toString(), "二行目");
    EXPECT_EQ(server.pageCount(), 1);

    // Three changes give three messages, one each, in order.
    show.setPlaying(true);
    show.setLines(1, "一行目", "二行目", "@", false);
    show.clearLines();
    ASSERT_TRUE(page.waitForMessages(4));
    EXPECT_TRUE(page.messages[1].value("playing").toBool());
    EXPECT_EQ(page.messages[2].value("current").toString(), "二行目");
    EXPECT_TRUE(page.messages[2].value("nextIsEnd").toBool());
    // After clearLines the row is -1.
    EXPECT_EQ(page.messages[3].value("row").toInt(), -1);

    // The clock's reading alone is no news for the page.
    show.setClockMs(1234);
    QTest::qWait(50);
    EXPECT_EQ(page.messages.size(), 4);
}

TEST(OverlayServerPush, RestartedServerSendsTheStateAgain) {
    ShowState show;
    OverlayServer server(show, QString());
    ASSERT_TRUE(server.start(0));
    // Kept so the server restarts on the same port.
    const std::uint16_t port = server.port();
    Page page(port);
    ASSERT_TRUE(page.waitForMessages(1));
    // Stopping closes the open page.
    server.stop();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page.socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    // A change made while stopped must reach a page that connects after the restart.
    show.setLines(3, "c", "d", "e", true);
    ASSERT_TRUE(server.start(port));
    Page again(port);
    ASSERT_TRUE(again.waitForMessages(1));
    EXPECT_EQ(again.messages[0].value("current").toString(), "d");
}

TEST(OverlayServerPush, PagesNoLongerServedAreClosedOnce) {
    ShowState show;
    OverlayServer server(show, QString());
    ASSERT_TRUE(server.start(0));
    Page page(server.port());
    ASSERT_TRUE(page.waitForMessages(1));
    ASSERT_EQ(server.pageCount(), 1);
    int changes = 0;
    // Connected after the first page is counted, so only the close is counted.
    QObject::connect(&server, &OverlayServer::pagesChanged, [&] { ++changes; });
    // The page count drops to 0 at once, with one pagesChanged emission.
    server.setPagesServed(false);
    EXPECT_EQ(server.pageCount(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page.socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    // A second call and a stop with no pages left emit nothing.
    server.setPagesServed(false);
    server.stop();
    EXPECT_EQ(changes, 1) << "nothing was left to close";
}

TEST(OverlayServerPush, ForeignOriginOrHostGetsNoChannel) {
    ShowState show;
    show.setLines(0, "", "secret", "", true);
    OverlayServer server(show, QString());
    ASSERT_TRUE(server.start(0));

    // A foreign Origin gets no message and is not counted as a page.
    Page foreign(server.port(), QStringLiteral("https://evil.example"));
    // A fixed wait, since a refusal gives no event to wait for.
    QTest::qWait(200);
    EXPECT_TRUE(foreign.messages.isEmpty());
    EXPECT_EQ(server.pageCount(), 0);

    // A hand-made upgrade request whose Host is foreign, to check Host on the channel as well as
    // Origin.
    const QByteArray upgrade =
        "GET /ws HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(server.port()) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
        "Sec-WebSocket-Version: 13\r\n\r\n";
    const Reply reply = exchange(server.port(), upgrade);
    // Refused with 403 before any upgrade.
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(server.pageCount(), 0);

    // An Origin naming our own address and port gets the state.
    Page own(server.port(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    ASSERT_TRUE(own.waitForMessages(1));
    EXPECT_EQ(own.messages[0].value("current").toString(), "secret");
}

} // namespace
