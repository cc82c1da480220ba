// KDE's global shortcut service (what KGlobalAccel does for a KDE program): each command an
// action of the component "lumicue", its key set with setShortcutKeys, a press read from the
// component's globalShortcutPressed.

#include "control/dbus/desktop_shortcuts.h"
#include "control/held_shortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <array>
#include <map>

namespace {

// One key sequence as the service carries it: a structure of four combined keys.
struct KdeKey {
    std::array<int, 4> keys{};
};

QDBusArgument& operator<<(QDBusArgument& out, const KdeKey& key) {
    out.beginStructure();
    out.beginArray(QMetaType::fromType<int>());
    for (const int k : key.keys)
        out << k;
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, KdeKey& key) {
    key = {};
    in.beginStructure();
    in.beginArray();
    for (std::size_t i = 0; !in.atEnd(); ++i) {
        int k = 0;
        in >> k;
        if (i < key.keys.size())
            key.keys[i] = k;
    }
    in.endArray();
    in.endStructure();
    return in;
}

} // namespace

Q_DECLARE_METATYPE(KdeKey)

namespace lumicue {

namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponent = QStringLiteral("lumicue");
// setShortcutKeys: mark the action present (we run) and take our key, not one the service
// may have kept from an earlier run.
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

class KdeShortcuts final : public DesktopShortcuts {
    Q_OBJECT
public:
    KdeShortcuts(const QDBusConnection& bus, ShortcutClock clock)
        : bus_(bus), clock_(steadyShortcutClock(std::move(clock))) {
        qDBusRegisterMetaType<KdeKey>();
        qDBusRegisterMetaType<QList<KdeKey>>();
    }

    ~KdeShortcuts() override {
        // As a KDE program's actions do at their end: the key is let go while we are not there.
        for (const auto& [command, wish] : bound_)
            call(QStringLiteral("setInactive"), {actionId(wish)});
    }

    QString serviceName() const override {
        return QStringLiteral("KDE のグローバルショートカット");
    }

    void bind(const std::vector<ShortcutWish>& wishes) override {
        std::map<QString, ShortcutWish> next;
        for (const ShortcutWish& w : wishes)
            next[w.command] = w;
        for (const auto& [command, wish] : bound_)
            if (!next.contains(command))
                call(QStringLiteral("unregister"), {kComponent, command});
        bound_ = std::move(next);
        if (!bound_.empty())
            listen();
        for (const auto& [command, wish] : bound_) {
            call(QStringLiteral("doRegister"), {actionId(wish)});
            KdeKey key;
            key.keys[0] = wish.key.isEmpty() ? 0 : wish.key[0].toCombined();
            QDBusMessage set = message(QStringLiteral("setShortcutKeys"));
            set << actionId(wish) << QVariant::fromValue(QList<KdeKey>{key})
                << (kSetPresent | kNoAutoloading);
            watch(bus_.asyncCall(set),
                  [this, wish](const QDBusMessage& reply) { answerFor(wish, reply); });
        }
    }

private slots:
    // KWin sends a held key's auto-repeat as presses, and one release at the end.
    void shortcutPressed(const QString& component, const QString& action, qlonglong) {
        if (component == kComponent && bound_.contains(action) && held_.press(action, clock_()))
            emit pressed(action);
    }
    void shortcutReleased(const QString& component, const QString& action, qlonglong) {
        if (component == kComponent)
            held_.release(action);
    }

    // The performer changed or removed our key in the desktop's settings.
    void shortcutChanged(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (args.size() < 2)
            return;
        const QStringList id = args[0].toStringList();
        if (id.size() < 2 || id[0] != kComponent)
            return;
        const auto it = bound_.find(id[1]);
        if (it == bound_.end())
            return;
        const QList<int> keys = qdbus_cast<QList<int>>(args[1]);
        emit answered(it->first, judge(it->second.key, keys.isEmpty() ? 0 : keys.first()));
    }

private:
    static QStringList actionId(const ShortcutWish& wish) {
        return {kComponent, wish.command, QStringLiteral("Lumicue"), wish.label};
    }

    static QDBusMessage message(const QString& method) {
        return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    }

    void call(const QString& method, const QList<QVariant>& args) {
        QDBusMessage m = message(method);
        m.setArguments(args);
        bus_.send(m);
    }

    template <typename Done> void watch(const QDBusPendingCall& call, Done done) {
        auto* watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [watcher, done](QDBusPendingCallWatcher*) {
                    watcher->deleteLater();
                    done(watcher->reply());
                });
    }

    static DesktopShortcutAnswer judge(const QKeySequence& asked, int held) {
        using Outcome = DesktopShortcutAnswer::Outcome;
        if (held == 0)
            return {Outcome::Refused, {}};
        const QKeySequence given(QKeyCombination::fromCombined(held));
        if (!asked.isEmpty() && given[0] == asked[0])
            return {Outcome::Held, {}};
        return {Outcome::Changed, given.toString(QKeySequence::NativeText)};
    }

    void answerFor(const ShortcutWish& wish, const QDBusMessage& reply) {
        const auto it = bound_.find(wish.command);
        // An answer to a key asked for before the latest.
        if (it == bound_.end() || it->second.key != wish.key)
            return;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            emit answered(wish.command, {DesktopShortcutAnswer::Outcome::Unavailable, {}});
            return;
        }
        const QList<KdeKey> keys = qdbus_cast<QList<KdeKey>>(reply.arguments().first());
        emit answered(wish.command, judge(wish.key, keys.isEmpty() ? 0 : keys.first().keys[0]));
    }

    // Before the first action is registered, so no press can come before we listen. Any path:
    // the component's object is the service's to name.
    void listen() {
        if (listening_)
            return;
        listening_ = true;
        bus_.connect(kService, kPath, kInterface, QStringLiteral("yourShortcutGotChanged"), this,
                     SLOT(shortcutChanged(QDBusMessage)));
        bus_.connect(kService, QString(), QStringLiteral("org.kde.kglobalaccel.Component"),
                     QStringLiteral("globalShortcutPressed"), this,
                     SLOT(shortcutPressed(QString, QString, qlonglong)));
        bus_.connect(kService, QString(), QStringLiteral("org.kde.kglobalaccel.Component"),
                     QStringLiteral("globalShortcutReleased"), this,
                     SLOT(shortcutReleased(QString, QString, qlonglong)));
    }

    QDBusConnection bus_;
    ShortcutClock clock_;
    HeldShortcuts held_;
    std::map<QString, ShortcutWish> bound_;
    bool listening_ = false;
};

} // namespace

std::unique_ptr<DesktopShortcuts> makeKdeShortcuts(const QDBusConnection& bus,
                                                   ShortcutClock clock) {
    return std::make_unique<KdeShortcuts>(bus, std::move(clock));
}

} // namespace lumicue

#include "kde_shortcuts.moc"
