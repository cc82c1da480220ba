#include "cues/memo_file.h"

#include "cues/encoding_choice.h"
#include "cues/script_format.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumicue {

std::variant<MemoFileText, ReadError> readFileForMemo(const QString& path, int chosenIndex) {
    auto bytes = readRegularFile(path, kMaxScriptFileBytes);
    if (auto* error = std::get_if<ReadError>(&bytes))
        return std::move(*error);
    auto decoded = decodeWithChoice(std::get<QByteArray>(bytes), chosenIndex);
    if (auto* error = std::get_if<ReadError>(&decoded))
        return std::move(*error);
    auto& chosen = std::get<ChosenDecoding>(decoded);
    MemoFileText out;
    out.encodingLabel = chosen.encodingLabel;
    QString text = normalizeLineBreaks(std::move(chosen.text));
    if (isLrcFileName(path)) {
        LrcScript script = convertLrcToScript(text);
        text = script.text;
        out.content.lrc = std::move(script);
    }
    out.content.text = splitOverlongLines(text, &out.content.notice);
    return out;
}

bool looksLikeLrc(const QString& text) {
    static const QRegularExpression wordTag(QStringLiteral("<\\d{1,3}:\\d{2}(?:[.:]\\d{1,3})?>"));
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (startsWithLrcIdTag(line))
            return true;
        break;
    }
    return wordTag.match(text).hasMatch();
}

QString lrcLeftOutNotice(const LrcScript& lrc) {
    int noTime = 0;
    int tooLate = 0;
    for (const LrcNote& note : lrc.notes) {
        if (note.issue == LrcIssue::NoTime)
            ++noTime;
        else if (note.issue == LrcIssue::TimeTooLate)
            ++tooLate;
    }
    QStringList parts;
    if (noTime > 0)
        parts << QStringLiteral("時間のない %1 行").arg(noTime);
    if (tooLate > 0)
        parts << QStringLiteral("1 時間以上の %1 行").arg(tooLate);
    if (parts.isEmpty())
        return {};
    return parts.join(QStringLiteral("と")) + QStringLiteral("は取り込んでいません。");
}

} // namespace lumicue
