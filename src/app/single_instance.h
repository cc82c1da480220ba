#pragma once
// One Lumicue per user and desktop: the first start holds a lock and listens; a later start
// hands the files it was given to the first and ends, so two copies never fight over the
// settings file and the clipboard. A lock or a socket alone is no proof that another copy
// runs: only its answer is.

#include "app/instance_lock.h"

#include "control/action_handover.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QLocalServer;

namespace lumicue {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // A hand-over line longer than this is no hand-over: the connection is dropped.
    static constexpr qsizetype kMaxHandOverBytes = 256 * 1024;

    // key: one per user and display (session_key.h); folder: where the lock and the socket
    // lie, one only this user can enter (instanceFolder()).
    SingleInstance(const QString& key, const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process took the lock and listens for hand-overs.
    bool claim();
    InstanceLock::State lockState() const { return lockState_; }
    // Gives the files (possibly none) to the running one; true once it has taken them.
    bool handOver(const QStringList& files, int timeoutMs = 5000);

    enum class Role {
        First,      // this process is the desktop's Lumicue
        HandedOver, // the running one took the files: this process ends
        Alone,      // no lock, or a holder that does not answer: this runs without autosave
    };
    struct Start {
        Role role = Role::First;
        QString notice; // for Alone: what the performer is told
    };
    // claim(), else handOver(); a holder that gives no answer within answerMs (it may still
    // be starting, so connecting is tried again until then) is not taken for a Lumicue.
    Start start(const QStringList& files, int answerMs = 5000);

    const QString& serverName() const { return serverName_; }

    // Commands a later start hands over (lumicue --action=NAME) are carried out by handler,
    // whose answer goes back to it. Without a handler they are refused.
    void setActionHandler(std::function<ActionAnswer(const QString& name)> handler);
    // Hands one command to the running one and waits until it was carried out or refused
    // (reason: the running one's why).
    ActionOutcome sendAction(const QString& name, QString* reason, int timeoutMs = 5000);

signals:
    // A later start handed these over (empty: it only asked to come to the front).
    void handedOver(const QStringList& files);

private:
    void serveConnection();

    QString serverName_;
    InstanceLock lock_;
    InstanceLock::State lockState_ = InstanceLock::State::Unusable;
    QLocalServer* server_ = nullptr; // a child: absent where Qt has no local sockets
    std::function<ActionAnswer(const QString&)> actionHandler_;
};

// The files named on the command line: every argument after the program that is not an
// option (options that take a value, "--backend x", take the next argument with them).
QStringList filesFromCommandLine(const QStringList& arguments);

} // namespace lumicue
