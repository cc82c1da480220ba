// The overlay page as a browser source shows it: headless Chromium loads it from the server
// and the test reads the DOM while the show state changes. Skipped where Chromium cannot start.
#include "overlay/overlay_server.h"
#include "show/show_state.h"
#include "support/headless_chromium.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using lumicue::OverlayServer;
using lumicue::ShowState;
using lumicue::testing::HeadlessChromium;

const QString kCurrent = QStringLiteral("document.getElementById('current').textContent");
const QString kNext = QStringLiteral("document.getElementById('next').textContent");

QString shows(const QString& current, const QString& next) {
    return QStringLiteral("%1 === %2 && %3 === %4")
        .arg(kCurrent,
             QString::fromUtf8(QJsonDocument(QJsonArray{current}).toJson(QJsonDocument::Compact))
                 .mid(1)
                 .chopped(1),
             kNext,
             QString::fromUtf8(QJsonDocument(QJsonArray{next}).toJson(QJsonDocument::Compact))
                 .mid(1)
                 .chopped(1));
}

TEST(OverlayPage, FollowsTheStateAcrossReconnectsWithOptionsAndUserStyle) {
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    QFile css(settings.filePath("lumicue.css"));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write("#current { color: rgb(1, 2, 3); }\n");
    css.close();

    ShowState show;
    show.setLines(0, "", "はじまり", "<b>次</b>", true);
    OverlayServer server(show, settings.filePath("lumicue.css"));
    ASSERT_TRUE(server.start(0));

    HeadlessChromium chromium;
    QString why;
    if (!chromium.start(server.pageUrl() + "?previous=1&align=left&size=30", &why))
        GTEST_SKIP() << "headless Chromium cannot start: " << why.toStdString();

    // The whole state on connect; markup in a line is text, not markup.
    EXPECT_TRUE(chromium.waitFor(shows("はじまり", "<b>次</b>")))
        << chromium.text(kCurrent).toStdString();
    EXPECT_EQ(chromium.evaluate("document.querySelectorAll('#next b').length")->toInt(-1), 0);
    EXPECT_TRUE(chromium.waitFor("document.body.classList.contains('lc-connected')"));

    // The user's stylesheet wins over the built-in colour; the URL options apply.
    EXPECT_EQ(chromium.text("getComputedStyle(document.getElementById('current')).color"),
              "rgb(1, 2, 3)");
    EXPECT_EQ(chromium.text("getComputedStyle(document.getElementById('overlay')).textAlign"),
              "left");
    EXPECT_EQ(chromium.text("getComputedStyle(document.getElementById('current')).fontSize"),
              "30px");
    EXPECT_EQ(chromium.text("getComputedStyle(document.body).backgroundColor"), "rgba(0, 0, 0, 0)");
    EXPECT_FALSE(chromium.evaluate("document.getElementById('previous').hidden")->toBool(true));

    show.setPlaying(true);
    show.setLines(1, "はじまり", "二行目", "@", false);
    EXPECT_TRUE(chromium.waitFor(shows("二行目", "")));
    EXPECT_TRUE(
        chromium
            .evaluate("document.getElementById('next').classList.contains('lc-end') && "
                      "document.getElementById('current').classList.contains('lc-shown') && "
                      "document.body.classList.contains('lc-playing')")
            ->toBool());
    EXPECT_EQ(chromium.text("document.getElementById('previous').textContent"), "はじまり");

    // Forced reconnect: the server goes away, the state moves on meanwhile, the page comes
    // back by itself and shows the state of now.
    const std::uint16_t port = server.port();
    server.stop();
    EXPECT_TRUE(chromium.waitFor("document.body.classList.contains('lc-disconnected')"));
    show.setLines(4, "四", "五", "六", true);
    ASSERT_TRUE(server.start(port));
    EXPECT_TRUE(chromium.waitFor(shows("五", "六"), 15'000))
        << chromium.text(kCurrent).toStdString();

    show.clearLines();
    EXPECT_TRUE(chromium.waitFor(shows("", "")));
    EXPECT_TRUE(chromium.evaluate("document.body.classList.contains('lc-cleared')")->toBool());
}

// The song's title is in the page but hidden by its style unless the URL asks for it.
// Once the song is over (the clock stopped on the last line, or at the end mark) the last line
// goes after ?hold seconds; stopped on a line with more to come, it stays.
TEST(OverlayPage, LastLineGoesAfterTheHoldOnceTheSongIsOver) {
    struct Case {
        const char* name;
        QString next; // what follows the line the clock stopped on
        bool cleared;
    };
    const Case cases[] = {
        {"stopped on the last line", QString(), true},
        {"stopped at the end mark", QStringLiteral("@"), true},
        {"stopped with lines to come", QStringLiteral("まだある"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowState show;
        OverlayServer server(show, QString());
        ASSERT_TRUE(server.start(0));
        HeadlessChromium chromium;
        QString why;
        if (!chromium.start(server.pageUrl() + "?hold=0.3", &why))
            GTEST_SKIP() << "headless Chromium cannot start: " << why.toStdString();
        show.setPlaying(true);
        show.setLines(4, "前", "おわりの歌", c.next, true);
        const QString shownNext = c.next == QStringLiteral("@") ? QString() : c.next;
        ASSERT_TRUE(chromium.waitFor(shows("おわりの歌", shownNext)));
        show.setPlaying(false);
        // The page has heard of the stop (its body class) before the hold is judged.
        ASSERT_TRUE(chromium.waitFor("document.body.classList.contains('lc-stopped')"));
        if (c.cleared) {
            EXPECT_TRUE(chromium.waitFor(shows("", "") +
                                         " && document.body.classList.contains('lc-ended')"))
                << chromium.text(kCurrent).toStdString();
            // The next song's first line comes back as usual.
            show.setPlaying(true);
            show.setLines(0, "", "つぎの歌", "二行目", true);
            EXPECT_TRUE(chromium.waitFor(shows("つぎの歌", "二行目") +
                                         " && !document.body.classList.contains('lc-ended')"));
        } else {
            // Well past the hold, the line is still there.
            EXPECT_FALSE(chromium.waitFor(shows("", ""), 1500));
            EXPECT_EQ(chromium.text(kCurrent), "おわりの歌");
        }
    }
}

TEST(OverlayPage, SongTitleShownOnlyWhenAskedFor) {
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    ShowState show;
    show.setSongs(QStringLiteral("<i>夜空</i>の歌"), QStringLiteral("次"));
    OverlayServer server(show, settings.filePath("lumicue.css"));
    ASSERT_TRUE(server.start(0));
    HeadlessChromium chromium;
    QString why;
    if (!chromium.start(server.pageUrl() + "?title=1", &why))
        GTEST_SKIP() << "headless Chromium cannot start: " << why.toStdString();
    const QString title = QStringLiteral("document.getElementById('title')");
    EXPECT_TRUE(chromium.waitFor(title + ".textContent === '<i>夜空</i>の歌'"))
        << chromium.text(title + ".textContent").toStdString();
    EXPECT_EQ(chromium.evaluate("document.querySelectorAll('#title i').length")->toInt(-1), 0);
    EXPECT_EQ(chromium.text("getComputedStyle(" + title + ").display"), "block");
    // The next song changes the title.
    show.setSongs(QStringLiteral("次"), QString());
    EXPECT_TRUE(chromium.waitFor(title + ".textContent === '次'"));
    // Without the option the page's own style hides it.
    EXPECT_EQ(chromium.text("document.body.classList.remove('lc-title-shown'), "
                            "getComputedStyle(" +
                            title + ").display"),
              "none");
}

} // namespace

namespace {

// #current is lc-sent only once its line is delivered: on its way it is lc-shown, and a line
// that did not reach the target is lc-missed.
TEST(OverlayPage, CurrentLineIsSentOnlyOnceDelivered) {
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    ShowState show;
    OverlayServer server(show, settings.filePath("lumicue.css"));
    ASSERT_TRUE(server.start(0));
    HeadlessChromium chromium;
    QString why;
    if (!chromium.start(server.pageUrl(), &why))
        GTEST_SKIP() << "headless Chromium cannot start: " << why.toStdString();
    using D = ShowState::Delivery;
    const QString classes = QStringLiteral("document.getElementById('current').className");
    // Exactly one of the three.
    auto has = [&](const QString& want) {
        QString test = QStringLiteral("true");
        for (const QString& c :
             {QStringLiteral("lc-sent"), QStringLiteral("lc-shown"), QStringLiteral("lc-missed")})
            test += QStringLiteral(" && %1document.getElementById('current').classList."
                                   "contains('%2')")
                        .arg(c == want ? "" : "!", c);
        return chromium.waitFor(test);
    };
    show.setPlaying(true);
    const std::uint64_t first = show.setLines(0, "", "一行目", "二行目", D::Pending);
    EXPECT_TRUE(has("lc-shown")) << chromium.text(classes).toStdString();
    show.setDelivery(first, D::Delivered);
    EXPECT_TRUE(has("lc-sent")) << chromium.text(classes).toStdString();
    const std::uint64_t second = show.setLines(1, "一行目", "二行目", "三行目", D::Pending);
    EXPECT_TRUE(chromium.waitFor(shows("二行目", "三行目")));
    EXPECT_TRUE(has("lc-shown")) << chromium.text(classes).toStdString();
    show.setDelivery(second, D::Missed);
    EXPECT_TRUE(has("lc-missed")) << chromium.text(classes).toStdString();
}

} // namespace
