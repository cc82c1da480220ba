#pragma once
// The remote control's secret: made from the system's strong random source, compared in
// constant time, carried as "Authorization: Bearer TOKEN". It is never logged or shown
// anywhere but the settings page.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace lumicue {

// 32 random bytes as unpadded base64url text (43 characters).
QString makeRemoteToken();

// A token a request header can carry: 16 to 256 visible ASCII characters, no blanks.
bool isUsableRemoteToken(QStringView token);

// Equal bytes, in a time that depends on the lengths only, so a caller cannot learn the
// token a character at a time.
bool sameSecret(QByteArrayView a, QByteArrayView b);

// TOKEN of "Bearer TOKEN" (the scheme in any case, blanks around trimmed); nothing for any
// other header value.
std::optional<QByteArray> bearerToken(QByteArrayView authorization);

} // namespace lumicue
