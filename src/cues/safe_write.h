#pragma once
// Every file Lumicue writes (scripts, LRC, the autosave, settings, the converter's output) goes
// through here: a temporary file beside the target, renamed over it only once every byte is
// written and flushed, so a full disk or a cut write never replaces the old file.

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumicue {

// Writes bytes through a temporary file in the target's folder and renames it over the target
// only when everything was written and flushed; a link is followed to its target. Returns the
// message for the user on failure, with the old file left untouched.
std::optional<QString> writeFileSafely(const QString& path, const QByteArray& bytes);

// The steps on a device shaped like QSaveFile (write, flush, commit, cancelWriting,
// errorString): a short write or a failed flush cancels instead of committing, because a
// buffered write reports a full disk only when the buffer goes out, and commit() does not
// check that in every Qt version. Returns the device's reason on failure.
template <class SaveDevice>
std::optional<QString> writeAllThenCommit(SaveDevice& file, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
        done += n;
    }
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace lumicue
