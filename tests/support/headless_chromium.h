#pragma once
// Headless Chromium as a streaming program's browser source would run it: it loads a page and
// the test reads the page's DOM through the DevTools protocol (a WebSocket on loopback).
// (--default-background-color leaves headless Chromium without a page: not used.)
// Everything is bounded in time; a machine without Chromium, or where it does not start, makes
// start() return false with the reason, for a skip.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <optional>

namespace lumicue::testing {

class HeadlessChromium {
public:
    HeadlessChromium() {
        QObject::connect(&devtools, &QWebSocket::textMessageReceived, [this](const QString& m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.contains(QStringLiteral("id")))
                replies.insert(o.value(QStringLiteral("id")).toInt(), o);
        });
    }
    ~HeadlessChromium() {
        devtools.abort();
        // A clean exit takes Chromium's helper processes with it; they write into the profile
        // while they go, so the profile is removed once they are done.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
        // Its network process still writes its state just after the browser has gone.
        QTest::qWait(500);
        for (int attempt = 0; attempt < 20 && !profile.remove(); ++attempt)
            QTest::qWait(50);
    }

    // Starts Chromium on the page and attaches to it. `why` says what failed.
    bool start(const QString& url, QString* why, int width = 1280, int height = 240) {
        QString program = qEnvironmentVariable("LUMICUE_CHROMIUM");
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (program.isEmpty())
            return fail(why, QStringLiteral("chromium not found"));
        if (!profile.isValid())
            return fail(why, QStringLiteral("no temporary folder"));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                                QStringLiteral("--no-default-browser-check"),
                                QStringLiteral("--disable-extensions"),
                                QStringLiteral("--disable-background-networking"),
                                QStringLiteral("--disable-dev-shm-usage"),
                                QStringLiteral("--hide-scrollbars"),
                                QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                                QStringLiteral("--user-data-dir=") + profile.path(),
                                QStringLiteral("--remote-debugging-port=0"), url});
        if (!process.waitForStarted(10'000))
            return fail(why, QStringLiteral("chromium did not start: ") + process.errorString());
        // Chromium writes its DevTools port into the profile once it listens.
        const QString portFile = profile.filePath(QStringLiteral("DevToolsActivePort"));
        int port = 0;
        if (!QTest::qWaitFor(
                [&] {
                    QFile file(portFile);
                    if (process.state() == QProcess::NotRunning || !file.open(QIODevice::ReadOnly))
                        return process.state() == QProcess::NotRunning;
                    port = file.readLine().trimmed().toInt();
                    return port > 0;
                },
                60'000) ||
            port <= 0)
            return fail(why, QStringLiteral("chromium gave no DevTools port: ") +
                                 QString::fromLocal8Bit(process.readAll().right(300)));
        // The port is written before the first page exists, and the page's first target is
        // replaced once the page's own site loads: attach to the one showing the page.
        QString pageSocket;
        (void)QTest::qWaitFor(
            [&] {
                pageSocket = pageDebuggerUrl(port, url);
                return !pageSocket.isEmpty() || process.state() == QProcess::NotRunning;
            },
            20'000);
        if (pageSocket.isEmpty())
            return fail(why, QStringLiteral("chromium listed no page"));
        devtools.open(QUrl(pageSocket));
        if (!QTest::qWaitFor([&] { return devtools.state() == QAbstractSocket::ConnectedState; },
                             10'000))
            return fail(why, QStringLiteral("DevTools connection to %1 failed: ").arg(pageSocket) +
                                 devtools.errorString());
        // Headless Chromium's viewport is not the window size: set it as a browser source's.
        if (!call(QStringLiteral("Emulation.setDeviceMetricsOverride"), {{"width", width},
                                                                         {"height", height},
                                                                         {"deviceScaleFactor", 1},
                                                                         {"mobile", false}}))
            return fail(why, QStringLiteral("viewport not set: ") + lastError);
        return true;
    }

    // The value of a JavaScript expression in the page, or nothing when it threw or timed out.
    std::optional<QJsonValue> evaluate(const QString& expression, int timeoutMs = 10'000) {
        const auto result = call(QStringLiteral("Runtime.evaluate"),
                                 {{"expression", expression}, {"returnByValue", true}}, timeoutMs);
        if (!result || result->contains(QStringLiteral("exceptionDetails")))
            return std::nullopt;
        return result->value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
    }

    QString text(const QString& expression) {
        const auto value = evaluate(expression);
        return value ? value->toString() : QStringLiteral("<no value>");
    }

    // Waits while the event loop runs until the expression is true in the page.
    bool waitFor(const QString& expression, int timeoutMs = 10'000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            const auto value = evaluate(expression, timeoutMs);
            if (value && value->toBool())
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    // A PNG of the page as shown.
    QByteArray screenshot() {
        const auto result = call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}});
        if (!result)
            return {};
        return QByteArray::fromBase64(result->value(QStringLiteral("data")).toString().toLatin1());
    }

    // The DevTools command's result, after the event loop ran until it came.
    std::optional<QJsonObject> call(const QString& method, const QJsonObject& params,
                                    int timeoutMs = 10'000) {
        const int id = ++lastId;
        devtools.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", params}})
                .toJson(QJsonDocument::Compact)));
        if (!QTest::qWaitFor([&] { return replies.contains(id); }, timeoutMs)) {
            lastError =
                method + QStringLiteral(": no answer; DevTools connection ") +
                (devtools.state() == QAbstractSocket::ConnectedState ? QStringLiteral("open")
                                                                     : QStringLiteral("closed")) +
                (process.state() == QProcess::NotRunning
                     ? QStringLiteral("; chromium ended: ") +
                           QString::fromLocal8Bit(process.readAll().right(1500))
                     : QString());
            return std::nullopt;
        }
        const QJsonObject reply = replies.take(id);
        if (reply.contains(QStringLiteral("error"))) {
            lastError = method + QLatin1Char(' ') +
                        QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
            return std::nullopt;
        }
        return reply.value(QStringLiteral("result")).toObject();
    }

    // What went wrong with the last command, for a failure's message.
    QString lastError;

private:
    static bool fail(QString* why, const QString& reason) {
        if (why)
            *why = reason;
        return false;
    }

    // GET /json/list on the DevTools port: the WebSocket address of the page showing url.
    static QString pageDebuggerUrl(int port, const QString& url) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                             10'000))
            return {};
        // Chromium builds the page's address from this Host header.
        socket.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                     "\r\nConnection: close\r\n\r\n");
        QByteArray data;
        QJsonArray targets;
        (void)QTest::qWaitFor(
            [&] {
                data += socket.readAll();
                const qsizetype end = data.indexOf("\r\n\r\n");
                if (end >= 0) {
                    QJsonParseError error{};
                    targets = QJsonDocument::fromJson(data.mid(end + 4), &error).array();
                    if (error.error == QJsonParseError::NoError)
                        return true;
                }
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            10'000);
        for (const QJsonValue& target : targets)
            if (target.toObject().value(QStringLiteral("type")).toString() == "page" &&
                target.toObject().value(QStringLiteral("url")).toString() == url)
                return target.toObject().value(QStringLiteral("webSocketDebuggerUrl")).toString();
        return {};
    }

    QTemporaryDir profile;
    QProcess process;
    QWebSocket devtools;
    QHash<int, QJsonObject> replies;
    int lastId = 0;
};

} // namespace lumicue::testing
