#include "cues/encoding_choice.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace lumicue {
namespace {

constexpr int kUnicode = 0;
constexpr int kUtf8 = 1;
constexpr int kShiftJis = 2;

bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool hasByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

QString bomLabel(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF8（BOM）");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UNICODE（BOM）");
    return QStringLiteral("UTF-16BE（BOM）");
}

// The text in one offered encoding, when it reads cleanly. UTF-16 without a mark needs NUL
// bytes: every line break of UTF-16 text holds one, and no 8-bit script does.
std::optional<QString> cleanDecoding(const QByteArray& bytes, int index) {
    if (index == kUnicode && !bytes.contains('\0'))
        return std::nullopt;
    auto decoded = decodeScriptBytes(bytes, encodingFromDialogIndex(index));
    auto* text = std::get_if<QString>(&decoded);
    if (!text || holdsMojibakeSign(*text))
        return std::nullopt;
    return std::move(*text);
}

} // namespace

bool holdsMojibakeSign(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r')
            return false;
        return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xFFFD;
    });
}

std::variant<ChosenDecoding, ReadError> decodeWithChoice(const QByteArray& bytes, int chosenIndex) {
    if (hasByteOrderMark(bytes)) {
        auto decoded = decodeScriptBytes(bytes, TextEncoding::ByteOrderMark);
        if (auto* error = std::get_if<ReadError>(&decoded))
            return std::move(*error);
        return ChosenDecoding{std::get<QString>(std::move(decoded)), bomLabel(bytes)};
    }
    if (!isAscii(bytes))
        if (auto utf8 = cleanDecoding(bytes, kUtf8))
            return ChosenDecoding{std::move(*utf8), QStringLiteral("UTF8（自動判定）")};
    const int chosen = std::clamp(chosenIndex, 0, static_cast<int>(kOpenEncodingNames.size()) - 1);
    // ASCII reads the same in UTF-8 and Shift_JIS; as UTF-16 it would be mojibake.
    if (chosen == kUnicode && isAscii(bytes) && !bytes.contains('\0'))
        return ChosenDecoding{QString::fromLatin1(bytes), QStringLiteral("UTF8（ASCII のみ）")};
    if (auto text = cleanDecoding(bytes, chosen))
        return ChosenDecoding{std::move(*text), kOpenEncodingNames[chosen]};
    const QString chosenName = kOpenEncodingNames[chosen];
    for (int other : {kUtf8, kShiftJis, kUnicode}) {
        if (other != chosen && cleanDecoding(bytes, other))
            return ReadError{QStringLiteral("このファイルを「%1」として読むと文字化けするため、"
                                            "読み込みませんでした。\n"
                                            "「読込み」で文字コード「%2」を選んで読み込んで"
                                            "ください。")
                                 .arg(chosenName, kOpenEncodingNames[other])};
    }
    return ReadError{QStringLiteral("このファイルは「UNICODE」「UTF8」「SHIFT-JIS」のどれで読んでも"
                                    "文字化けするため、読み込みませんでした。"
                                    "テキストファイルではないかもしれません。")};
}

} // namespace lumicue
