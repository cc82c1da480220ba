#include "app/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#ifdef LUMICUE_HAVE_LOCAL_SERVER
#include <QLocalServer>
#include <QLocalSocket>
#endif

namespace lumicue {
namespace {

QString serverNameFor(const QString& key, const QString& folder) {
#if defined(Q_OS_UNIX)
    // A socket in the user's own folder rather than in /tmp, where another user could take
    // the name first; Unix socket paths are short, so a long folder falls back to the name.
    const QString inFolder = folder + QStringLiteral("/") + key + QStringLiteral(".sock");
    if (QFile::encodeName(inFolder).size() < 100)
        return inFolder;
#else
    Q_UNUSED(folder);
#endif
    return QStringLiteral("lumicue-") + key;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent), serverName_(serverNameFor(key, folder)),
      lock_(folder + QStringLiteral("/") + key + QStringLiteral(".lock")) {
    QDir().mkpath(folder);
    // A lock left by a crash names a process that is gone: QLockFile takes it over then.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    if (!lock_.tryLock(0))
        return false;
#ifdef LUMICUE_HAVE_LOCAL_SERVER
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock: a name still there is left from a crash.
    QLocalServer::removeServer(serverName_);
    if (server_->listen(serverName_))
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
#endif
    return true;
}

void SingleInstance::serveConnection() {
#ifdef LUMICUE_HAVE_LOCAL_SERVER
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QJsonArray list = QJsonDocument::fromJson(socket->readLine()).array();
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

QStringList filesFromCommandLine(const QStringList& arguments) {
    static const QStringList withValue = {QStringLiteral("--backend"),
                                          QStringLiteral("--overlay-port")};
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
