// The overlay page on the real program: the main window's show state served by the overlay
// server the settings file switched on, the page rendered by headless Chromium and read back
// from its DOM, across a forced reconnect (the checkbox off and on), with a lumicue.css in the
// settings folder; and during a 5-row clock run (rows sent with output on, shown with output
// off). Skipped where Chromium cannot start.
#include "overlay/overlay_server.h"
#include "settings/ini_file.h"
#include "support/cue_rows.h"
#include "support/file_bytes.h"
#include "support/gui_fixture.h"
#include "support/headless_chromium.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>

using namespace lumicue;
using lumicue::testing::HeadlessChromium;

namespace {

using lumicue::testing::writeBytes;

constexpr platform::WindowHandle kTarget = 42;

using lumicue::testing::row;

QString jsString(const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

QString shows(const QString& current, const QString& next) {
    return QStringLiteral("document.getElementById('current').textContent === %1 && "
                          "document.getElementById('next').textContent === %2")
        .arg(jsString(current), jsString(next));
}

int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

class OverlayProgramTest : public lumicue::testing::SideFilesFixture {
protected:
    // The settings file switches the overlay on, on a free port; lumicue.css lies beside it.
    void startWithOverlay() {
        port = freePort();
        ASSERT_GT(port, 0);
        ASSERT_TRUE(writeBytes(dir.filePath("lumicue.INI"), "[Overlay]\r\nEnabled=1\r\nPort=" +
                                                                QByteArray::number(port) + "\r\n"));
        QFile css(dir.filePath("lumicue.css"));
        ASSERT_TRUE(css.open(QIODevice::WriteOnly));
        css.write("#next { color: rgb(10, 20, 30); }\n");
        css.close();
        CreateForms(platform, dialogs);
        main().sender().setManualStepping(true);
        main().clock().tickTimer().setInterval(3'600'000); // only the ticks the test drives
        ui().CheckBoxPre->setChecked(false);               // outgoing text = the row's text
        ASSERT_TRUE(ui().CheckBoxOverlay->isChecked()) << dialogs.errors.join(' ').toStdString();
        ASSERT_NE(main().overlayServer(), nullptr);
        ASSERT_EQ(main().overlayServer()->port(), port);
    }

    int port = 0;

    void tick(std::int64_t ms = 100) {
        sends.run(ms);
        main().Timer1Timer();
        sends.run(0);
    }
};

TEST_F(OverlayProgramTest, ServesTheWindowsShowWithTheUsersStyleAcrossAReconnect) {
    ASSERT_NO_FATAL_FAILURE(startWithOverlay());
    main().showState.setLines(0, "", "一行目", "二行目", true);

    HeadlessChromium chromium;
    QString why;
    if (!chromium.start(main().overlayServer()->pageUrl(), &why))
        GTEST_SKIP() << "headless Chromium cannot start: " << why.toStdString();
    EXPECT_TRUE(chromium.waitFor(shows("一行目", "二行目")));
    EXPECT_EQ(chromium.text("getComputedStyle(document.getElementById('next')).color"),
              "rgb(10, 20, 30)");

    main().showState.setLines(1, "一行目", "二行目", "三行目", false);
    EXPECT_TRUE(chromium.waitFor(shows("二行目", "三行目")));
    EXPECT_TRUE(
        chromium.evaluate("document.getElementById('current').classList.contains('lc-shown')")
            ->toBool());

    // Forced reconnect: the performer switches the overlay off and on again; the show moved
    // on meanwhile.
    ui().CheckBoxOverlay->click();
    EXPECT_EQ(main().overlayServer(), nullptr);
    EXPECT_TRUE(chromium.waitFor("document.body.classList.contains('lc-disconnected')"));
    main().showState.setLines(2, "二行目", "三行目", "@", true);
    ui().CheckBoxOverlay->click();
    ASSERT_NE(main().overlayServer(), nullptr);
    EXPECT_TRUE(chromium.waitFor(shows("三行目", ""), 15'000));
    EXPECT_TRUE(chromium.evaluate("document.getElementById('next').classList.contains('lc-end')")
                    ->toBool());

    // A request naming a foreign host is refused.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
    socket.write("GET / HTTP/1.1\r\nHost: rebound.example:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n");
        },
        5000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 403")) << answer.left(40).constData();

    // Closing keeps the switch and the port.
    main().FormClose();
    const IniFile ini =
        IniFile::load(main().MakeIniFileName(QString(), QStringLiteral(".INI"), true));
    EXPECT_TRUE(ini.readBool("Overlay", "Enabled", false));
    EXPECT_EQ(ini.readInteger("Overlay", "Port", 0), port);
}

// Every fired row reaches the page, with output on and off.
TEST_F(OverlayProgramTest, PageFollowsAFiveRowClockRun) {
    ASSERT_NO_FATAL_FAILURE(startWithOverlay());
    HeadlessChromium chromium;
    QString why;
    if (!chromium.start(main().overlayServer()->pageUrl(), &why))
        GTEST_SKIP() << "headless Chromium cannot start: " << why.toStdString();
    ASSERT_TRUE(chromium.waitFor("document.body.classList.contains('lc-connected')"));
    // When #current last changed, by the page's clock (the same machine's wall clock).
    ASSERT_TRUE(chromium.evaluate(
        "window.lcSeen = 0; new MutationObserver(() => { window.lcSeen = Date.now(); })"
        ".observe(document.getElementById('current'), {childList: true, characterData: true, "
        "subtree: true}); true"));

    platform.addWindow(kTarget, u"SHOWROOM - live");
    main().sender().setTarget(kTarget);
    main().sender().setOutputOn(true);
    const QStringList texts{"一行目", "二行目", "三行目", "四行目", "五行目"};
    main().cueList().resetRows({row("00:01.00", "一行目"), row("00:02.00", "二行目"),
                                row("00:03.00", "三行目"), row("00:04.00", "四行目"),
                                row("00:05.00", "五行目"), row("00:09.00", "おわり")});
    main().PanelTimeClick();
    tick(500);
    main().selectRow(0);
    main().ButtonStartClick();

    QList<qint64> latencies;
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        // Rows 2 and 4 come due with output off: shown on the page, not sent.
        main().sender().setOutputOn(i % 2 == 0);
        const auto sentBefore = platform.callsOfKind("clipboard").size();
        const int firedBefore = main().clock().state().cueIndex;
        qint64 firedAt = 0;
        for (int guard = 0; guard < 40 && main().clock().state().cueIndex == firedBefore; ++guard) {
            firedAt = QDateTime::currentMSecsSinceEpoch();
            tick();
        }
        ASSERT_EQ(main().clock().state().cueIndex, firedBefore + 1);
        sends.settle();
        const QString next = i + 1 < texts.size() ? texts[i + 1] : QStringLiteral("おわり");
        EXPECT_TRUE(chromium.waitFor(shows(texts[i], next)))
            << chromium.text("document.getElementById('current').textContent").toStdString();
        const bool sent = platform.callsOfKind("clipboard").size() > sentBefore;
        EXPECT_EQ(sent, i % 2 == 0);
        EXPECT_TRUE(chromium
                        .evaluate(QStringLiteral("document.getElementById('current').classList."
                                                 "contains('%1')")
                                      .arg(sent ? "lc-sent" : "lc-shown"))
                        ->toBool());
        if (const auto seen = chromium.evaluate("window.lcSeen"); seen && seen->toDouble() > 0)
            latencies.append(static_cast<qint64>(seen->toDouble()) - firedAt);
    }
    if (!latencies.isEmpty()) {
        std::sort(latencies.begin(), latencies.end());
        std::printf("overlay fire-to-page (ms, page's DOM change after the tick): min %lld, "
                    "median %lld, max %lld\n",
                    latencies.front(), latencies[latencies.size() / 2], latencies.back());
    }
}

TEST_F(OverlayProgramTest, BusyPortIsAMessageAndTheBoxStaysOff) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(writeBytes(
        dir.filePath("lumicue.INI"),
        "[Overlay]\r\nEnabled=0\r\nPort=" + QByteArray::number(holder.serverPort()) + "\r\n"));
    CreateForms(platform, dialogs);
    EXPECT_FALSE(ui().CheckBoxOverlay->isChecked());
    ui().CheckBoxOverlay->click();
    EXPECT_FALSE(ui().CheckBoxOverlay->isChecked());
    EXPECT_EQ(main().overlayServer(), nullptr);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QString::number(holder.serverPort())));

    // The command line's port is for this run; the settings file keeps its own.
    const int port = freePort();
    main().startOverlayOnPort(port);
    EXPECT_TRUE(ui().CheckBoxOverlay->isChecked());
    ASSERT_NE(main().overlayServer(), nullptr);
    EXPECT_EQ(main().overlayServer()->port(), port);
    main().FormClose();
    const IniFile ini =
        IniFile::load(main().MakeIniFileName(QString(), QStringLiteral(".INI"), true));
    EXPECT_FALSE(ini.readBool("Overlay", "Enabled", true));
    EXPECT_EQ(ini.readInteger("Overlay", "Port", 0), holder.serverPort());
}

} // namespace
