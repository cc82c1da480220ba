#include "cues/script_save.h"

#include <QFileInfo>
#include <QSaveFile>

namespace lumicue {

QString scriptLineForRow(const CueRow& row) {
    if (row.time.isEmpty())
        return row.text;
    if (row.mode.isEmpty())
        return QLatin1Char('[') + row.time + QLatin1Char(']') + row.text;
    return QLatin1Char('(') + row.time + QLatin1Char(')') + row.text;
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
    for (const QChar c : scriptText) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
    }
    return bytes;
}

std::optional<QString> writeFileSafely(const QString& path, const QByteArray& bytes) {
    const auto failure = [&path](const QString& reason) {
        return QStringLiteral("ファイルを保存できません: %1\n%2\n元のファイルは変更していません。")
            .arg(path, reason);
    };
    if (path.isEmpty())
        return QStringLiteral("ファイル名が空のため保存できません。");
    if (QFileInfo(path).isDir())
        return failure(QStringLiteral("同じ名前のフォルダーがあります。"));
    QSaveFile file(path);
    // Never fall back to writing the target in place: a failure half-way would damage it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(reason);
    }
    if (!file.commit())
        return failure(file.errorString());
    return std::nullopt;
}

std::optional<QString> writeScriptFile(const QString& path, const std::vector<CueRow>& rows) {
    return writeFileSafely(path, encodeScriptFile(formatScriptText(rows)));
}

} // namespace lumicue
