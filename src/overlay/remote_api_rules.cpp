#include "overlay/remote_api_rules.h"

#include "control/remote_token.h"
#include "overlay/overlay_request_rules.h"

namespace lumicue {

namespace {

RemoteVerdict refused(int status, const char* error) {
    return {RemoteRoute::Refused, status, QString(), QString::fromLatin1(error)};
}

} // namespace

RemoteVerdict judgeRemoteRequest(const RemoteRequest& request, std::uint16_t port,
                                 QByteArrayView token,
                                 const std::function<bool(const QString&)>& isCommand) {
    const QString api = QStringLiteral("/api/");
    if (!request.path.startsWith(api) && request.path != QLatin1String("/api"))
        return {};
    if (token.isEmpty())
        return refused(404, "remote control is off");
    if (request.hostHeaders != 1 || !isOverlayHostAllowed(request.host, port))
        return refused(403, "host refused");
    // A browser names the page that sends a request; only the overlay page itself may.
    if (!isOverlayOriginAllowed(request.origin, port))
        return refused(403, "origin refused");
    const std::optional<QByteArray> given =
        request.authorizationHeaders == 1 ? bearerToken(request.authorization) : std::nullopt;
    if (!given || !sameSecret(*given, token))
        return refused(401, "token required");

    const QString rest = request.path.mid(api.size());
    if (rest == QLatin1String("state")) {
        if (request.method != "GET")
            return refused(405, "use GET");
        return {RemoteRoute::State, 200, QString(), QString()};
    }
    const QString actionPrefix = QStringLiteral("action/");
    if (rest.startsWith(actionPrefix)) {
        const QString name = rest.mid(actionPrefix.size());
        if (!isCommand(name))
            return refused(404, "no such command");
        if (request.method != "POST")
            return refused(405, "use POST");
        return {RemoteRoute::Action, 200, name, QString()};
    }
    return refused(404, "not found");
}

} // namespace lumicue
