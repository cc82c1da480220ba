#pragma once
// The overlay page's local server: the page, its script and style, the user's lumicue.css and
// a WebSocket push channel that sends the show state to every page at each change. It listens
// on 127.0.0.1 and ::1 only and answers only requests addressed to a loopback name.

#include "overlay/overlay_request_rules.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWebSocket;

namespace lumicue {

class ShowState;
class OverlayHttp;

class OverlayServer : public QObject {
    Q_OBJECT
public:
    // stylesheetPath: the user's lumicue.css (need not exist).
    OverlayServer(const ShowState& show, QString stylesheetPath, QObject* parent = nullptr,
                  OverlayLimits limits = {});
    ~OverlayServer() override;

    // Listens on the loopback addresses; port 0 picks a free one (tests). On failure the
    // server stays off and error holds a message for the performer.
    bool start(std::uint16_t port, QString* error = nullptr);
    void stop();
    bool isRunning() const;
    // The port listened on, 0 while off.
    std::uint16_t port() const { return port_; }
    // Pages connected over the push channel now.
    int pageCount() const { return static_cast<int>(pages.size()); }

    // "http://127.0.0.1:PORT/".
    QString pageUrl() const;

    // The overlay page, its files and its push channel; off while the server runs only for
    // the remote control (they then answer 404).
    void setPagesServed(bool served);
    bool pagesServed() const { return pagesServed_; }

    // The remote control under /api/: commands by POST /api/action/NAME, the show state by
    // GET /api/state, each with "Authorization: Bearer TOKEN". An empty token switches it
    // off. press carries a command out and answers whether it was done and why not.
    struct Remote {
        QByteArray token;
        std::function<bool(const QString& name)> isCommand;
        std::function<std::pair<bool, QString>(const QString& name)> press;
    };
    void setRemote(Remote remote);
    bool remoteOn() const { return !remote_.token.isEmpty(); }

signals:
    // A state message went out to every connected page (after the writes were queued).
    void stateSent();
    void pagesChanged();

private:
    friend class OverlayHttp;
    void adoptPages();
    void sendState();
    void dropPage(QWebSocket* page);
    // Ends every page's connection; true when there was one.
    bool closePages();

    const ShowState& show;
    QString stylesheetPath;
    OverlayLimits limits;
    std::unique_ptr<OverlayHttp> http;
    std::uint16_t port_ = 0;
    QList<QWebSocket*> pages;
    bool pagesServed_ = true;
    Remote remote_;
};

// The message for a port that another program holds.
QString overlayPortBusyMessage(int port);

} // namespace lumicue
