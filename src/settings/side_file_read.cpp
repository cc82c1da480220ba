#include "settings/side_file_read.h"

#include "cues/script_file.h"

#include <QFileInfo>

namespace lumicue {

SideFileBytes readSideFile(const QString& path, qint64 maxBytes) {
    SideFileBytes result;
    if (!QFileInfo::exists(path))
        return result;
    // The script reader's checks: a regular file, opened without waiting, of a bounded size.
    auto read = readRegularFile(path, maxBytes);
    if (auto* error = std::get_if<ReadError>(&read)) {
        result.status = SideFileBytes::Status::Refused;
        result.error = error->message;
        return result;
    }
    result.status = SideFileBytes::Status::Loaded;
    result.bytes = std::get<QByteArray>(std::move(read));
    return result;
}

} // namespace lumicue
