// The show state as the overlay page receives it.
#include "overlay/overlay_message.h"
#include "show/show_state.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using lumicue::ShowState;

// Expected message fields; a row of -1 means no line is current.
struct Expected {
    QString previous, current, next;
    int row;
    bool sent, playing, nextIsEnd, currentIsEnd;
};

// Serialises the view of show and parses it back. On a parse error the failure is reported and an
// empty object is returned, so the field checks fail as well.
QJsonObject messageOf(const ShowState& show) {
    const QByteArray bytes = lumicue::overlayMessage(lumicue::overlayViewOf(show));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.constData();
    return doc.object();
}

void expectMessage(const QJsonObject& m, const Expected& e) {
    EXPECT_EQ(m.value("type").toString(), "state");
    EXPECT_EQ(m.value("previous").toString(), e.previous);
    EXPECT_EQ(m.value("current").toString(), e.current);
    EXPECT_EQ(m.value("next").toString(), e.next);
    // Each default differs from the expected value (-99, or the opposite bool), so a missing key
    // cannot pass by accident.
    EXPECT_EQ(m.value("row").toInt(-99), e.row);
    EXPECT_EQ(m.value("sent").toBool(!e.sent), e.sent);
    EXPECT_EQ(m.value("playing").toBool(!e.playing), e.playing);
    EXPECT_EQ(m.value("nextIsEnd").toBool(!e.nextIsEnd), e.nextIsEnd);
    EXPECT_EQ(m.value("currentIsEnd").toBool(!e.currentIsEnd), e.currentIsEnd);
}

TEST(OverlayMessage, FollowsTheShowState) {
    struct Case {
        const char* name;
        std::function<void(ShowState&)> steps;
        Expected expected;
    };
    // Each case runs on a fresh ShowState. A line of exactly "@" is the end mark. As next it is
    // sent as an empty next with nextIsEnd; as current it gives an empty current with
    // currentIsEnd. Text that merely contains @, like "@home" or " @", is an ordinary line. A last
    // argument of false leaves sent false but the line is still shown. Stopping keeps the line,
    // while clearLines resets row to -1.
    const Case cases[] = {
        {"nothing yet", [](ShowState&) {}, {"", "", "", -1, false, false, false, false}},
        {"send by hand",
         [](ShowState& s) { s.setLines(0, "", "一行目", "二行目", true); },
         {"", "一行目", "二行目", 0, true, false, false, false}},
        {"clock fire, output on",
         [](ShowState& s) {
             s.setPlaying(true);
             s.setLines(2, "二行目", "三行目", "四行目", true);
         },
         {"二行目", "三行目", "四行目", 2, true, true, false, false}},
        {"clock fire, output off: shown, not sent",
         [](ShowState& s) {
             s.setPlaying(true);
             s.setLines(3, "三行目", "四行目", "五行目", false);
         },
         {"三行目", "四行目", "五行目", 3, false, true, false, false}},
        {"stop keeps the line",
         [](ShowState& s) {
             s.setPlaying(true);
             s.setLines(1, "a", "b", "c", true);
             s.setPlaying(false);
         },
         {"a", "b", "c", 1, true, false, false, false}},
        {"clear",
         [](ShowState& s) {
             s.setLines(1, "a", "b", "c", true);
             s.clearLines();
         },
         {"", "", "", -1, false, false, false, false}},
        {"last line before the end mark",
         [](ShowState& s) {
             s.setPlaying(true);
             s.setLines(4, "四", "五", "@", true);
         },
         {"四", "五", "", 4, true, true, true, false}},
        {"end mark sent by hand is no line",
         [](ShowState& s) { s.setLines(5, "五", "@", "", true); },
         {"五", "", "", 5, true, false, false, true}},
        {"a text that only contains @ is a line",
         [](ShowState& s) { s.setLines(0, "", "@home", " @", true); },
         {"", "@home", " @", 0, true, false, false, false}},
        {"quotes, markup and line breaks travel as text",
         [](ShowState& s) { s.setLines(0, "", "<b>\"x\"</b>\\", "a\nb", false); },
         {"", "<b>\"x\"</b>\\", "a\nb", 0, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowState show;
        c.steps(show);
        expectMessage(messageOf(show), c.expected);
    }
}

// A line counts as sent only once the sender reported it delivered; a missed one says so; the
// answer for a line that is no longer current changes nothing.
TEST(OverlayMessage, SentOnlyOnceDeliveredMissedWhenNot) {
    using D = ShowState::Delivery;
    // published is the delivery passed to setLines; answer is an optional later setDelivery for
    // the same line.
    struct Case {
        const char* name;
        D published;
        std::optional<D> answer;
        bool sent, missed;
    };
    // Only Delivered makes sent true. Only Missed, whether given at setLines or later, makes
    // missed true. Shown yields neither, even when it replaces Pending after a stop.
    const Case cases[] = {
        {"on its way", D::Pending, std::nullopt, false, false},
        {"delivered", D::Pending, D::Delivered, true, false},
        {"missed", D::Pending, D::Missed, false, true},
        {"missed at the fire (target closed)", D::Missed, std::nullopt, false, true},
        {"only shown (output off)", D::Shown, std::nullopt, false, false},
        {"dropped by a stop", D::Pending, D::Shown, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowState show;
        // setLines returns an id for the published line, which setDelivery must name.
        const std::uint64_t line = show.setLines(1, "一", "二", "三", c.published);
        if (c.answer)
            show.setDelivery(line, *c.answer);
        QJsonObject m = messageOf(show);
        EXPECT_EQ(m.value("sent").toBool(!c.sent), c.sent);
        EXPECT_EQ(m.value("missed").toBool(!c.missed), c.missed);
        // The next line is current before the answer for this one comes: it stays as it is.
        const std::uint64_t next = show.setLines(2, "二", "三", "四", D::Pending);
        if (c.answer)
            show.setDelivery(line, *c.answer);
        m = messageOf(show);
        // A default of true makes a missing key fail.
        EXPECT_FALSE(m.value("sent").toBool(true));
        EXPECT_FALSE(m.value("missed").toBool(true));
        EXPECT_NE(next, line);
    }
}

TEST(OverlayMessage, CarriesTheSongTitle) {
    ShowState show;
    // Before any song the title key is present and empty; the "missing" default would reveal its
    // absence.
    EXPECT_EQ(messageOf(show).value("title").toString("missing"), "");
    const std::uint64_t before = show.revision();
    show.setSongs(QStringLiteral("夜空の歌"), QStringLiteral("次の歌"));
    // setSongs raises the revision.
    EXPECT_GT(show.revision(), before);
    EXPECT_EQ(messageOf(show).value("title").toString(), "夜空の歌");
    // A line of the song leaves the title as it is; the last song has no next one.
    show.setLines(0, "", "一行目", "", true);
    // Lines of the song and a repeat of the same title leave the title unchanged; an empty second
    // argument leaves nextSongTitle empty.
    show.setSongs(QStringLiteral("夜空の歌"), QString());
    EXPECT_EQ(messageOf(show).value("title").toString(), "夜空の歌");
    EXPECT_EQ(show.nextSongTitle(), QString());
    // Empty titles bring the title back to an empty string, with the key still present.
    show.setSongs(QString(), QString());
    EXPECT_EQ(messageOf(show).value("title").toString("missing"), "");
}

TEST(OverlayMessage, IsOneLineOfJson) {
    ShowState show;
    show.setLines(0, "", "改行\nあり", "", true);
    const QByteArray bytes = lumicue::overlayMessage(lumicue::overlayViewOf(show));
    // JSON encoding escapes the newline inside the text, so the message holds no raw newline byte.
    EXPECT_FALSE(bytes.contains('\n'));
}

} // namespace
