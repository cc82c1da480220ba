#pragma once
// A D-Bus session bus of the test's own (dbus-daemon on a folder of its own, nothing
// activatable on it), ended with the object; and a fake service on it that answers every call
// to its names through the test's handler and records what it was asked.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <functional>
#include <mutex>

namespace lumicue::testing {

class PrivateBus {
public:
    PrivateBus() {
        if (!folder_.isValid())
            return;
        const QString config = folder_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(
            QStringLiteral(
                R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=%1</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
)")
                .arg(folder_.path())
                .toUtf8());
        file.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000))
            return;
        // Before any application object may exist: no event loop.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000))
            daemon_.kill();
        daemon_.waitForFinished(1000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

    // A new connection of its own to this bus.
    QDBusConnection connect() {
        const QString name = QStringLiteral("lumicue-test-") + QUuid::createUuid().toString();
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// Owns bus names and answers every call on every path below "/" through answer(): return the
// reply (message.createReply(...) or createErrorReply(...)). Calls are kept in order.
class FakeService : public QDBusVirtualObject {
public:
    using Answer = std::function<QDBusMessage(const QDBusMessage&)>;

    FakeService(QDBusConnection bus, const QStringList& names) : bus_(std::move(bus)) {
        for (const QString& n : names)
            bus_.registerService(n);
        bus_.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
    }
    ~FakeService() override {
        bus_.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    }

    void setAnswer(Answer answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

    std::vector<QDBusMessage> calls(const QString& member = {}) const {
        std::lock_guard lock(mutex_);
        std::vector<QDBusMessage> out;
        for (const QDBusMessage& m : calls_)
            if (member.isEmpty() || m.member() == member)
                out.push_back(m);
        return out;
    }

    // A signal from the service, as the real one sends it.
    bool emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QList<QVariant>& args) {
        QDBusMessage s = QDBusMessage::createSignal(path, interface, name);
        s.setArguments(args);
        return bus_.send(s);
    }

    QDBusConnection& bus() { return bus_; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(message);
            answer = answer_;
        }
        QDBusMessage reply = answer ? answer(message) : message.createReply();
        QDBusConnection(connection).send(reply);
        if (after_)
            std::exchange(after_, nullptr)();
        return true;
    }

    // Runs once after the reply to the call being answered has gone out (a portal's Response
    // follows its request's reply). Set from answer().
    void afterReply(std::function<void()> then) { after_ = std::move(then); }

private:
    QDBusConnection bus_;
    mutable std::mutex mutex_;
    Answer answer_;
    std::function<void()> after_;
    std::vector<QDBusMessage> calls_;
};

} // namespace lumicue::testing
