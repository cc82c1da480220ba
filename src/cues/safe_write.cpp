#include "cues/safe_write.h"

#include "cues/native_file_name.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumicue {

namespace {

QString saveFailure(const QString& path, const QString& reason) {
    return QStringLiteral("ファイルを保存できません: %1\n%2\n元のファイルは変更していません。")
        .arg(path, reason);
}

// QSaveFile whose flush also asks the system to put the bytes on disk: commit() syncs too, but
// does not look at the answer.
class SyncedSaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;
    bool flush() {
        if (!QSaveFile::flush())
            return false;
#ifndef Q_OS_WIN
        if (::fsync(handle()) != 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
#endif
        return true;
    }
};

std::optional<QString> writeThroughSaveFile(const QString& path, const QByteArray& bytes) {
    SyncedSaveFile file(path);
    // Never fall back to writing the target in place: a failure half-way would damage it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return saveFailure(path, file.errorString());
    if (const auto reason = writeAllThenCommit(file, bytes))
        return saveFailure(path, *reason);
    return std::nullopt;
}

#ifndef Q_OS_WIN
QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// What QSaveFile does, for a name it cannot spell: a temporary file beside the target (a link
// followed to it), written, flushed to disk, then renamed over the target.
std::optional<QString> writeThroughNativeName(const QString& path, const QByteArray& native,
                                              const QByteArray& bytes) {
    QByteArray target = native;
    struct stat status {};
    const bool exists = ::stat(native.constData(), &status) == 0;
    if (exists) {
        char* resolved = ::realpath(native.constData(), nullptr);
        if (!resolved)
            return saveFailure(path, systemReason());
        target = resolved;
        std::free(resolved);
    }
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash == 0 ? 1 : slash);
    const QByteArray base = target.mid(slash + 1);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return saveFailure(path, systemReason());
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QByteArrayLiteral(".lumicue-save-") +
                    QByteArray::number(QRandomGenerator::global()->generate(), 16);
        fd = ::openat(dirFd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const QString reason = systemReason();
        ::close(dirFd);
        return saveFailure(path, reason);
    }
    bool ok = !exists || ::fchmod(fd, status.st_mode & 07777) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::renameat(dirFd, temporary.constData(), dirFd, base.constData()) == 0;
    const QString reason = ok ? QString() : systemReason();
    if (!ok)
        ::unlinkat(dirFd, temporary.constData(), 0);
    ::close(dirFd);
    if (!ok)
        return saveFailure(path, reason);
    return std::nullopt;
}
#endif

} // namespace

std::optional<QString> writeFileSafely(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return QStringLiteral("ファイル名が空のため保存できません。");
    const QString folder = QStringLiteral("同じ名前のフォルダーがあります。");
    // Renaming over a pipe, socket or device would replace it with a plain file (a device
    // node such as /dev/null, when run as root) and report success.
    const QString notRegular = QStringLiteral("通常のファイルではないため上書きできません。");
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.isDir())
        return saveFailure(path, folder);
    if (info.exists() && !info.isFile())
        return saveFailure(path, notRegular);
    return writeThroughSaveFile(path, bytes);
#else
    const QByteArray native = fileNameToNative(path);
    struct stat status {};
    if (::stat(native.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return saveFailure(path, folder);
        if (!S_ISREG(status.st_mode))
            return saveFailure(path, notRegular);
    }
    if (holdsKeptBytes(path))
        return writeThroughNativeName(path, native, bytes);
    return writeThroughSaveFile(path, bytes);
#endif
}

} // namespace lumicue
