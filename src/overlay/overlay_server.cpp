#include "overlay/overlay_server.h"

#include "control/remote_answers.h"
#include "overlay/overlay_message.h"
#include "overlay/remote_api_rules.h"
#include "show/show_state.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <memory>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumicue {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Returns an empty array when the file cannot be opened.
QByteArray resourceBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Header values are comma-separated lists: "keep-alive, Upgrade" contains the token "upgrade"
// under this case-insensitive match.
bool hasToken(const QByteArray& headerValue, QByteArrayView token) {
    for (const QByteArray& part : headerValue.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Counts the open connections of both listening sockets, holds each request to its size and
// its headers to a deadline.
class ConnectionBudget : public QObject {
public:
    explicit ConnectionBudget(const OverlayLimits& limits) : limits(limits) {}

    // False when the connection is turned away.
    bool admit(QTcpSocket* socket) {
        // Closed or destroyed sockets are pruned first, so the counts below cover only live
        // connections.
        open.removeIf([](const Tracked& t) {
            return t.socket.isNull() || t.socket->state() == QAbstractSocket::UnconnectedState;
        });
        const QHostAddress from = socket->peerAddress();
        const auto sameAddress = [&from](const Tracked& t) { return t.from == from; };
        // Per-address bound first. Example: with 24 connections open from one address, the oldest
        // of them still waiting for headers is closed to make room; if all 24 are past their
        // headers, the new one is refused.
        if (std::count_if(open.begin(), open.end(), sameAddress) >=
                limits.maxConnectionsPerAddress &&
            !dropOldestWaiting(sameAddress))
            return false;
        // Then the overall bound, where a waiting connection from any address may be dropped.
        if (open.size() >= limits.maxConnections &&
            !dropOldestWaiting([](const Tracked&) { return true; }))
            return false;
        // Shared between the list entry and the socket's lambdas, so the state outlives the
        // entry's removal from the list.
        auto state = std::make_shared<ConnectionState>();
        open.append({socket, from, state});

        // A child of the socket, so the timer is destroyed with it.
        auto* deadline = new QTimer(socket);
        state->deadline = deadline;
        deadline->setSingleShot(true);
        deadline->setInterval(limits.headerDeadlineMs);
        // Aborts only while headers are still awaited; requestArrived clears the flag and stops
        // the timer.
        connect(deadline, &QTimer::timeout, socket, [socket, state] {
            if (state->waitingForHeaders)
                socket->abort();
        });
        deadline->start();
        // Connected before the HTTP server's own reader, so this sees every byte before the
        // server takes it. What arrives until the server answers is one request (or a few
        // pipelined ones); a client that sends more is cut off. After an upgrade the server
        // cuts these connections itself, and the WebSocket's own limits take over.
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket, state, max = limits.maxRequestBytes] {
                    // Only what came since the server last read counts: what it left
                    // unread was counted when it arrived.
                    const qint64 available = socket->bytesAvailable();
                    // Worked example: 100 bytes arrive and are counted; the server reads 60 and
                    // leaves 40, so leftUnread is 40. Then 30 more arrive: available is 70, 70 -
                    // 40 = 30 is added, and received becomes 130.
                    state->received += qMax<qint64>(0, available - state->leftUnread);
                    state->leftUnread = available;
                    // Past maxRequestBytes (16 KiB by default) since the last answer, the
                    // connection is cut.
                    if (state->received > max) {
                        socket->abort();
                        return;
                    }
                });
        // After the server's reader (connected once the connection is handed to it): what it
        // left in the buffer.
        QTimer::singleShot(0, socket, [socket, state] {
            // Qt calls slots in the order they were connected, so this one runs after the server's
            // read and records what the server left.
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, state] { state->leftUnread = socket->bytesAvailable(); });
            // Covers bytes that arrived before this deferred connect was made.
            state->leftUnread = socket->bytesAvailable();
        });
        // An answer going out starts a new request cycle: the count resets and the header deadline
        // restarts, so each request on a kept-alive connection gets its own budget.
        connect(socket, &QTcpSocket::bytesWritten, socket, [state, deadline] {
            state->received = 0;
            state->waitingForHeaders = true;
            deadline->start();
        });
        return true;
    }

    // The server has the whole request (a push channel's too): the deadline is met.
    void requestArrived(QTcpSocket* socket) {
        // Matches by pointer; a socket already dropped from the list is simply not found.
        for (const Tracked& t : std::as_const(open)) {
            if (t.socket == socket) {
                t.state->waitingForHeaders = false;
                if (t.state->deadline)
                    t.state->deadline->stop();
            }
        }
    }

private:
    // received counts bytes since the last answer went out; leftUnread is what stayed in the
    // socket buffer after the server's last read.
    struct ConnectionState {
        qint64 received = 0;
        qint64 leftUnread = 0;
        bool waitingForHeaders = true;
        QPointer<QTimer> deadline;
    };
    struct Tracked {
        // QPointer becomes null when the socket is deleted, which the pruning in admit relies on.
        QPointer<QTcpSocket> socket;
        QHostAddress from;
        std::shared_ptr<ConnectionState> state;
    };

    // Closes the oldest connection among `which` that is still waiting for its headers.
    template <class Which> bool dropOldestWaiting(Which which) {
        // The list is in admission order, so the first match is the oldest.
        for (qsizetype i = 0; i < open.size(); ++i) {
            if (which(open[i]) && open[i].state->waitingForHeaders) {
                QPointer<QTcpSocket> socket = open[i].socket;
                open.removeAt(i);
                if (socket)
                    socket->abort();
                return true;
            }
        }
        return false;
    }

    OverlayLimits limits;
    QList<Tracked> open;
};

class LoopbackTcpServer : public QTcpServer {
public:
    // Holds the budget by reference: both listeners of one OverlayHttp count against the same
    // budget.
    LoopbackTcpServer(ConnectionBudget& budget, QObject* parent)
        : QTcpServer(parent), budget(budget) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        // The socket is parented to this listener until the HTTP server takes it.
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // A refused socket is closed and deleted here, before the HTTP server ever learns of it.
        if (!budget.admit(socket)) {
            socket->abort();
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }

private:
    ConnectionBudget& budget;
};

} // namespace

class OverlayHttp : public QAbstractHttpServer {
public:
    // The built-in page, script and style are read once here; the budget gets its own copy of the
    // owner's limits.
    explicit OverlayHttp(OverlayServer& owner)
        : owner(owner), budget(owner.limits),
          page(resourceBytes(QStringLiteral(":/overlay/overlay.html"))),
          script(resourceBytes(QStringLiteral(":/overlay/overlay.js"))),
          style(resourceBytes(QStringLiteral(":/overlay/overlay.css"))) {}

    ConnectionBudget& connectionBudget() { return budget; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        // Every request, whatever its route, ends the header deadline.
        budget.requestArrived(socket);
        const bool upgrade = hasToken(request.value("connection"), "upgrade") &&
                             hasToken(request.value("upgrade"), "websocket");
        // A refused upgrade returns false and ends in missingHandler's 403. An accepted one is
        // left to the base class, whose channels reach OverlayServer::adoptPages.
        if (upgrade)
            return owner.pagesServed_ && pushChannelAllowed(request);
        // Tried before respond's Host and method checks; judgeRemoteRequest gets the Host and
        // Origin values itself.
        if (answerRemote(request, socket))
            return true;
        respond(request, socket);
        return true;
    }

    // Only a refused push channel request comes here: every other request is answered above.
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QHttpServerResponder responder = makeResponder(request, socket);
        reply(responder, "refused\n", "text/plain", Status::Forbidden);
    }

private:
    static void reply(QHttpServerResponder& responder, const QByteArray& body, const char* type,
                      Status status = Status::Ok) {
        // Every answer carries an explicit length plus no-store, nosniff and no-referrer headers;
        // a 401 also names the Bearer scheme.
        responder.writeStatusLine(status);
        if (status == Status::Unauthorized)
            responder.writeHeader("WWW-Authenticate", "Bearer");
        responder.writeHeader("Content-Type", type);
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("X-Content-Type-Options", "nosniff");
        responder.writeHeader("Referrer-Policy", "no-referrer");
        responder.writeBody(body);
    }

    bool hostAllowed(const QHttpServerRequest& request) const {
        // Exactly one Host header: request.value gives only one value, so a second Host header
        // would otherwise go unchecked.
        int hosts = 0;
        for (const auto& header : request.headers())
            if (header.first.compare("host", Qt::CaseInsensitive) == 0)
                ++hosts;
        return hosts == 1 && isOverlayHostAllowed(request.value("host"), owner.port_);
    }

    bool pushChannelAllowed(const QHttpServerRequest& request) const {
        // A push channel is only a GET of /ws with one allowed Host and an allowed or absent
        // Origin.
        return request.method() == QHttpServerRequest::Method::Get &&
               request.url().path() == QLatin1String("/ws") && hostAllowed(request) &&
               isOverlayOriginAllowed(request.value("origin"), owner.port_);
    }

    static int headerCount(const QHttpServerRequest& request, QByteArrayView name) {
        int count = 0;
        for (const auto& header : request.headers())
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                ++count;
        return count;
    }

    // Only GET and POST reach the remote rules by name; any other method arrives there as "OTHER".
    static QByteArray methodName(QHttpServerRequest::Method method) {
        switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        default:
            return "OTHER";
        }
    }

    // The remote control's requests (under /api/); false for every other request.
    bool answerRemote(const QHttpServerRequest& request, QTcpSocket* socket) {
        RemoteRequest r;
        r.method = methodName(request.method());
        r.path = request.url().path();
        r.hostHeaders = headerCount(request, "host");
        r.host = request.value("host");
        r.origin = request.value("origin");
        r.authorizationHeaders = headerCount(request, "authorization");
        r.authorization = request.value("authorization");
        // While no isCommand function is set, no name counts as a command.
        const auto isCommand = [this](const QString& name) {
            return owner.remote_.isCommand && owner.remote_.isCommand(name);
        };
        // The verdict chooses the route, and for a refusal the status and error text, from the
        // gathered header values, the port and the token.
        const RemoteVerdict verdict =
            judgeRemoteRequest(r, owner.port_, owner.remote_.token, isCommand);
        if (verdict.route == RemoteRoute::NotRemote)
            return false;
        QHttpServerResponder responder = makeResponder(request, socket);
        const char* json = "application/json; charset=utf-8";
        switch (verdict.route) {
        case RemoteRoute::State:
            reply(responder, remoteStateAnswer(owner.show), json);
            break;
        case RemoteRoute::Action: {
            // The press callback given to setRemote runs the command and reports whether it was
            // done, and why not.
            const auto [done, reason] = owner.remote_.press(verdict.command);
            reply(responder, remoteCommandAnswer(verdict.command, done, reason), json);
            break;
        }
        default:
            reply(responder, remoteErrorAnswer(verdict.error), json,
                  static_cast<Status>(verdict.status));
        }
        return true;
    }

    void respond(const QHttpServerRequest& request, QTcpSocket* socket) {
        QHttpServerResponder responder = makeResponder(request, socket);
        // Host is checked before the method, so a foreign Host gets 403 even on a POST.
        if (!hostAllowed(request)) {
            reply(responder, QByteArray("refused\n"), "text/plain", Status::Forbidden);
            return;
        }
        if (request.method() != QHttpServerRequest::Method::Get) {
            reply(responder, QByteArray(), "text/plain", Status::MethodNotAllowed);
            return;
        }
        // Exact names only: nothing in the request ever becomes a file path.
        const QString path = request.url().path();
        // While pages are off, every path gets 404.
        if (!owner.pagesServed_)
            reply(responder, QByteArray("not found\n"), "text/plain", Status::NotFound);
        else if (path == QLatin1String("/"))
            reply(responder, page, "text/html; charset=utf-8");
        else if (path == QLatin1String("/overlay.js"))
            reply(responder, script, "text/javascript; charset=utf-8");
        else if (path == QLatin1String("/overlay.css"))
            reply(responder, style, "text/css; charset=utf-8");
        else if (path == QLatin1String("/lumicue.css"))
            reply(responder, userStylesheet(), "text/css; charset=utf-8");
        else
            reply(responder, QByteArray("not found\n"), "text/plain", Status::NotFound);
    }

    // Read at every request, so an edit shows on the page's next load. Only a regular file of
    // its own: a link could hand any file the program may read to any local client.
    QByteArray userStylesheet() const {
        // Without a stylesheet path the answer is an empty 200 stylesheet.
        if (owner.stylesheetPath.isEmpty())
            return {};
        const qint64 max = owner.limits.maxStylesheetBytes;
        const QByteArray tooLarge =
            QByteArrayLiteral("/* lumicue.css is too large and was not applied */\n");
#ifdef Q_OS_WIN
        const QFileInfo info(owner.stylesheetPath);
        // On Windows the path is inspected before opening: a link, a shortcut or anything but a
        // regular file gives an empty body.
        if (info.isSymLink() || info.isShortcut() || !info.isFile())
            return {};
        if (info.size() > max)
            return tooLarge;
        QFile file(owner.stylesheetPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
#else
        // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps the open
        // from waiting on a FIFO. The checks below run on the opened descriptor, so the file
        // checked is the file read.
        const int fd = ::open(QFile::encodeName(owner.stylesheetPath).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return {};
        struct stat status {};
        // A link count other than one refuses a file that has a second hard link.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
            ::close(fd);
            return {};
        }
        // An oversized file is replaced by a CSS comment, so the page still gets a valid
        // stylesheet.
        if (status.st_size > max) {
            ::close(fd);
            return tooLarge;
        }
        QFile file;
        // AutoCloseHandle passes the descriptor to QFile, which closes it from then on.
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return {};
        }
#endif
        // read(max) still bounds the read if the file grew after the size check.
        return file.read(max);
    }

    OverlayServer& owner;
    ConnectionBudget budget;
    const QByteArray page;
    const QByteArray script;
    const QByteArray style;
};

QString overlayPortBusyMessage(int port) {
    return QStringLiteral("オーバーレイのポート %1 はほかのプログラムが使っています。"
                          "ほかのポート番号を選ぶか、そのプログラムを終了してください。")
        .arg(port);
}

OverlayServer::OverlayServer(const ShowState& show, QString stylesheetPath, QObject* parent,
                             OverlayLimits limits)
    : QObject(parent), show(show), stylesheetPath(std::move(stylesheetPath)), limits(limits) {
    // Each change of the show state is pushed to every open page.
    connect(&show, &ShowState::changed, this, &OverlayServer::sendState);
}

OverlayServer::~OverlayServer() {
    stop();
}

bool OverlayServer::isRunning() const {
    return http != nullptr;
}

// Turning pages off closes every open push channel; pagesChanged fires only if there were some.
// Turning them on affects no existing connection.
void OverlayServer::setPagesServed(bool served) {
    pagesServed_ = served;
    if (!served && closePages())
        emit pagesChanged();
}

bool OverlayServer::closePages() {
    // Copies and clears the list first. Each page's connections to this object are cut before the
    // abort, so its disconnected signal no longer reaches dropPage.
    const QList<QWebSocket*> open = pages;
    pages.clear();
    for (QWebSocket* page : open) {
        page->disconnect(this);
        page->abort();
        page->deleteLater();
    }
    return !open.isEmpty();
}

void OverlayServer::setRemote(Remote remote) {
    remote_ = std::move(remote);
}

QString OverlayServer::pageUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_);
}

// Any running server is stopped first, so a second start moves the server to the new port.
bool OverlayServer::start(std::uint16_t port, QString* error) {
    stop();
    auto server = std::make_unique<OverlayHttp>(*this);
    // Each failure path returns before http is assigned, so the unique_ptr destroys the half-built
    // server and the listeners parented to it.
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    auto* v4 = new LoopbackTcpServer(server->connectionBudget(), server.get());
    // Port 0 would let the system choose; serverPort then gives the port actually bound.
    if (!v4->listen(QHostAddress::LocalHost, port)) {
        if (v4->serverError() == QAbstractSocket::AddressInUseError)
            return fail(overlayPortBusyMessage(port));
        return fail(QStringLiteral("オーバーレイを始められません（ポート %1：%2）。")
                        .arg(port)
                        .arg(v4->errorString()));
    }
    const std::uint16_t chosen = v4->serverPort();
    auto* v6 = new LoopbackTcpServer(server->connectionBudget(), server.get());
    if (!v6->listen(QHostAddress::LocalHostIPv6, chosen)) {
        // A machine without IPv6 has no ::1; a port taken there is taken.
        if (v6->serverError() == QAbstractSocket::AddressInUseError)
            return fail(overlayPortBusyMessage(chosen));
        delete v6;
        v6 = nullptr;
    }
    // Bound only after both listens are settled, so a failed start leaves nothing bound.
    server->bind(v4);
    if (v6)
        server->bind(v6);
    connect(server.get(), &QAbstractHttpServer::newWebSocketConnection, this,
            &OverlayServer::adoptPages);
    http = std::move(server);
    // The Host and Origin checks and pageUrl use this; it is 0 while stopped.
    port_ = chosen;
    if (error)
        error->clear();
    return true;
}

void OverlayServer::stop() {
    const bool hadPages = closePages();
    // Destroying OverlayHttp also destroys the listeners parented to it.
    http.reset();
    port_ = 0;
    if (hadPages)
        emit pagesChanged();
}

void OverlayServer::adoptPages() {
    // Drains every pending channel; the http check stops the loop once the server has been reset.
    while (http && http->hasPendingWebSocketConnections()) {
        // Ownership leaves the HTTP server here and passes to this object through setParent.
        QWebSocket* page = http->nextPendingWebSocketConnection().release();
        page->setParent(this);
        // Both a whole message and one frame are capped at maxIncomingMessageBytes, 1024 bytes by
        // default.
        page->setMaxAllowedIncomingMessageSize(limits.maxIncomingMessageBytes);
        page->setMaxAllowedIncomingFrameSize(limits.maxIncomingMessageBytes);
        connect(page, &QWebSocket::disconnected, this, [this, page] { dropPage(page); });
        pages.append(page);
        // The whole state at once: a page that (re)connects needs nothing else.
        page->sendTextMessage(QString::fromUtf8(overlayMessage(overlayViewOf(show))));
        emit pagesChanged();
    }
}

void OverlayServer::dropPage(QWebSocket* page) {
    // A page that closePages already removed is not found, so nothing is deleted twice.
    if (pages.removeOne(page)) {
        page->deleteLater();
        emit pagesChanged();
    }
}

void OverlayServer::sendState() {
    // Nothing to build while no page listens.
    if (pages.isEmpty())
        return;
    // Built once and sent unchanged to each page.
    const QString message = QString::fromUtf8(overlayMessage(overlayViewOf(show)));
    for (QWebSocket* page : std::as_const(pages))
        page->sendTextMessage(message);
    // Emitted only when at least one page was sent the state.
    emit stateSent();
}

} // namespace lumicue
