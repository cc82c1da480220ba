#include "cues/script_file.h"

#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace lumicue {
namespace {

QString fromU16(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

const std::initializer_list<unsigned char> kUtf8Bom = {0xEF, 0xBB, 0xBF};
const std::initializer_list<unsigned char> kUtf16LEBom = {0xFF, 0xFE};
const std::initializer_list<unsigned char> kUtf16BEBom = {0xFE, 0xFF};

// ConvertInitialBom: the mark was skipped here already; a second one is text.
QString decodeUtf16(QByteArrayView body, QStringConverter::Encoding enc) {
    QStringDecoder decoder(enc, QStringDecoder::Flag::Stateless |
                                    QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(body);
}

std::variant<QString, ReadError> decodeStrictUtf8(QByteArrayView body) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return ReadError{QStringLiteral("このファイルは UTF-8 として正しくありません。"
                                        "文字コードを選び直してください。")};
    return text;
}

} // namespace

TextEncoding encodingFromDialogIndex(int index) {
    switch (index) {
    case 1:
        return TextEncoding::Utf8;
    case 2:
        return TextEncoding::ShiftJis;
    default:
        return TextEncoding::Utf16LE;
    }
}

std::variant<QString, ReadError> decodeScriptBytes(const QByteArray& bytes, TextEncoding encoding) {
    const QByteArrayView all(bytes);
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return decodeUtf16(startsWith(bytes, kUtf16LEBom) ? all.sliced(2) : all,
                           QStringConverter::Utf16LE);
    case TextEncoding::Utf8:
        return decodeStrictUtf8(startsWith(bytes, kUtf8Bom) ? all.sliced(3) : all);
    case TextEncoding::ShiftJis:
        return fromU16(platform::decodeCp932(std::string_view(bytes.constData(), bytes.size())));
    case TextEncoding::ByteOrderMark:
    case TextEncoding::ByteOrderMarkElseUtf8:
        break;
    }
    if (startsWith(bytes, kUtf8Bom))
        return decodeStrictUtf8(all.sliced(3));
    if (startsWith(bytes, kUtf16LEBom))
        return decodeUtf16(all.sliced(2), QStringConverter::Utf16LE);
    if (startsWith(bytes, kUtf16BEBom))
        return decodeUtf16(all.sliced(2), QStringConverter::Utf16BE);
    if (encoding == TextEncoding::ByteOrderMarkElseUtf8)
        return decodeStrictUtf8(all);
    return fromU16(platform::decodeAnsi(std::string_view(bytes.constData(), bytes.size())));
}

std::variant<QString, ReadError> readScriptFile(const QString& path, TextEncoding encoding) {
    const QFileInfo info(path);
    if (info.isDir())
        return ReadError{QStringLiteral("フォルダーは読み込めません: %1").arg(path)};
    if (info.exists() && !info.isFile())
        // Pipes and devices could block or never end.
        return ReadError{QStringLiteral("通常のファイルではないため読み込めません: %1").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadError{
            QStringLiteral("ファイルを開けません: %1\n%2").arg(path, file.errorString())};
    if (file.size() > kMaxScriptFileBytes)
        return ReadError{QStringLiteral("ファイルが大きすぎます (%1 MB): %2\n"
                                        "読み込めるのは %3 MB までです。")
                             .arg(file.size() / (1024 * 1024))
                             .arg(path)
                             .arg(kMaxScriptFileBytes / (1024 * 1024))};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadError{
            QStringLiteral("ファイルを読めません: %1\n%2").arg(path, file.errorString())};
    return decodeScriptBytes(bytes, encoding);
}

} // namespace lumicue
