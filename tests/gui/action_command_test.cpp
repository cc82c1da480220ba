// "lumicue --action=NAME" run as its own process against a running Lumicue on this desktop
// (here the test itself, holding the desktop's socket), and with none running.

#include "app/single_instance.h"
#include "platform/platform.h"
#include "settings/session_key.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace lumicue;

namespace {

class ActionCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        // A desktop of its own, so tests side by side and a real Lumicue never meet. No
        // display can be reached there: a window would make the program fail.
        display =
            QStringLiteral(":lumicue-test-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    }

    struct Run {
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QString out;
        QString err;
    };

    Run runAction(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), data.path());
        // The running side's folder below: data/lumicue, the runtime folder's place.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), data.path());
        process.setProcessEnvironment(env);
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(LUMICUE_BIN), arguments);
        EXPECT_TRUE(process.waitForStarted());
        // The event loop runs meanwhile: the running side answers from it.
        EXPECT_TRUE(finished.wait(30000)) << "lumicue --action did not end";
        return {process.exitCode(), process.exitStatus(),
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The Lumicue of that desktop, as the program finds it.
    std::unique_ptr<SingleInstance> running() {
        // As the program makes it: the user's own, closed to others.
        const QString folder = data.path() + QStringLiteral("/lumicue");
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        auto instance = std::make_unique<SingleInstance>(
            sessionKey(QString::fromStdU16String(platform::currentUserName()), display),
            data.path() + QStringLiteral("/lumicue"));
        EXPECT_TRUE(instance->claim());
        return instance;
    }

    QTemporaryDir data;
    QString display;
};

TEST_F(ActionCommandTest, NoLumicueRunning) {
    const Run run = runAction({QStringLiteral("--action=one-touch")});
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("起動していない"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("one-touch"))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

TEST_F(ActionCommandTest, TheRunningOneCarriesItOutOrSaysWhyNot) {
    auto instance = running();
    QStringList asked;
    instance->setActionHandler([&asked](const QString& name) {
        asked << name;
        if (name == QLatin1String("copy"))
            return ActionAnswer{false, QStringLiteral("行が選ばれていません。\n選んでください。")};
        return ActionAnswer{true, {}};
    });
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message; // part of the one line on standard error; "" for none
    };
    const Case cases[] = {
        {{"--action=one-touch"}, 0, ""},
        {{"--action", "output-off"}, 0, ""},
        {{"--action=copy"}, 1, "行が選ばれていません。 選んでください。"},
        // Not a command: refused without asking the running one.
        {{"--action=self-destruct"}, 1, "使えるコマンド"},
        {{"--action="}, 1, "使えるコマンド"},
    };
    for (const Case& c : cases) {
        const Run run = runAction(c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit) << what;
        EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err.toStdString();
        if (*c.message) {
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message)))
                << what << ": " << run.err.toStdString();
            EXPECT_EQ(run.err.count(u'\n'), 1) << what;
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << what << ": " << run.err.toStdString();
        }
    }
    EXPECT_EQ(asked, QStringList({"one-touch", "output-off", "copy"}));
}

TEST(ActionOptionTest, Parsing) {
    struct Case {
        QStringList args;
        bool given;
        const char* name;
    };
    const Case cases[] = {
        {{"lumicue"}, false, ""},
        {{"lumicue", "--action=one-touch"}, true, "one-touch"},
        {{"lumicue", "--action", "tempo-up"}, true, "tempo-up"},
        {{"lumicue", "--action"}, true, ""},
        {{"lumicue", "--action=copy", "--action=clock"}, true, "clock"},
        {{"lumicue", "--", "--action=copy"}, false, ""},
        {{"lumicue", "--actions=copy"}, false, ""},
    };
    for (const Case& c : cases) {
        const ActionOption o = actionOption(c.args);
        EXPECT_EQ(o.given, c.given) << c.args.join(' ').toStdString();
        EXPECT_EQ(o.name, QString::fromLatin1(c.name)) << c.args.join(' ').toStdString();
    }
    // Its value is no file to open.
    EXPECT_EQ(filesFromCommandLine({"lumicue", "--action", "copy", "a.txt"}),
              QStringList({"a.txt"}));
}

TEST(ActionOptionTest, LinesBothWays) {
    EXPECT_EQ(actionFromRequestLine(actionRequestLine(QStringLiteral("one-touch"))),
              QStringLiteral("one-touch"));
    // A file hand-over is no action, nor is nonsense.
    for (const char* line : {"[\"/tmp/a.txt\"]\n", "{}\n", "{\"action\":3}\n", "x\n", ""})
        EXPECT_FALSE(actionFromRequestLine(QByteArray(line)).has_value()) << line;
    const auto refused = actionAnswerFromLine(actionAnswerLine({false, QStringLiteral("理由")}));
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->done);
    EXPECT_EQ(refused->reason, QStringLiteral("理由"));
    const auto done = actionAnswerFromLine(actionAnswerLine({true, {}}));
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->done);
    // What a Lumicue that knows no actions answers.
    EXPECT_FALSE(actionAnswerFromLine("ok\n").has_value());
}

} // namespace
