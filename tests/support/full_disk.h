#pragma once
// A small tmpfs that is made full, for writes that must fail the way they fail on a full disk.
// It is mounted in a mount namespace of this test process only (children share it), so a test
// that dies leaves no mount behind. Needs root (CI runs as root); otherwise reason() says why.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>

#ifdef __linux__
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace lumicue::testing {

class FullDisk {
public:
    FullDisk() {
#ifdef __linux__
        if (!dir_.isValid()) {
            reason_ = "no temporary folder";
            return;
        }
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!ownNamespace) {
            reason_ = std::string("no mount namespace: ") + std::strerror(errno);
            return;
        }
        const QByteArray where = QFile::encodeName(dir_.path());
        if (::mount("lumicue-full", where.constData(), "tmpfs", 0, "size=1m,mode=0700") != 0) {
            reason_ = std::string("tmpfs not mounted: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
#else
        reason_ = "tmpfs is Linux only";
#endif
    }
    ~FullDisk() {
#ifdef __linux__
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ready() const {
        return mounted_;
    }
    const std::string& reason() const {
        return reason_;
    }
    QString filePath(const QString& name) const {
        return dir_.filePath(name);
    }

    // A file put there while room is left (the good old file a write must not replace).
    bool place(const QString& name, const QByteArray& bytes) const {
        QFile file(filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    }

    // No more writes at all, as on a folder the system mounted read-only.
    bool makeReadOnly() const {
#ifdef __linux__
        return ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
        return false;
#endif
    }

    // Takes every byte that is left.
    bool fill() const {
#ifdef __linux__
        const int fd = ::open(QFile::encodeName(filePath(".fill")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        const bool full = errno == ENOSPC;
        // The last partial block, byte by byte.
        while (full && ::write(fd, block, 1) > 0) {
        }
        ::close(fd);
        return full;
#else
        return false;
#endif
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    std::string reason_;
};

} // namespace lumicue::testing
