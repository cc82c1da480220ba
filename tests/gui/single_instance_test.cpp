// One Lumicue per user and desktop: a second start hands its file to the first and ends.

#include "app/single_instance.h"
#include "app/startup.h"
#include "settings/session_key.h"
#include "support/gui_fixture.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>

using namespace lumicue;
using namespace lumicue::testing;

namespace {

// Unique per test, so tests running side by side never meet.
QString freshKey() {
    return sessionKey(QStringLiteral("test"), QUuid::createUuid().toString(QUuid::Id128).left(12));
}

} // namespace

TEST(SingleInstanceKeyTest, OneKeyPerUserAndDisplay) {
    EXPECT_NE(sessionKey("taro", ":0"), sessionKey("taro", ":1"));
    EXPECT_NE(sessionKey("taro", ":0"), sessionKey("hana", ":0"));
    EXPECT_EQ(sessionKey("taro", "wayland-0"), QStringLiteral("taro-wayland-0"));
    // Nothing that would leave the folder or break a socket name.
    EXPECT_FALSE(sessionKey("../x", "/tmp/:0").contains(u'/'));
}

TEST(SingleInstanceTest, TheLockHoldsWhileTheFirstRunsAndIsFreeAfter) {
    QTemporaryDir dir;
    const QString key = freshKey();
    {
        SingleInstance first(key, dir.path());
        ASSERT_TRUE(first.claim());
        SingleInstance second(key, dir.path());
        EXPECT_FALSE(second.claim());
        // Another desktop of the same user has its own.
        SingleInstance otherDesktop(freshKey(), dir.path());
        EXPECT_TRUE(otherDesktop.claim());
    }
    SingleInstance later(key, dir.path());
    EXPECT_TRUE(later.claim());
}

TEST(SingleInstanceTest, CommandLineFilesLeaveOptionsOut) {
    struct Case {
        QStringList args;
        QStringList files;
    };
    const Case cases[] = {
        {{"lumicue"}, {}},
        {{"lumicue", "song.txt"}, {"song.txt"}},
        {{"lumicue", "--backend", "x11", "a.lrc"}, {"a.lrc"}},
        {{"lumicue", "--overlay-port", "8080", "--version"}, {}},
        {{"lumicue", "--backend=x11", "a.txt", "b.txt"}, {"a.txt", "b.txt"}},
        {{"lumicue", "--", "-odd name.txt"}, {"-odd name.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filesFromCommandLine(c.args), c.files) << c.args.join(' ').toStdString();
}

class SingleInstanceWindowTest : public GuiFixture {};

TEST_F(SingleInstanceWindowTest, SecondStartHandsItsFileToTheFirstWhichOpensItAsADrop) {
#ifndef LUMICUE_HAVE_LOCAL_SERVER
    GTEST_SKIP() << "built without QtNetwork: no hand-over";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = dir.filePath("song.txt");
    {
        QFile f(song);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[00:01.00]handed over\n");
    }
    const QString key = freshKey();
    SingleInstance first(key, dir.path());
    ASSERT_TRUE(first.claim());
    takeHandOvers(first, main());
    QSignalSpy spy(&first, &SingleInstance::handedOver);

    QProcess second;
    second.start(QStringLiteral(SINGLE_INSTANCE_PEER), {key, dir.path(), song});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(spy.wait(30000)) << "the second start never handed over";
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(spy.front().front().toStringList(), QStringList({song}));
    EXPECT_EQ(ui().Memo1->toPlainText(), QStringLiteral("[00:01.00]handed over\n"));
    EXPECT_EQ(main().SaveFileName, song);
#endif
}
