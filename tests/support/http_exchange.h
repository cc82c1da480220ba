/*
 * Sends one raw request over a new TCP connection and reads while the event loop runs, until the
 * head and a body of its Content-Length have come or the server closes. Anything that is not an
 * HTTP/1.1 answer with a complete head gives status 0.
 */
#pragma once
// One raw HTTP/1.1 request to a loopback server over a fresh connection, answered while the
// event loop runs (the server lives on the test's own thread).

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace lumicue::testing {

struct HttpReply {
    int status = 0; // 0: closed without an answer
    QByteArray head;
    QByteArray body;
};

inline HttpReply httpExchange(std::uint16_t port, const QByteArray& request,
                              const QHostAddress& address = QHostAddress::LocalHost,
                              int waitMs = 5000) {
    QTcpSocket socket;
    socket.connectToHost(address, port);
    // A connection that is not made in time gives the empty reply, status 0.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, waitMs))
        return {};
    socket.write(request);
    QByteArray data;
    (void)QTest::qWaitFor(
        [&] {
            data += socket.readAll();
            const qsizetype end = data.indexOf("\r\n\r\n");
            if (end < 0)
                return socket.state() != QAbstractSocket::ConnectedState;
            // Lowercasing makes the header name match in any case; 15 is the length of
            // "content-length:", so "Content-Length: 12" gives 12.
            const QByteArray head = data.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0
                    ? 0
                    : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            // Without the header the length is 0 and the head alone completes the reply.
            return data.size() >= end + 4 + length ||
                   socket.state() != QAbstractSocket::ConnectedState;
        },
        waitMs);
    HttpReply reply;
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (!data.startsWith("HTTP/1.1 ") || end < 0)
        return reply;
    // The status is the three characters after the nine of "HTTP/1.1 ": "HTTP/1.1 404 Not Found"
    // gives 404.
    reply.status = data.mid(9, 3).toInt();
    reply.head = data.left(end);
    reply.body = data.mid(end + 4);
    return reply;
}

} // namespace lumicue::testing
