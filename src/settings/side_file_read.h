#pragma once
// Reading the files beside the program (settings, guidance, phrases) at start.

#include <QByteArray>
#include <QString>

namespace lumicue {

// Side files are a few kilobytes of text. More than this is refused, so a huge file cannot
// hold up the start or fill the memory.
inline constexpr qint64 kMaxSideFileBytes = 1024 * 1024;

struct SideFileBytes {
    enum class Status { Missing, Loaded, Refused };
    Status status = Status::Missing;
    QByteArray bytes; // when Loaded
    QString error;    // when Refused: fit for the user
};

// A missing file is Missing. Anything but a regular file (a pipe would block the start for
// good, a device such as /dev/zero never ends) is Refused without being read, as is a file
// that cannot be read or holds more than maxBytes.
SideFileBytes readSideFile(const QString& path, qint64 maxBytes = kMaxSideFileBytes);

} // namespace lumicue
