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

QString decodeWith(const QByteArray& bytes, QStringConverter::Encoding enc) {
    QStringDecoder decoder(enc, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

TextEncoding encodingFromDialogIndex(int index) {
    switch (index) {
    case 1: return TextEncoding::Utf8;
    case 2: return TextEncoding::ShiftJis;
    default: return TextEncoding::Utf16LE;
    }
}

std::variant<QString, ReadError> decodeScriptBytes(const QByteArray& bytes,
                                                   TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16LE: {
        const QByteArray body = startsWith(bytes, {0xFF, 0xFE}) ? bytes.mid(2) : bytes;
        return decodeWith(body, QStringConverter::Utf16LE);
    }
    case TextEncoding::Utf8: {
        const QByteArray body = startsWith(bytes, {0xEF, 0xBB, 0xBF}) ? bytes.mid(3) : bytes;
        QStringDecoder decoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            return ReadError{QStringLiteral("このファイルは UTF-8 として正しくありません。")};
        return text;
    }
    case TextEncoding::ShiftJis:
        return fromU16(platform::decodeCp932(std::string_view(bytes.constData(), bytes.size())));
    case TextEncoding::ByteOrderMark:
        break;
    }
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        return decodeWith(bytes.mid(3), QStringConverter::Utf8);
    }
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeWith(bytes.mid(2), QStringConverter::Utf16LE);
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeWith(bytes.mid(2), QStringConverter::Utf16BE);
    return fromU16(platform::decodeAnsi(std::string_view(bytes.constData(), bytes.size())));
}

std::variant<QString, ReadError> readScriptFile(const QString& path, TextEncoding encoding) {
    const QFileInfo info(path);
    if (info.isDir())
        return ReadError{QStringLiteral("フォルダーは読み込めません: %1").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadError{
            QStringLiteral("ファイルを開けません: %1\n%2").arg(path, file.errorString())};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadError{
            QStringLiteral("ファイルを読めません: %1\n%2").arg(path, file.errorString())};
    return decodeScriptBytes(bytes, encoding);
}

} // namespace lumicue
