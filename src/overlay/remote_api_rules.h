#pragma once
// Which remote control requests the overlay's server carries out. A Stream Deck, Companion or
// a script on this machine calls it with the token; a web page in the performer's browser must
// never press a button, so a foreign Origin is refused before the token is even looked at.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace lumicue {

struct RemoteRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // the URL's path, already without query
    int hostHeaders = 1;
    QByteArray host;
    QByteArray origin; // empty when absent
    int authorizationHeaders = 0;
    QByteArray authorization;
};

enum class RemoteRoute {
    NotRemote, // not under /api/: the overlay's own rules answer it
    Refused,   // answer status with a short JSON error
    Action,    // carry out command
    State,     // answer the show state
};

struct RemoteVerdict {
    RemoteRoute route = RemoteRoute::NotRemote;
    int status = 200;
    QString command; // Action: the command's name
    QString error;   // Refused: a short English reason for the JSON answer
};

// token: the remote control's secret; empty while the remote control is off (every /api/
// request then gets 404, as if there were none). isCommand tells the command names.
RemoteVerdict judgeRemoteRequest(const RemoteRequest& request, std::uint16_t port,
                                 QByteArrayView token,
                                 const std::function<bool(const QString&)>& isCommand);

} // namespace lumicue
