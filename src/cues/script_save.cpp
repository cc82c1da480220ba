#include "cues/script_save.h"

#include "cues/native_file_name.h"
#include "cues/script_format.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumicue {

QString scriptLineForRow(const CueRow& row) {
    if (row.time.isEmpty())
        return row.text;
    if (!row.mode.isEmpty())
        return QLatin1Char('(') + row.time + QLatin1Char(')') + row.text;
    // After a square tag the reader still takes a round one, so "(00:20)hello" would come
    // back as the row's time and make it display-only. A space in between keeps it text: the
    // reader trims only before the tags, and the row's own trim removes the space again.
    const QLatin1String separator(startsWithDisplayTag(row.text) ? " " : "");
    return QLatin1Char('[') + row.time + QLatin1Char(']') + separator + row.text;
}

QString formatScriptText(const std::vector<CueRow>& rows) {
    QString text;
    for (const CueRow& row : rows) {
        text += scriptLineForRow(row);
        text += QLatin1String("\r\n");
    }
    return text;
}

int rowCountWithoutTrailingEmpty(const std::vector<CueRow>& rows) {
    int count = static_cast<int>(rows.size());
    while (count > 0 && rows[static_cast<std::size_t>(count - 1)].text.isEmpty())
        --count;
    return count;
}

QByteArray encodeScriptFile(const QString& scriptText) {
    QByteArray bytes;
    bytes.reserve(2 + scriptText.size() * 2);
    bytes.append('\xFF').append('\xFE');
    const qsizetype n = scriptText.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = scriptText[i].unicode();
        // Half a character (from a damaged paste) is written as U+FFFD: reading refuses
        // damaged UTF-16, and the saved script must always open again.
        if (QChar::isHighSurrogate(u) && i + 1 < n && scriptText[i + 1].isLowSurrogate()) {
            bytes.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
            u = scriptText[++i].unicode();
        } else if (QChar::isSurrogate(u)) {
            u = QChar::ReplacementCharacter;
        }
        bytes.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
    }
    return bytes;
}

namespace {

QString saveFailure(const QString& path, const QString& reason) {
    return QStringLiteral("ファイルを保存できません: %1\n%2\n元のファイルは変更していません。")
        .arg(path, reason);
}

std::optional<QString> writeThroughSaveFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Never fall back to writing the target in place: a failure half-way would damage it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return saveFailure(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return saveFailure(path, reason);
    }
    if (!file.commit())
        return saveFailure(path, file.errorString());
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

std::optional<QString> writeScriptFile(const QString& path, const std::vector<CueRow>& rows) {
    return writeFileSafely(path, encodeScriptFile(formatScriptText(rows)));
}

} // namespace lumicue
