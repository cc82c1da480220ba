// One Lumicue per user and desktop: a second start hands its file to the first and ends.

#include "app/single_instance.h"
#include "app/startup.h"
#include "app/work_keeper.h"
#include "settings/session_key.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/gui_fixture.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <memory>
#ifdef LUMICUE_HAVE_LOCAL_SERVER
#include <QLocalSocket>
#endif
#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace lumicue;
using namespace lumicue::testing;

namespace {

// Unique per test, so tests running side by side never meet.
QString freshKey() {
    // Passes a fixed user and 12 characters of a random UUID to sessionKey, so every call gives a
    // new key and parallel tests never share a lock or a server name.
    return sessionKey(QStringLiteral("test"), QUuid::createUuid().toString(QUuid::Id128).left(12));
}

} // namespace

// A different display or a different user gives a different key; the "wayland-0" case shows the
// user and the display joined by a hyphen.
TEST(SingleInstanceKeyTest, OneKeyPerUserAndDisplay) {
    EXPECT_NE(sessionKey("taro", ":0"), sessionKey("taro", ":1"));
    EXPECT_NE(sessionKey("taro", ":0"), sessionKey("hana", ":0"));
    EXPECT_EQ(sessionKey("taro", "wayland-0"), QStringLiteral("taro-wayland-0"));
    // Nothing that would leave the folder or break a socket name.
    EXPECT_FALSE(sessionKey("../x", "/tmp/:0").contains(u'/'));
}

// A claim succeeds only for the first holder of a key in a folder; a second object with the same
// key is refused while the first lives, and the lock is free once the first leaves its scope.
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
        // A different key in the same folder is a separate lock and claims on its own.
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
    // The program name is dropped; --backend and --overlay-port take the next argument with them,
    // --name=value is one argument, a bare flag such as --version is dropped, and after "--" every
    // argument is a file, even one starting with "-".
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
    ASSERT_TRUE(writeBytes(song, "[00:01.00]handed over\n"));
    const QString key = freshKey();
    SingleInstance first(key, dir.path());
    ASSERT_TRUE(first.claim());
    // The spy is connected before the peer starts, so a hand-over that arrives quickly is still
    // recorded.
    takeHandOvers(first, main());
    QSignalSpy spy(&first, &SingleInstance::handedOver);

    QProcess second;
    // The peer program built for these tests is given the key, the folder and the file, and acts
    // as the second start.
    second.start(QStringLiteral(SINGLE_INSTANCE_PEER), {key, dir.path(), song});
    ASSERT_TRUE(second.waitForStarted());
    // The signal is waited for before the exit, because the hand-over happens while the peer is
    // still running.
    ASSERT_TRUE(spy.wait(30000)) << "the second start never handed over";
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    // The signal's first argument is the list of handed-over files.
    EXPECT_EQ(spy.front().front().toStringList(), QStringList({song}));
    // The first opens the file as a drop would: the editor holds its bytes and the save name
    // becomes its path.
    EXPECT_EQ(ui().Memo1->toPlainText(), QStringLiteral("[00:01.00]handed over\n"));
    EXPECT_EQ(main().document.SaveFileName, song);
#endif
}

// Whatever a crash, a power cut, a copied home or another program left in the lock file, a
// start with nobody holding the lock is the desktop's Lumicue; only a lock that cannot be
// had at all starts it alone, without autosave, and says so.
TEST(SingleInstanceLockTest, WhatTheFileHoldsNeverKeepsAStartOut) {
    // FullDisk provides a folder that can be filled and made read-only; without it the test is
    // skipped and says why.
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.reason();
#ifndef _WIN32
    // A child that exits at once and is reaped leaves a PID that nobody holds now; on Windows a
    // fixed number is used instead.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0); // a PID nobody has now
    const QByteArray deadPid = QByteArray::number(child);
#else
    const QByteArray deadPid = "999999";
#endif
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // nullopt: no file
        bool readOnlyFile;
    };
    // From no file through garbage, another host's record, a dead PID, PID 1 (always alive on
    // POSIX) and a read-only file, every case must still start as First: what the file holds never
    // decides.
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"empty", QByteArray(), false},
        {"garbage", QByteArray("\x00\xff\xfe garbage\n\n", 14), false},
        {"another machine", "4242\nlumicue\nsome-other-host\n0123456789abcdef\n", false},
        {"dead pid", deadPid + "\nlumicue\n" + QSysInfo::machineHostName().toUtf8() + "\n", false},
        {"live unrelated pid", "1\nlumicue\n" + QSysInfo::machineHostName().toUtf8() + "\n", false},
        {"read-only file", "1\nlumicue\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = freshKey();
        const QString lockPath = disk.filePath(key + ".lock");
        if (c.content) {
            ASSERT_TRUE(disk.place(key + ".lock", *c.content));
            if (c.readOnlyFile)
                QFile::setPermissions(lockPath, QFile::ReadOwner);
        }
        SingleInstance instance(key, disk.filePath(""));
        const auto start = instance.start({}, 200);
        EXPECT_EQ(start.role, SingleInstance::Role::First) << start.notice.toStdString();
        // And it holds: the next start does not become a second first one.
        SingleInstance second(key, disk.filePath(""));
        EXPECT_FALSE(second.claim());
        EXPECT_EQ(second.lockState(), InstanceLock::State::Taken);
    }

    // A full disk takes no bytes, but the lock needs none.
    const QString fullKey = freshKey();
    // With the disk full the start is still First, because taking the lock writes no bytes.
    ASSERT_TRUE(disk.fill());
    {
        SingleInstance instance(fullKey, disk.filePath(""));
        EXPECT_EQ(instance.start({}, 200).role, SingleInstance::Role::First);
    }

    // Read-only: a lock file already there still serves; none can be made for a new key.
    ASSERT_TRUE(disk.makeReadOnly());
    {
        SingleInstance instance(fullKey, disk.filePath(""));
        EXPECT_EQ(instance.start({}, 200).role, SingleInstance::Role::First);
    }
    SingleInstance instance(freshKey(), disk.filePath(""));
    const auto start = instance.start({}, 200);
    EXPECT_EQ(start.role, SingleInstance::Role::Alone);
    EXPECT_TRUE(start.notice.contains(QStringLiteral("自動保存は止めています")))
        << start.notice.toStdString();
}

// The holder listens, but with no event loop its server never answers; the second start waits 300
// ms, then starts Alone, and the notice says both that nothing answered and that autosave is off.
TEST(SingleInstanceLockTest, AHolderThatDoesNotAnswerIsNoReasonToRefuseAStart) {
    QTemporaryDir dir;
    const QString key = freshKey();
    SingleInstance holder(key, dir.path());
    ASSERT_TRUE(holder.claim()); // listening, but no event loop runs to answer
    SingleInstance second(key, dir.path());
    const auto start = second.start({"song.txt"}, 300);
    EXPECT_EQ(start.role, SingleInstance::Role::Alone);
    EXPECT_TRUE(start.notice.contains(QStringLiteral("応答がない"))) << start.notice.toStdString();
    EXPECT_TRUE(start.notice.contains(QStringLiteral("自動保存は止めています")));
}

TEST(SingleInstanceLockTest, TheLockGoesWithTheProcess) {
#ifdef _WIN32
    GTEST_SKIP() << "fork";
#else
    QTemporaryDir dir;
    const QString key = freshKey();
    int ready[2];
    // The pipe orders the check: the parent reads only after the child has tried the lock and
    // written 'y' or 'n'.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        InstanceLock lock(dir.filePath(key + ".lock"));
        const char c = lock.acquire() == InstanceLock::State::Held ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1)
            _exit(1);
        pause(); // killed below, as by a crash
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    InstanceLock lock(dir.filePath(key + ".lock"));
    // While the child lives, the parent's own lock on the same path is Taken.
    EXPECT_EQ(lock.acquire(), InstanceLock::State::Taken);
    // SIGKILL runs no cleanup in the child, yet once it is reaped the lock is Held by the parent:
    // the lock ends with the process.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(lock.acquire(), InstanceLock::State::Held);
    close(ready[0]);
    close(ready[1]);
#endif
}

// makePrivateFolder accepts a new path, creating its parents, or an existing directory of the
// user's, and leaves it at mode 0700, tightening even a 0777 one; it refuses a symlink, a plain
// file, an empty path and a folder owned by another user.
TEST(SingleInstanceFolderTest, OnlyAFolderOfTheUsersOwnThatNobodyElseMayEnter) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX owners and modes";
#else
    QTemporaryDir dir;
    const QString open = dir.filePath("open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    const QString others = dir.filePath("others");
    ASSERT_EQ(::mkdir(QFile::encodeName(others).constData(), 0700), 0);
    // chown to another owner succeeds only with privilege, so the foreign-owner case is added only
    // when it worked.
    const bool canChown = ::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0;
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(open, link));
    const QString plain = dir.filePath("plain");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString path;
        bool ok;
    };
    std::vector<Case> cases = {{dir.filePath("new/lumicue"), true},
                               {open, true},
                               {link, false},
                               {plain, false},
                               {"", false}};
    if (canChown)
        cases.push_back({others, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(makePrivateFolder(c.path), c.ok);
        if (c.ok) {
            struct stat status {};
            // lstat checks the path itself, not a link's target.
            ASSERT_EQ(::lstat(QFile::encodeName(c.path).constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0700u);
        }
    }
#endif
}

TEST(SingleInstanceFolderTest, RuntimeFolderFirstAndNeverOneTooLongForASocket) {
#ifdef _WIN32
    GTEST_SKIP() << "XDG folders";
#else
    QTemporaryDir dir;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QString runtime = dir.filePath("run");
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    const QString sharedRuntime = dir.filePath("shared-run");
    ASSERT_EQ(::mkdir(QFile::encodeName(sharedRuntime).constData(), 0755), 0);
    ::chmod(QFile::encodeName(sharedRuntime).constData(), 0755);
    const QString shortData = dir.filePath("data");
    const QString longData = dir.filePath(QString(90, u'd'));
    const QString fallback = QStringLiteral("/tmp/lumicue-%1").arg(::geteuid());
    struct Case {
        QString runtime, data, folder;
    };
    // A private (0700) absolute runtime folder is used first; a 0755 one, an empty value or a
    // relative path falls to XDG_DATA_HOME; a data path too long for a socket name falls to
    // /tmp/lumicue-<euid>.
    const Case cases[] = {
        {runtime, shortData, runtime + "/lumicue"},
        {sharedRuntime, shortData, shortData + "/lumicue"},
        {"", shortData, shortData + "/lumicue"},
        {"relative/run", shortData, shortData + "/lumicue"},
        {"", longData, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime.toStdString() + " " + c.data.toStdString());
        qputenv("XDG_RUNTIME_DIR", c.runtime.toLocal8Bit());
        qputenv("XDG_DATA_HOME", c.data.toLocal8Bit());
        const QString folder = instanceFolder();
        EXPECT_EQ(folder, c.folder);
        // A 60-character key must still give a server name under 100 bytes, below the sun_path
        // size of common POSIX systems, and inside the folder.
        SingleInstance instance(QString(60, u'k'), folder);
        EXPECT_LT(QFile::encodeName(instance.serverName()).size(), 100);
        EXPECT_TRUE(instance.serverName().startsWith(folder + "/"));
    }
    // Restores the environment so later tests see the real XDG folders.
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_DATA_HOME", savedData);
#endif
}

TEST(SingleInstanceTest, AHandOverLineWithoutEndIsCutOff) {
#ifndef LUMICUE_HAVE_LOCAL_SERVER
    GTEST_SKIP() << "built without QtNetwork: no hand-over";
#else
    QTemporaryDir dir;
    SingleInstance first(freshKey(), dir.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy spy(&first, &SingleInstance::handedOver);
    QLocalSocket client;
    client.connectToServer(first.serverName());
    ASSERT_TRUE(client.waitForConnected(5000));
    // Up to 4 MiB of '[' with no line end, written only while the connection lasts; the first must
    // drop the client and never report a hand-over.
    const QByteArray chunk(64 * 1024, '[');
    for (int i = 0; i < 64 && client.state() == QLocalSocket::ConnectedState; ++i) {
        client.write(chunk);
        client.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Up to 200 short rounds are allowed for the disconnect while the first's events run.
    for (int i = 0; i < 200 && client.state() == QLocalSocket::ConnectedState; ++i) {
        client.waitForDisconnected(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(spy.count(), 0);
#endif
}

TEST_F(SingleInstanceWindowTest, AStartWithoutTheLockWritesNoAutosaveAndSaysSo) {
    const QString notice =
        QStringLiteral("応答がないため、このまま起動しました。自動保存は止めています。");
    // Starting Alone must leave no autosave path and show the notice text in the restore notice,
    // with the discard button hidden; typing afterwards must not start the autosave timer.
    startWorkSafety(main(), freshKey(), {SingleInstance::Role::Alone, notice});
    EXPECT_TRUE(main().work().autosavePath().isEmpty());
    ASSERT_NE(main().work().restoreNotice(), nullptr);
    EXPECT_FALSE(main().work().restoreNotice()->isHidden());
    auto* text = main().work().restoreNotice()->findChild<QLabel*>("AutosaveNoticeText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), notice);
    EXPECT_TRUE(
        main().work().restoreNotice()->findChild<QPushButton*>("AutosaveDiscard")->isHidden());
    ui().Memo1->setPlainText(QStringLiteral("typed"));
    EXPECT_FALSE(main().work().autosaveTimer().isActive());
}

// Two starts at the same instant: one becomes the desktop's Lumicue, the other hands its file
// to it; never two, never the other told that nothing answers.
TEST(SingleInstanceTest, TwoStartsAtTheSameInstantMakeOneProgram) {
#ifndef LUMICUE_HAVE_LOCAL_SERVER
    GTEST_SKIP() << "built without QtNetwork: no hand-over";
#else
    QTemporaryDir dir;
    constexpr int kPairs = 8;
    std::vector<std::unique_ptr<QProcess>> starts;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMICUE_PEER_START", "15000");
    // All 16 peers are started before any is waited for, two per fresh key, so the starts of each
    // pair race.
    for (int pair = 0; pair < kPairs; ++pair) {
        const QString key = freshKey();
        for (int i = 0; i < 2; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            starts.back()->setProcessEnvironment(env);
            starts.back()->start(QStringLiteral(SINGLE_INSTANCE_PEER),
                                 {key, dir.path(), dir.filePath("song.txt")});
        }
    }
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE(pair);
        QList<int> codes;
        for (int i = 0; i < 2; ++i) {
            // Index pair * 2 + i follows the order the processes were pushed.
            QProcess& p = *starts[static_cast<std::size_t>(pair * 2 + i)];
            EXPECT_TRUE(p.waitForFinished(30000));
            codes << p.exitCode();
        }
        std::sort(codes.begin(), codes.end());
        // After sorting, each pair must have exited with exactly one 10 and one 11.
        EXPECT_EQ(codes, QList<int>({10, 11}));
    }
#endif
}
