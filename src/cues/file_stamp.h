#pragma once
// Whether a file changed on disk since it was read or written: its size and modification time.

#include <QString>

namespace lumicue {

struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path);

} // namespace lumicue
