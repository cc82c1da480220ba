#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#ifdef LUMICUE_HAVE_LOCAL_SERVER
#include <QLocalServer>
#include <QLocalSocket>
#endif

namespace lumicue {
namespace {

QString serverNameFor(const QString& key, const QString& folder) {
#if defined(Q_OS_UNIX)
    // A socket in the user's own folder, never a shared one where another user could take
    // the name first; a name too long for a socket is shortened to a digest of the key.
    QString inFolder = folder + QStringLiteral("/") + key + QStringLiteral(".sock");
    if (QFile::encodeName(inFolder).size() >= 100)
        inFolder =
            folder + QStringLiteral("/") +
            QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(16)) +
            QStringLiteral(".sock");
    return inFolder;
#else
    Q_UNUSED(folder);
    return QStringLiteral("lumicue-") + key;
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent), serverName_(serverNameFor(key, folder)),
      lock_(folder.isEmpty() ? QString()
                             : folder + QStringLiteral("/") + key + QStringLiteral(".lock")) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    lockState_ = lock_.acquire();
    if (lockState_ != InstanceLock::State::Held)
        return false;
#ifdef LUMICUE_HAVE_LOCAL_SERVER
    if (server_)
        return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock: a name still there is left from a crash.
    QLocalServer::removeServer(serverName_);
    if (server_->listen(serverName_))
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
#endif
    return true;
}

SingleInstance::Start SingleInstance::start(const QStringList& files, int answerMs) {
    if (claim())
        return {Role::First, {}};
    const QString autosaveOff =
        QStringLiteral("自動保存は止めています。作業はこまめに「保存」してください。");
    if (lockState_ == InstanceLock::State::Unusable)
        return {Role::Alone, QStringLiteral("起動を確かめるファイルを作れません（%1: %2）。%3")
                                 .arg(lock_.path(), lock_.error(), autosaveOff)};
    QDeadlineTimer deadline(answerMs);
    do {
        if (handOver(files, static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
            return {Role::HandedOver, {}};
        // Gone meanwhile (it ended or crashed): the lock is free now.
        if (claim())
            return {Role::First, {}};
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return {Role::Alone,
            QStringLiteral("ほかのルミキューが起動しているようですが応答がないため、このまま起動"
                           "しました。%1")
                .arg(autosaveOff)};
}

void SingleInstance::serveConnection() {
#ifdef LUMICUE_HAVE_LOCAL_SERVER
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A line that never ends would grow without bound.
                if (socket->bytesAvailable() > kMaxHandOverBytes)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxHandOverBytes + 1);
            if (!line.endsWith('\n')) {
                socket->abort();
                return;
            }
            if (const std::optional<QString> action = actionFromRequestLine(line)) {
                const ActionAnswer answer =
                    actionHandler_
                        ? actionHandler_(*action)
                        : ActionAnswer{
                              false, QStringLiteral(
                                         "起動中のルミキューはまだコマンドを受け付けていません。")};
                socket->write(actionAnswerLine(answer));
                socket->flush();
                return;
            }
            const QJsonArray list = QJsonDocument::fromJson(line).array();
            QStringList files;
            for (const QJsonValue& value : list)
                files << value.toString();
            socket->write("ok\n");
            socket->flush();
            emit handedOver(files);
        });
    }
#endif
}

bool SingleInstance::handOver(const QStringList& files, int timeoutMs) {
#ifdef LUMICUE_HAVE_LOCAL_SERVER
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Absolute: the running copy has its own working folder.
    QJsonArray list;
    for (const QString& file : files)
        list.append(QFileInfo(file).absoluteFilePath());
    socket.write(QJsonDocument(list).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.readLine() == "ok\n";
#else
    Q_UNUSED(files);
    Q_UNUSED(timeoutMs);
    return false;
#endif
}

void SingleInstance::setActionHandler(std::function<ActionAnswer(const QString&)> handler) {
    actionHandler_ = std::move(handler);
}

ActionOutcome SingleInstance::sendAction(const QString& name, QString* reason, int timeoutMs) {
#ifdef LUMICUE_HAVE_LOCAL_SERVER
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return ActionOutcome::NotRunning;
    socket.write(actionRequestLine(name));
    if (!socket.waitForBytesWritten(timeoutMs))
        return ActionOutcome::NoAnswer;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return ActionOutcome::NoAnswer;
    const std::optional<ActionAnswer> answer = actionAnswerFromLine(socket.readLine());
    if (!answer)
        return ActionOutcome::NoAnswer;
    if (reason)
        *reason = answer->reason;
    return answer->done ? ActionOutcome::Done : ActionOutcome::Refused;
#else
    Q_UNUSED(name);
    Q_UNUSED(reason);
    Q_UNUSED(timeoutMs);
    return ActionOutcome::NotRunning;
#endif
}

QStringList filesFromCommandLine(const QStringList& arguments) {
    static const QStringList withValue = {
        QStringLiteral("--backend"), QStringLiteral("--overlay-port"), QStringLiteral("--action")};
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QStringLiteral("--")) {
            files += arguments.mid(i + 1);
            break;
        }
        if (arg.startsWith(u'-')) {
            if (withValue.contains(arg))
                ++i;
            continue;
        }
        files << arg;
    }
    return files;
}

} // namespace lumicue
