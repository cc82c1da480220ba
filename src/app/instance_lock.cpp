#include "app/instance_lock.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace lumicue {

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

#ifdef Q_OS_WIN

InstanceLock::~InstanceLock() {
    if (handle_)
        CloseHandle(handle_);
}

bool InstanceLock::held() const {
    return handle_ != nullptr;
}

InstanceLock::State InstanceLock::acquire() {
    if (handle_)
        return State::Held;
    // Opened without sharing: a second open fails until this handle closes, which the system
    // does when the process ends.
    HANDLE h =
        CreateFileW(reinterpret_cast<const wchar_t*>(path_.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
            return State::Taken;
        error_ = QStringLiteral("Windows error %1").arg(code);
        return State::Unusable;
    }
    handle_ = h;
    return State::Held;
}

#else

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceLock::held() const {
    return fd_ >= 0;
}

InstanceLock::State InstanceLock::acquire() {
    if (fd_ >= 0)
        return State::Held;
    const QByteArray native = QFile::encodeName(path_);
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock file we may only read (a read-only folder or file) still takes the lock.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return State::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return State::Taken;
        error_ = QString::fromLocal8Bit(std::strerror(code));
        return State::Unusable;
    }
    fd_ = fd;
    // For a person looking at the folder only; nothing reads it back, and a full disk may
    // leave it empty.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::ftruncate(fd_, 0) == 0 && ::write(fd_, pid.constData(), pid.size()) < 0) {
    }
    return State::Held;
}

#endif

} // namespace lumicue
