#pragma once
// One Lumicue per user and desktop: the first start holds a lock and listens; a later start
// hands the files it was given to the first and ends, so two copies never fight over the
// settings file and the clipboard.

#include <QLockFile>
#include <QObject>
#include <QStringList>

class QLocalServer;

namespace lumicue {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: one per user and display (session_key.h); folder: where the lock lies.
    SingleInstance(const QString& key, const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one of its desktop; it then takes hand-overs.
    bool claim();
    // Gives the files (possibly none) to the running one; true once it has taken them.
    bool handOver(const QStringList& files, int timeoutMs = 5000);

signals:
    // A later start handed these over (empty: it only asked to come to the front).
    void handedOver(const QStringList& files);

private:
    void serveConnection();

    QString serverName_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr; // a child: absent where Qt has no local sockets
};

// The files named on the command line: every argument after the program that is not an
// option (options that take a value, "--backend x", take the next argument with them).
QStringList filesFromCommandLine(const QStringList& arguments);

} // namespace lumicue
