#pragma once
// The desktop shortcut services' own wire types, spelled out for fakes of them as the real
// services send them: KDE's key sequence (ai) and the portal's shortcut (sa{sv}).

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QVariantMap>

namespace lumicue::testing {

// The services' own wire types, spelled out here as the real services send them.
struct WireKey {
    QList<int> keys;
};
inline QDBusArgument& operator<<(QDBusArgument& out, const WireKey& k) {
    out.beginStructure();
    out << k.keys;
    out.endStructure();
    return out;
}
const inline QDBusArgument& operator>>(const QDBusArgument& in, WireKey& k) {
    in.beginStructure();
    in >> k.keys;
    in.endStructure();
    return in;
}
struct WireShortcut {
    QString id;
    QVariantMap properties;
};
inline QDBusArgument& operator<<(QDBusArgument& out, const WireShortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}
const inline QDBusArgument& operator>>(const QDBusArgument& in, WireShortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

// An a(ai) of single keys, as setShortcutKeys answers.
inline QVariant keyList(const QList<int>& firstKeysOnly) {
    QList<WireKey> out;
    for (const int k : firstKeysOnly)
        out.append({{k, 0, 0, 0}});
    return QVariant::fromValue(out);
}

} // namespace lumicue::testing

Q_DECLARE_METATYPE(lumicue::testing::WireKey)
Q_DECLARE_METATYPE(lumicue::testing::WireShortcut)

namespace lumicue::testing {
inline void registerShortcutWire() {
    qDBusRegisterMetaType<WireKey>();
    qDBusRegisterMetaType<QList<WireKey>>();
    qDBusRegisterMetaType<WireShortcut>();
    qDBusRegisterMetaType<QList<WireShortcut>>();
}
} // namespace lumicue::testing
