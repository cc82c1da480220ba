#include "cues/script_save.h"

#include "cues/safe_write.h"
#include "cues/script_format.h"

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

std::optional<QString> writeScriptFile(const QString& path, const std::vector<CueRow>& rows) {
    return writeFileSafely(path, encodeScriptFile(formatScriptText(rows)));
}

} // namespace lumicue
