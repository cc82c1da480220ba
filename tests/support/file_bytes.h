#pragma once
// Test files written as bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace lumicue::testing {

// Replaces the file's contents; false when they could not be written whole.
[[nodiscard]] inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file of this size without writing its bytes: a sparse file.
[[nodiscard]] inline bool sparseFile(const QString& path, qint64 size) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
}

} // namespace lumicue::testing
