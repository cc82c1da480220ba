#include "cues/script_file.h"

#include "cues/native_file_name.h"
#include "cues/script_format.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumicue {
namespace {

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

bool hasUnpairedSurrogate(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Truncated or damaged UTF-16 is refused like invalid UTF-8, rather than read with a lost
// last byte or with halves of characters that no font or target can show.
// ConvertInitialBom: the mark was skipped here already; a second one is text.
std::variant<QString, ReadError> decodeUtf16(QByteArrayView body, QStringConverter::Encoding enc) {
    QStringDecoder decoder(enc, QStringDecoder::Flag::Stateless |
                                    QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(body);
    if (body.size() % 2 != 0 || decoder.hasError() || hasUnpairedSurrogate(text))
        return ReadError{QStringLiteral("このファイルは UTF-16 として正しくありません"
                                        "（途中で切れているか、壊れた文字があります）。"
                                        "文字コードを選び直してください。")};
    return text;
}

// Script text never holds NUL; in a file without a mark it means UTF-16 without its mark,
// which read as 8-bit text would keep the letters and silently lose every tag.
std::optional<ReadError> nulInGuessedEncoding(QByteArrayView bytes) {
    if (!bytes.contains('\0'))
        return std::nullopt;
    return ReadError{QStringLiteral("このファイルには NUL 文字があります。"
                                    "バイト順マークのない UTF-16 ではありませんか。"
                                    "文字コードを指定して読み込んでください。")};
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
        // Copied as it is: a converter would drop a leading U+FEFF of the text itself.
        return QStringView(platform::decodeCp932(std::string_view(bytes.constData(), bytes.size())))
            .toString();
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
    if (auto failure = nulInGuessedEncoding(all))
        return *failure;
    if (encoding == TextEncoding::ByteOrderMarkElseUtf8)
        return decodeStrictUtf8(all);
    return QStringView(platform::decodeAnsi(std::string_view(bytes.constData(), bytes.size())))
        .toString();
}

std::variant<QByteArray, ReadError> readRegularFile(const QString& path, qint64 maxBytes) {
    const auto tooBig = [&](qint64 size) {
        return ReadError{QStringLiteral("ファイルが大きすぎます (%1 MB): %2\n"
                                        "読み込めるのは %3 MB までです。")
                             .arg(size / (1024 * 1024))
                             .arg(path)
                             .arg(maxBytes / (1024 * 1024))};
    };
    const ReadError folder{QStringLiteral("フォルダーは読み込めません: %1").arg(path)};
    // Pipes and devices could block or never end.
    const ReadError notRegular{
        QStringLiteral("通常のファイルではないため読み込めません: %1").arg(path)};
    QFile file;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.isDir())
        return folder;
    if (info.exists() && !info.isFile())
        return notRegular;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadError{
            QStringLiteral("ファイルを開けません: %1\n%2").arg(path, file.errorString())};
    // A device or pipe ("NUL", "\\.\pipe\...") opens like a file: what it is shows only now.
    if (file.isSequential())
        return notRegular;
    if (file.size() > maxBytes)
        return tooBig(file.size());
#else
    // Opened by its bytes, so a name that is not UTF-8 opens too.
    const QByteArray native = fileNameToNative(path);
    const auto cannotOpen = [&path]() {
        return ReadError{QStringLiteral("ファイルを開けません: %1\n%2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    };
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        return cannotOpen();
    if (S_ISDIR(status.st_mode))
        return folder;
    if (!S_ISREG(status.st_mode))
        return notRegular;
    // Non-blocking: should the name have become a pipe meanwhile, the open does not wait.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return cannotOpen();
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return notRegular;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ReadError{
            QStringLiteral("ファイルを開けません: %1\n%2").arg(path, file.errorString())};
    }
    if (status.st_size > maxBytes)
        return tooBig(status.st_size);
#endif
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadError{
            QStringLiteral("ファイルを読めません: %1\n%2").arg(path, file.errorString())};
    return bytes;
}

std::variant<QString, ReadError> readScriptFile(const QString& path, TextEncoding encoding) {
    auto bytes = readRegularFile(path, kMaxScriptFileBytes);
    if (auto* failure = std::get_if<ReadError>(&bytes))
        return std::move(*failure);
    return decodeScriptBytes(std::get<QByteArray>(bytes), encoding);
}

QString splitOverlongLines(const QString& text, QString* notice) {
    // Almost every text has no such line and is returned as it is, without a copy.
    QString out;
    int splitCount = 0;
    int firstLine = 0;
    qsizetype firstLength = 0;
    int lineNumber = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (;;) {
        ++lineNumber;
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = n;
        const qsizetype length = end - start;
        if (length > kMaxScriptLineChars) {
            if (splitCount++ == 0) {
                out.reserve(n + n / kMaxScriptLineChars + 1);
                out += QStringView(text).first(start);
                firstLine = lineNumber;
                firstLength = length;
            }
            for (qsizetype piece = start; piece < end;) {
                qsizetype pieceEnd = std::min(piece + kMaxScriptLineChars, end);
                // Both halves of a character stay on one line.
                if (pieceEnd < end && text[pieceEnd - 1].isHighSurrogate() &&
                    text[pieceEnd].isLowSurrogate())
                    --pieceEnd;
                if (piece > start)
                    out += u'\n';
                out += QStringView(text).sliced(piece, pieceEnd - piece);
                piece = pieceEnd;
            }
        } else if (splitCount > 0) {
            out += QStringView(text).sliced(start, length);
        }
        if (last)
            break;
        if (splitCount > 0)
            out += u'\n';
        start = end + 1;
    }
    if (splitCount == 0)
        return text;
    if (notice)
        *notice = QStringLiteral("%1 文字を超える行が %2 行あったため、%1 文字ずつの行に分けました"
                                 "（最初は %3 行目、%4 文字）。")
                      .arg(kMaxScriptLineChars)
                      .arg(splitCount)
                      .arg(firstLine)
                      .arg(firstLength);
    return out;
}

std::variant<QString, ReadError> readScriptText(const QString& path, TextEncoding encoding,
                                                QString* notice) {
    if (notice)
        notice->clear();
    auto text = readScriptFile(path, encoding);
    if (auto* decoded = std::get_if<QString>(&text))
        return splitOverlongLines(normalizeLineBreaks(std::move(*decoded)), notice);
    return text;
}

} // namespace lumicue
