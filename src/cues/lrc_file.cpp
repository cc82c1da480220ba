#include "cues/lrc_file.h"

#include "cues/script_save.h"

namespace lumicue {
namespace {

bool hasByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

} // namespace

std::variant<QString, ReadError> decodeLrcBytes(const QByteArray& bytes, TextEncoding fallback) {
    if (hasByteOrderMark(bytes))
        return decodeScriptBytes(bytes, TextEncoding::ByteOrderMark);
    auto utf8 = decodeScriptBytes(bytes, TextEncoding::Utf8);
    if (std::holds_alternative<QString>(utf8))
        return utf8;
    return decodeScriptBytes(bytes, fallback);
}

std::variant<ScriptFileText, ReadError> readScriptOrLrcFile(const QString& path,
                                                            TextEncoding encoding) {
    if (!isLrcFileName(path)) {
        QString notice;
        auto text = readScriptText(path, encoding, &notice);
        if (auto* error = std::get_if<ReadError>(&text))
            return std::move(*error);
        return ScriptFileText{std::get<QString>(std::move(text)), std::nullopt, notice};
    }
    auto bytes = readRegularFile(path, kMaxScriptFileBytes);
    if (auto* error = std::get_if<ReadError>(&bytes))
        return std::move(*error);
    auto lrc = decodeLrcBytes(std::get<QByteArray>(bytes), encoding);
    if (auto* error = std::get_if<ReadError>(&lrc))
        return std::move(*error);
    LrcScript script = convertLrcToScript(std::get<QString>(lrc));
    QString notice;
    QString text = splitOverlongLines(script.text, &notice);
    return ScriptFileText{std::move(text), std::move(script), notice};
}

LrcWriteResult writeLrcFile(const QString& path, const std::vector<CueRow>& rows) {
    const LrcText lrc = formatLrcText(rows);
    if (lrc.text.isEmpty())
        return {QStringLiteral("LRC に書ける行（時間のある送信行）がないため保存できません。"
                               "ファイルは変更していません。"),
                lrc.leftOut};
    return {writeFileSafely(path, lrc.text.toUtf8()), lrc.leftOut};
}

QString lrcLeftOutMessage(int leftOut) {
    if (leftOut <= 0)
        return {};
    return QStringLiteral("時間のない行・表示だけの行・終了マークなど LRC に書けない %1 "
                          "行は書き出していません。")
        .arg(leftOut);
}

} // namespace lumicue
