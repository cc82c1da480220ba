// The desktop's shortcut services over D-Bus, against fakes on a private bus: what Lumicue
// asks KDE's kglobalaccel and the desktop portal, how it reads their answers and presses, and
// which service it takes.

#include "control/dbus/desktop_shortcuts.h"
#include "support/private_bus.h"
#include "support/shortcut_wire.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace lumicue;
using namespace lumicue::testing;
using Outcome = DesktopShortcutAnswer::Outcome;

namespace {

const QKeySequence kF8(Qt::Key_F8);
const QKeySequence kF9(Qt::Key_F9);
const QKeySequence kNextSongKey = QKeySequence::fromString("Ctrl+Alt+PgDown");

// The first combined key of each sequence in an a(ai).
QList<int> firstKeys(const QVariant& v) {
    QList<int> out;
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        arg.beginStructure();
        arg.beginArray();
        QList<int> keys;
        while (!arg.atEnd()) {
            int k = 0;
            arg >> k;
            keys.append(k);
        }
        arg.endArray();
        arg.endStructure();
        out.append(keys.value(0));
    }
    arg.endArray();
    return out;
}

class Answers {
public:
    explicit Answers(DesktopShortcuts& s) {
        QObject::connect(&s, &DesktopShortcuts::answered,
                         [this](const QString& c, const DesktopShortcutAnswer& a) { got[c] = a; });
        QObject::connect(&s, &DesktopShortcuts::pressed,
                         [this](const QString& c) { presses.append(c); });
    }
    std::map<QString, DesktopShortcutAnswer> got;
    QStringList presses;
};

class DesktopShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerShortcutWire();
        if (!bus_.running())
            GTEST_SKIP() << "dbus-daemon could not be started";
        client_ = bus_.connect();
        ASSERT_TRUE(client_.isConnected());
    }
    PrivateBus bus_;
    QDBusConnection client_{QString()};
};

// kglobalaccel: every command an action of the component "lumicue".
class KdeShortcutsTest : public DesktopShortcutsTest {
protected:
    void SetUp() override {
        DesktopShortcutsTest::SetUp();
        if (IsSkipped())
            return;
        fake_ = std::make_unique<FakeService>(bus_.connect(), QStringList{"org.kde.kglobalaccel"});
        fake_->setAnswer([this](const QDBusMessage& m) {
            if (m.member() == "setShortcutKeys") {
                const int asked = firstKeys(m.arguments().value(1)).value(0);
                const auto it = held_.find(asked);
                return m.createReply(keyList(it == held_.end() ? QList<int>{asked} : it->second));
            }
            if (m.member() == "unregister")
                return m.createReply(true);
            return m.createReply();
        });
    }

    void signal(const char* name, const QString& component, const QString& action) {
        fake_->emitSignal("/component/" + component, "org.kde.kglobalaccel.Component", name,
                          {component, action, qlonglong(1234)});
    }

    std::unique_ptr<FakeService> fake_;
    std::map<int, QList<int>> held_; // key asked → keys the service answers (default: the same)
};

TEST_F(KdeShortcutsTest, EachCommandIsAnActionWithItsKeyAndTheAnswerSaysWhatIsHeld) {
    const int f8 = kF8[0].toCombined();
    held_[kF9[0].toCombined()] = {}; // taken: nothing held
    held_[kNextSongKey[0].toCombined()] = {(Qt::CTRL | Qt::Key_F12).toCombined()}; // changed
    auto shortcuts = makeKdeShortcuts(client_);
    Answers answers(*shortcuts);
    shortcuts->bind({{"one-touch", "ワンタッチ", kF8},
                     {"copy", "コピー", kF9},
                     {"next-song", "次の曲", kNextSongKey}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.got.size() == 3; }, 5000));
    EXPECT_EQ(answers.got["one-touch"].outcome, Outcome::Held);
    EXPECT_EQ(answers.got["copy"].outcome, Outcome::Refused);
    EXPECT_EQ(answers.got["next-song"].outcome, Outcome::Changed);
    EXPECT_EQ(answers.got["next-song"].given,
              QKeySequence(Qt::CTRL | Qt::Key_F12).toString(QKeySequence::NativeText));

    // Registered first, then the key set as present and not taken from an earlier run.
    const auto registered = fake_->calls("doRegister");
    ASSERT_EQ(registered.size(), 3u);
    EXPECT_EQ(registered[0].signature(), "as");
    const auto sets = fake_->calls("setShortcutKeys");
    ASSERT_EQ(sets.size(), 3u);
    bool sawOneTouch = false;
    for (const QDBusMessage& set : sets) {
        EXPECT_EQ(set.signature(), "asa(ai)u");
        EXPECT_EQ(set.arguments().value(2).toUInt(), 2u | 4u);
        if (set.arguments().value(0).toStringList() ==
            QStringList{"lumicue", "one-touch", "Lumicue", "ワンタッチ"}) {
            sawOneTouch = true;
            EXPECT_EQ(firstKeys(set.arguments().value(1)), QList<int>{f8});
        }
    }
    EXPECT_TRUE(sawOneTouch);
    for (const QDBusMessage& m : fake_->calls())
        EXPECT_EQ(m.path(), "/kglobalaccel") << m.member().toStdString();
}

TEST_F(KdeShortcutsTest, APressOfOurComponentsActionIsTheCommandAndARepeatIsNot) {
    auto shortcuts = makeKdeShortcuts(client_, [] { return std::int64_t{0}; });
    Answers answers(*shortcuts);
    shortcuts->bind({{"one-touch", "ワンタッチ", kF8}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake_->calls("setShortcutKeys").empty(); }, 5000));
    signal("globalShortcutPressed", "lumicue", "one-touch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.presses.isEmpty(); }, 5000));
    signal("globalShortcutPressed", "kwin", "one-touch");    // another component's action
    signal("globalShortcutPressed", "lumicue", "next-song"); // an action not bound now
    signal("globalShortcutPressed", "lumicue", "one-touch"); // the held key's auto-repeat
    signal("globalShortcutReleased", "kwin", "one-touch");
    signal("globalShortcutPressed", "lumicue", "one-touch"); // still held: not ours let go
    signal("globalShortcutReleased", "lumicue", "one-touch");
    signal("globalShortcutPressed", "lumicue", "one-touch"); // pressed again
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.presses.size() >= 2; }, 5000));
    EXPECT_EQ(answers.presses, (QStringList{"one-touch", "one-touch"}));
}

TEST_F(KdeShortcutsTest, AKeyChangedInTheDesktopsSettingsAndKeysLetGo) {
    auto shortcuts = makeKdeShortcuts(client_);
    Answers answers(*shortcuts);
    shortcuts->bind({{"one-touch", "ワンタッチ", kF8}, {"copy", "コピー", kF9}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.got.size() == 2; }, 5000));
    // The performer gave one-touch F7 in System Settings, then took copy's key away.
    const QStringList id{"lumicue", "one-touch", "Lumicue", "ワンタッチ"};
    fake_->emitSignal("/kglobalaccel", "org.kde.KGlobalAccel", "yourShortcutGotChanged",
                      {id, QVariant::fromValue(QList<int>{Qt::Key_F7})});
    fake_->emitSignal(
        "/kglobalaccel", "org.kde.KGlobalAccel", "yourShortcutGotChanged",
        {QStringList{"lumicue", "copy", "Lumicue", "コピー"}, QVariant::fromValue(QList<int>{})});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return answers.got["copy"].outcome == Outcome::Refused; }, 5000));
    EXPECT_EQ(answers.got["one-touch"].outcome, Outcome::Changed);
    EXPECT_EQ(answers.got["one-touch"].given, "F7");

    // copy no longer wanted: unregistered; the rest made inactive when Lumicue ends.
    shortcuts->bind({{"one-touch", "ワンタッチ", kF8}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake_->calls("unregister").empty(); }, 5000));
    EXPECT_EQ(fake_->calls("unregister")[0].arguments(), (QList<QVariant>{"lumicue", "copy"}));
    shortcuts.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake_->calls("setInactive").empty(); }, 5000));
    EXPECT_EQ(fake_->calls("setInactive")[0].arguments().value(0).toStringList(), id);
    EXPECT_EQ(fake_->calls("setInactive").size(), 1u);
}

TEST_F(DesktopShortcutsTest, AServiceThatIsNotThereIsUnavailable) {
    for (auto make : {&makeKdeShortcuts, &makePortalShortcuts}) {
        auto shortcuts = make(client_, {});
        Answers answers(*shortcuts);
        shortcuts->bind({{"one-touch", "ワンタッチ", kF8}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.got.size() == 1; }, 5000));
        EXPECT_EQ(answers.got["one-touch"].outcome, Outcome::Unavailable);
    }
}

TEST_F(DesktopShortcutsTest, KdesServiceIsTakenWhereItRunsElseThePortalsElseNone) {
    const struct {
        QStringList names;
        QString service; // empty: none
    } cases[] = {
        {{}, {}},
        {{"org.freedesktop.portal.Desktop"}, "デスクトップのショートカット（ポータル）"},
        {{"org.kde.kglobalaccel", "org.freedesktop.portal.Desktop"},
         "KDE のグローバルショートカット"},
        {{"org.kde.kglobalaccel"}, "KDE のグローバルショートカット"},
    };
    for (const auto& c : cases) {
        FakeService fake(bus_.connect(), c.names);
        const auto found = findDesktopShortcuts(client_);
        EXPECT_EQ(found ? found->serviceName() : QString(), c.service)
            << c.names.join(' ').toStdString();
        for (const QString& n : c.names)
            fake.bus().unregisterService(n);
    }
}

// The portal: one session for the keys, its requests answered by Response signals.
class PortalShortcutsTest : public DesktopShortcutsTest {
protected:
    void SetUp() override {
        DesktopShortcutsTest::SetUp();
        if (IsSkipped())
            return;
        fake_ = std::make_unique<FakeService>(bus_.connect(),
                                              QStringList{"org.freedesktop.portal.Desktop"});
        fake_->setAnswer([this](const QDBusMessage& m) { return answer(m); });
    }

    QString requestPath(const QDBusMessage& m) const {
        QString sender = m.service().mid(1);
        sender.replace('.', '_');
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().last());
        return "/org/freedesktop/portal/desktop/request/" + sender + "/" +
               options.value("handle_token").toString();
    }

    QDBusMessage answer(const QDBusMessage& m) {
        if (m.interface() != "org.freedesktop.portal.GlobalShortcuts")
            return m.createReply();
        if (!hasInterface_)
            return m.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod",
                                      "no such interface");
        const QString request = requestPath(m);
        QVariantMap results;
        uint code = 0;
        if (m.member() == "CreateSession") {
            const QString session = "/org/freedesktop/portal/desktop/session/x/" +
                                    qdbus_cast<QVariantMap>(m.arguments().value(0))
                                        .value("session_handle_token")
                                        .toString();
            sessions_.append(session);
            results["session_handle"] = session;
        } else if (m.member() == "BindShortcuts") {
            code = bindCode_;
            QList<WireShortcut> list;
            for (const auto& [id, trigger] : triggers_)
                list.append({id, {{"description", id}, {"trigger_description", trigger}}});
            results["shortcuts"] = QVariant::fromValue(list);
        }
        fake_->afterReply([this, request, code, results] {
            fake_->emitSignal(request, "org.freedesktop.portal.Request", "Response",
                              {code, results});
        });
        return m.createReply(QVariant::fromValue(QDBusObjectPath(request)));
    }

    // (id, description) pairs of a BindShortcuts call's a(sa{sv}).
    static std::map<QString, QVariantMap> shortcutsAsked(const QDBusMessage& m) {
        std::map<QString, QVariantMap> out;
        const QDBusArgument arg = m.arguments().value(1).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString id;
            QVariantMap props;
            arg.beginStructure();
            arg >> id >> props;
            arg.endStructure();
            out[id] = props;
        }
        arg.endArray();
        return out;
    }

    void activate(const QString& session, const QString& id, const char* name = "Activated") {
        fake_->emitSignal(
            "/org/freedesktop/portal/desktop", "org.freedesktop.portal.GlobalShortcuts", name,
            {QVariant::fromValue(QDBusObjectPath(session)), id, qulonglong(99), QVariantMap{}});
    }

    std::unique_ptr<FakeService> fake_;
    bool hasInterface_ = true;
    uint bindCode_ = 0;
    std::map<QString, QString> triggers_; // id → trigger_description the portal answers
    QStringList sessions_;
};

TEST_F(PortalShortcutsTest, OneSessionBindsEveryKeyAndTheAnswerSaysWhatIsHeld) {
    triggers_ = {{"one-touch", "F8"}, {"next-song", "Ctrl+Alt+Prior"}}; // copy: not bound
    auto shortcuts = makePortalShortcuts(client_);
    Answers answers(*shortcuts);
    shortcuts->bind({{"one-touch", "ワンタッチ", kF8},
                     {"copy", "コピー", kF9},
                     {"next-song", "次の曲", kNextSongKey}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.got.size() == 3; }, 5000));
    EXPECT_EQ(answers.got["one-touch"].outcome, Outcome::Held);
    EXPECT_EQ(answers.got["copy"].outcome, Outcome::Refused);
    EXPECT_EQ(answers.got["next-song"].outcome, Outcome::Changed);
    EXPECT_EQ(answers.got["next-song"].given, "Ctrl+Alt+Prior");

    const auto binds = fake_->calls("BindShortcuts");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].signature(), "oa(sa{sv})sa{sv}");
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(binds[0].arguments()[0]).path(), sessions_.value(0));
    const auto asked = shortcutsAsked(binds[0]);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.at("one-touch").value("preferred_trigger").toString(), "F8");
    EXPECT_EQ(asked.at("one-touch").value("description").toString(), "ワンタッチ");
    EXPECT_EQ(asked.at("next-song").value("preferred_trigger").toString(), "CTRL+ALT+Next");
}

TEST_F(PortalShortcutsTest, ActivatedInOurSessionIsThePressAndNewKeysAreANewSession) {
    triggers_ = {{"one-touch", "F8"}};
    auto shortcuts = makePortalShortcuts(client_, [] { return std::int64_t{0}; });
    Answers answers(*shortcuts);
    shortcuts->bind({{"one-touch", "ワンタッチ", kF8}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.got.size() == 1; }, 5000));
    activate("/org/freedesktop/portal/desktop/session/x/other", "one-touch"); // not ours
    activate(sessions_.value(0), "copy");                                     // not bound
    activate(sessions_.value(0), "one-touch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.presses.isEmpty(); }, 5000));
    // Activated again before Deactivated: the held key's repeat.
    activate(sessions_.value(0), "one-touch");
    activate(sessions_.value(0), "one-touch", "Deactivated");
    activate(sessions_.value(0), "one-touch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.presses.size() >= 2; }, 5000));
    EXPECT_EQ(answers.presses, (QStringList{"one-touch", "one-touch"}));

    // Other keys: the old session is closed, the keys bound in a new one.
    answers.got.clear();
    triggers_ = {{"copy", "F9"}};
    shortcuts->bind({{"copy", "コピー", kF9}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.got.size() == 1; }, 5000));
    EXPECT_EQ(answers.got["copy"].outcome, Outcome::Held);
    ASSERT_EQ(sessions_.size(), 2);
    EXPECT_NE(sessions_[0], sessions_[1]);
    const auto closes = fake_->calls("Close");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].path(), sessions_[0]);
    activate(sessions_[0], "one-touch"); // the closed session's
    activate(sessions_[1], "copy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.presses.size() >= 3; }, 5000));
    EXPECT_EQ(answers.presses, (QStringList{"one-touch", "one-touch", "copy"}));
}

TEST_F(PortalShortcutsTest, ADeclinedBindingIsRefusedAndNoGlobalShortcutsIsUnavailable) {
    const struct {
        bool hasInterface;
        uint bindCode;
        Outcome outcome;
    } cases[] = {
        {true, 1, Outcome::Refused},      // the performer cancelled the desktop's dialog
        {true, 2, Outcome::Refused},      // the portal failed otherwise
        {false, 0, Outcome::Unavailable}, // a portal without GlobalShortcuts (sway's, older GNOME)
    };
    for (const auto& c : cases) {
        hasInterface_ = c.hasInterface;
        bindCode_ = c.bindCode;
        triggers_ = {{"one-touch", "F8"}};
        auto shortcuts = makePortalShortcuts(client_);
        Answers answers(*shortcuts);
        shortcuts->bind({{"one-touch", "ワンタッチ", kF8}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.got.size() == 1; }, 5000));
        EXPECT_EQ(answers.got["one-touch"].outcome, c.outcome) << c.bindCode;
    }
}

} // namespace
