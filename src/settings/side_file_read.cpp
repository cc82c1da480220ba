#include "settings/side_file_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumicue {

SideFileBytes readSideFile(const QString& path, qint64 maxBytes) {
    SideFileBytes result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    const QString shown = QDir::toNativeSeparators(path);
    result.status = SideFileBytes::Status::Refused;
    if (!info.isFile()) {
        result.error = QStringLiteral("通常のファイルではないため読み込めません: %1").arg(shown);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error =
            QStringLiteral("ファイル \"%1\" を開けません。%2").arg(shown, file.errorString());
        return result;
    }
    // One byte more than allowed tells a file that is too large, even one still growing.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error =
            QStringLiteral("ファイル \"%1\" を読めません。%2").arg(shown, file.errorString());
        return result;
    }
    if (bytes.size() > maxBytes) {
        result.error = QStringLiteral("ファイルが大きすぎるため読み込めません: %1\n"
                                      "読み込めるのは %2 KB までです。")
                           .arg(shown)
                           .arg(maxBytes / 1024);
        return result;
    }
    result.status = SideFileBytes::Status::Loaded;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace lumicue
