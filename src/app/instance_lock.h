#pragma once
// The lock of one Lumicue per desktop, held by the system for the open file: it goes when the
// process ends however it ends, so what a crash, a power cut or another machine left in the
// file never keeps the next start out.

#include <QString>

namespace lumicue {

class InstanceLock {
public:
    enum class State {
        Held,     // this process holds it
        Taken,    // another process holds it now
        Unusable, // no lock can be had here (read-only or missing folder...): see error()
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State acquire();
    bool held() const;
    // The system's reason when the lock was unusable.
    const QString& error() const { return error_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    QString error_;
#ifdef Q_OS_WIN
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace lumicue
