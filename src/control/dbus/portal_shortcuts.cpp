// The desktop portal's GlobalShortcuts: one session holding every command's shortcut (its id
// the command's name, the key asked for as preferred_trigger), Activated for a press. A new
// set of keys is a new session: a session's shortcuts are bound once.

#include "control/dbus/desktop_shortcuts.h"
#include "control/held_shortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <functional>
#include <map>

namespace {

// One shortcut as the portal carries it: (id, {description, preferred_trigger…}).
struct PortalShortcut {
    // Matched against the command's name when the portal answers or signals.
    QString id;
    QVariantMap properties;
};

// Written as a D-Bus structure of a string and a variant map, the shape BindShortcuts takes and
// the portal returns.
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace lumicue {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Waits for one request's Response and hands it on, once.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(uint code, const QVariantMap& results)>;
    // Subscribes to Response on the request's path here, and request() builds this object before
    // it sends the call.
    PortalRequest(QDBusConnection bus, QString path, Done done, QObject* parent)
        : QObject(parent), bus_(std::move(bus)), path_(std::move(path)), done_(std::move(done)) {
        bus_.connect(kService, path_, QStringLiteral("org.freedesktop.portal.Request"),
                     QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    }
    // The call itself failed: no portal, or none with this interface.
    void fail() { finish(kNoPortal, {}); }
    // Apart from the codes a Response carries, so callers can tell a call that failed
    // (Unavailable) from a refusal.
    static constexpr uint kNoPortal = 1000;

public slots:
    void response(uint code, const QVariantMap& results) { finish(code, results); }

private:
    void finish(uint code, const QVariantMap& results) {
        // done_ is null after the first finish, so a Response after fail(), or a second one, is
        // ignored.
        if (!done_)
            return;
        bus_.disconnect(kService, path_, QStringLiteral("org.freedesktop.portal.Request"),
                        QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
        // Moved out and cleared before the call, with deletion deferred, so the callback may start
        // new requests while this object still exists.
        const Done done = std::move(done_);
        done_ = nullptr;
        deleteLater();
        done(code, results);
    }

    QDBusConnection bus_;
    QString path_;
    Done done_;
};

class PortalShortcuts final : public DesktopShortcuts {
    Q_OBJECT
public:
    PortalShortcuts(const QDBusConnection& bus, ShortcutClock clock)
        : bus_(bus), clock_(steadyShortcutClock(std::move(clock))) {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
    }

    ~PortalShortcuts() override { closeSession(); }

    QString serviceName() const override {
        return QStringLiteral("デスクトップのショートカット（ポータル）");
    }

    void bind(const std::vector<ShortcutWish>& wishes) override {
        wishes_.clear();
        for (const ShortcutWish& w : wishes)
            wishes_[w.command] = w;
        // Each bind bumps round_; callbacks keep the round they were made in, so answers for an
        // older set of keys are dropped.
        const int round = ++round_;
        // The old session goes first: a session's shortcuts are bound once, so new keys need a new
        // session.
        closeSession();
        // With no wishes nothing is asked and no answered() is emitted.
        if (wishes_.empty())
            return;
        // Connected before any session exists, so no Activated for the new session can come
        // unheard.
        listen();
        request(QStringLiteral("CreateSession"),
                {QVariantMap{{QStringLiteral("session_handle_token"), token()}}},
                [this, round](uint code, const QVariantMap& results) {
                    // Read before the round check so that a session created for a superseded bind
                    // is closed, not left open.
                    const QString session = pathOf(results.value(QStringLiteral("session_handle")));
                    if (round != round_) {
                        closeSession(session);
                        return;
                    }
                    // No portal or no session handle gives Unavailable for every wish, any other
                    // non-zero code Refused: code 1 without a handle is Unavailable, code 1 with
                    // one is Refused.
                    if (code != 0 || session.isEmpty()) {
                        answerAll(code == PortalRequest::kNoPortal || session.isEmpty()
                                      ? DesktopShortcutAnswer::Outcome::Unavailable
                                      : DesktopShortcutAnswer::Outcome::Refused);
                        return;
                    }
                    // Set only once the current round's session exists; until then the signal
                    // slots ignore everything.
                    session_ = session;
                    bindShortcuts(round);
                });
    }

private slots:
    void activated(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        // A press counts only for the current session and a bound command, and only when
        // held_.press, given the clock's time, accepts it as a new press rather than a held key's
        // repeat.
        if (args.size() >= 2 && !session_.isEmpty() && pathOf(args[0]) == session_ &&
            wishes_.contains(args[1].toString()) && held_.press(args[1].toString(), clock_()))
            emit pressed(args[1].toString());
    }
    // The key let go (a held key may have been Activated again by its repeats).
    void deactivated(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        // Release needs only the session match, so a key still held is let go even if its command
        // was just unbound.
        if (args.size() >= 2 && pathOf(args[0]) == session_)
            held_.release(args[1].toString());
    }

    // The performer changed our keys in the desktop's settings.
    void shortcutsChanged(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (args.size() >= 2 && !session_.isEmpty() && pathOf(args[0]) == session_)
            answerFrom(qdbus_cast<QList<PortalShortcut>>(args[1]));
    }

private:
    // Lists every wish in the std::map's command order, each with its label and the key in the
    // portal's trigger words.
    void bindShortcuts(int round) {
        QList<PortalShortcut> shortcuts;
        for (const auto& [command, wish] : wishes_)
            shortcuts.append({command,
                              {{QStringLiteral("description"), wish.label},
                               {QStringLiteral("preferred_trigger"), portalTrigger(wish.key)}}});
        // Arguments: session path, shortcuts, an empty parent window, and the options map last,
        // which request() fills with handle_token.
        request(QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts),
                 QString(), QVariantMap{}},
                [this, round](uint code, const QVariantMap& results) {
                    if (round != round_)
                        return;
                    if (code != 0) {
                        // The performer said no in the desktop's dialog, or the portal failed.
                        answerAll(code == PortalRequest::kNoPortal
                                      ? DesktopShortcutAnswer::Outcome::Unavailable
                                      : DesktopShortcutAnswer::Outcome::Refused);
                        return;
                    }
                    answerFrom(qdbus_cast<QList<PortalShortcut>>(
                        results.value(QStringLiteral("shortcuts"))));
                });
    }

    // Also used for ShortcutsChanged; each wish gets one answered() per call, Refused when the
    // list has no entry with its id.
    void answerFrom(const QList<PortalShortcut>& held) {
        using Outcome = DesktopShortcutAnswer::Outcome;
        for (const auto& [command, wish] : wishes_) {
            DesktopShortcutAnswer answer{Outcome::Refused, {}};
            for (const PortalShortcut& s : held) {
                if (s.id != command)
                    continue;
                const QString given =
                    s.properties.value(QStringLiteral("trigger_description")).toString();
                // No trigger words: the shortcut is held with no key, so the answer stays Refused.
                if (given.isEmpty())
                    break;
                // Compared as a parsed key and as text against the trigger asked for; any other
                // wording is Changed and carries the portal's text.
                const QKeySequence read =
                    QKeySequence::fromString(given, QKeySequence::PortableText);
                // The portal words the key for people: the same key, or a trigger we did not ask
                // for.
                if (read == wish.key ||
                    given.compare(portalTrigger(wish.key), Qt::CaseInsensitive) == 0)
                    answer = {Outcome::Held, {}};
                else
                    answer = {Outcome::Changed, given};
            }
            emit answered(command, answer);
        }
    }

    void answerAll(DesktopShortcutAnswer::Outcome outcome) {
        for (const auto& [command, wish] : wishes_)
            emit answered(command, {outcome, {}});
    }

    // Each request's object path is known before the call, so its Response cannot be missed.
    void request(const QString& method, QList<QVariant> args, PortalRequest::Done done) {
        // handle_token goes into the last argument, the options map, which every call made through
        // here must end with.
        const QString handle = token();
        QVariantMap options = args.last().toMap();
        options.insert(QStringLiteral("handle_token"), handle);
        args.last() = options;
        // The request path uses the unique bus name without ':' and with '.' as '_': ":1.42" and
        // token "lumicue3" give /org/freedesktop/portal/desktop/request/1_42/lumicue3.
        QString sender = bus_.baseService().mid(1);
        sender.replace(u'.', u'_');
        // Created and subscribed before asyncCall, so the Response cannot arrive unheard.
        auto* waiting =
            new PortalRequest(bus_, QStringLiteral("%1/request/%2/%3").arg(kPath, sender, handle),
                              std::move(done), this);
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        call.setArguments(args);
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        // waiting is the context, so once the request has finished and been deleted this lambda no
        // longer runs; a failed call becomes fail().
        connect(watcher, &QDBusPendingCallWatcher::finished, waiting, [watcher, waiting] {
            watcher->deleteLater();
            if (watcher->isError())
                waiting->fail();
        });
    }

    void listen() {
        // Signals come from the one portal object for all sessions; the slots filter by session
        // path, so connecting once is enough.
        if (listening_)
            return;
        listening_ = true;
        bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                     SLOT(activated(QDBusMessage)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                     SLOT(deactivated(QDBusMessage)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
                     SLOT(shortcutsChanged(QDBusMessage)));
    }

    void closeSession(const QString& session) {
        // Close is sent without waiting for a reply; an empty path means no session and sends
        // nothing.
        if (!session.isEmpty())
            bus_.send(QDBusMessage::createMethodCall(
                kService, session, QStringLiteral("org.freedesktop.portal.Session"),
                QStringLiteral("Close")));
    }
    void closeSession() {
        closeSession(session_);
        // Cleared so signals from the closed session no longer match session_.
        session_.clear();
    }

    QString token() { return QStringLiteral("lumicue%1").arg(++tokens_); }

    // The portal's handles come as object paths, some versions' as strings.
    static QString pathOf(const QVariant& v) {
        if (v.metaType() == QMetaType::fromType<QDBusObjectPath>())
            return v.value<QDBusObjectPath>().path();
        return v.toString();
    }

    QDBusConnection bus_;
    ShortcutClock clock_;
    HeldShortcuts held_;
    std::map<QString, ShortcutWish> wishes_;
    QString session_;
    int round_ = 0;
    int tokens_ = 0;
    bool listening_ = false;
};

} // namespace

std::unique_ptr<DesktopShortcuts> makePortalShortcuts(const QDBusConnection& bus,
                                                      ShortcutClock clock) {
    return std::make_unique<PortalShortcuts>(bus, std::move(clock));
}

} // namespace lumicue

#include "portal_shortcuts.moc"
