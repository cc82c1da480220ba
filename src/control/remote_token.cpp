/*
 * Makes, checks and compares the remote control's bearer token, and takes it out of an
 * Authorization header value.
 */
#include "control/remote_token.h"

#include <QRandomGenerator>
#include <array>

namespace lumicue {

QString makeRemoteToken() {
    std::array<quint32, 8> words{};
    // Eight 32-bit words are 32 bytes; unpadded base64url gives ceil(32 × 4 / 3) = 43 characters,
    // inside the 16 to 256 that isUsableRemoteToken accepts.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()),
                           static_cast<qsizetype>(words.size() * sizeof(quint32)));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool isUsableRemoteToken(QStringView token) {
    if (token.size() < 16 || token.size() > 256)
        return false;
    for (QChar c : token)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    return true;
}

bool sameSecret(QByteArrayView a, QByteArrayView b) {
    // The lengths may differ: every byte of a is still compared, against b's bytes in turn.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    // An empty b would make the modulo below divide by zero, so it returns early: equal only when
    // a is empty too.
    if (b.isEmpty())
        return a.isEmpty();
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i % b.size()]);
    return difference == 0;
}

std::optional<QByteArray> bearerToken(QByteArrayView authorization) {
    const QByteArray value = authorization.toByteArray().trimmed();
    const QByteArrayView scheme("bearer ");
    // The value must be longer than the scheme so something follows it; e.g. "Bearer  xyz" gives
    // "xyz" once the rest is trimmed.
    if (value.size() <= scheme.size() ||
        QByteArrayView(value).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray token = value.mid(scheme.size()).trimmed();
    // A blank inside means more than one word follows the scheme, which is refused.
    if (token.isEmpty() || token.contains(' ') || token.contains('\t'))
        return std::nullopt;
    return token;
}

} // namespace lumicue
