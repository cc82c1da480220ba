/*
 * Checks Host and Origin header values against loopback names and the server's port. Each entry
 * point first refuses over-long text and any byte outside printable ASCII; only Origin may be
 * empty. hostAndPortAllowed splits the authority at its last colon and requires a decimal port
 * equal to the server's. It strips brackets from an IPv6 name and accepts only "localhost", a
 * dotted-quad loopback address or ::1.
 */
#include "overlay/overlay_request_rules.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace lumicue {

namespace {

bool isLoopbackHostName(const QString& name) {
    // Case-insensitive, so "LOCALHOST" passes too.
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress would also take "127.1" or "2130706433"; browsers send dotted quads.
    QHostAddress address;
    if (!address.setAddress(name))
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return name.count(QLatin1Char('.')) == 3 && address.isLoopback();
    // ::1 only; a v4-mapped form is no name a browser puts in Host.
    return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

// "name:port" or "[v6]:port"; the port must be there and be ours.
bool hostAndPortAllowed(const QString& authority, std::uint16_t port) {
    // The last colon, so "[::1]:8765" splits after the bracket; colon <= 0 refuses "" and a bare
    // ":8765" with no name.
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString portText = authority.mid(colon + 1);
    bool ok = false;
    const uint value = portText.toUInt(&ok, 10);
    // toUInt would read "+8765" as 8765, so a leading plus is refused explicitly.
    if (!ok || portText.startsWith(QLatin1Char('+')) || value != port)
        return false;
    QString name = authority.left(colon);
    if (name.startsWith(QLatin1Char('['))) {
        if (!name.endsWith(QLatin1Char(']')))
            return false;
        name = name.mid(1, name.size() - 2);
        // Brackets must hold an IPv6 address: "[localhost]" is refused.
        if (!name.contains(QLatin1Char(':')))
            return false;
    } else if (name.contains(QLatin1Char(':'))) {
        // An unbracketed name with a colon, such as "::1:8765", is refused because it cannot be
        // split unambiguously.
        return false;
    }
    return isLoopbackHostName(name);
}

bool plainAscii(QByteArrayView text) {
    // Bytes up to 0x20 cover space and control characters; bytes from 0x7f cover DEL and every
    // non-ASCII byte, so the later fromLatin1 maps each byte to one character.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return false;
    return true;
}

} // namespace

bool isOverlayHostAllowed(QByteArrayView host, std::uint16_t port) {
    if (host.isEmpty() || host.size() > 255 || !plainAscii(host))
        return false;
    return hostAndPortAllowed(QString::fromLatin1(host), port);
}

bool isOverlayOriginAllowed(QByteArrayView origin, std::uint16_t port) {
    // No Origin at all passes, as the header's comment describes.
    if (origin.isEmpty())
        return true;
    if (origin.size() > 255 || !plainAscii(origin))
        return false;
    const QString text = QString::fromLatin1(origin);
    const QLatin1String scheme("http://");
    if (!text.startsWith(scheme))
        return false;
    const QString authority = text.mid(scheme.size());
    // Origin must be scheme and authority only; any path or user part is refused, as is any scheme
    // other than plain http.
    if (authority.contains(QLatin1Char('/')) || authority.contains(QLatin1Char('@')))
        return false;
    return hostAndPortAllowed(authority, port);
}

} // namespace lumicue
