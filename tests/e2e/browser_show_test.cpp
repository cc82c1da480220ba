// Whole shows into a real browser page under Xvfb + openbox while the page, another program
// and the performer's hands get in the way: the page freezes around a line, another program's
// menu holds the keyboard right after a paste, the performer types into Lumicue while rows
// fire, and holds Alt as a line comes due. Lumicue's own windows are real windows on the
// server. Every comment the page received must be one whole line of the show, in order and
// once; a line that did not arrive must be marked missed. One Chromium serves every show, each
// in a window of its own; Firefox ESR is started for its own show and skipped when absent.
// Exits with 77 (skipped) when Xvfb, openbox or Chromium cannot start.

#include "show/show_commands.h"
#include "support/showroom_show.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::ShowroomBrowser;
using namespace std::chrono_literals;

namespace {

class BrowserShow : public e2e::ShowroomShow {
protected:
    // The page got exactly the lines whose rows are not marked missed, each whole, once and in
    // order; the panels count as many missed lines as there are marks.
    void expectEveryLineOnceOrMarked() {
        std::vector<std::string> unmarked;
        int marks = 0;
        for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
            if (FormMain->cueList().row(i).missed) {
                ++marks;
                // Said in the row as text, not only in red.
                const QModelIndex mode = FormMain->cueList().index(i, CueListModel::ColMode);
                EXPECT_EQ(FormMain->cueList().data(mode, Qt::DisplayRole).toString(),
                          QStringLiteral("未送信"))
                    << "row " << i;
            } else
                unmarked.push_back(lines_[static_cast<std::size_t>(i)].text);
        }
        EXPECT_EQ(browser_->comments(page_), unmarked) << pageTrace();
        EXPECT_EQ(FormMain->sender().missedLines(), marks);
    }

    // Every line arrived, whole, once, in order, and none is counted missed.
    void expectEveryLineDelivered() {
        EXPECT_EQ(browser_->comments(page_), texts()) << pageTrace();
        EXPECT_EQ(FormMain->sender().missedLines(), 0);
        for (int i = 0; i < static_cast<int>(lines_.size()); ++i)
            EXPECT_FALSE(FormMain->cueList().row(i).missed) << "row " << i;
    }

    static void xdotool(const QStringList& args) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0)
            << args.join(' ').toStdString();
    }
};

// The page runs a 3 s script loop right after its second comment, while the third line's paste
// comes in: the page takes that paste late.
TEST_F(BrowserShow, PageFrozenAroundALineGetsEveryLineOnceOrTheRowIsMarked) {
    prepare("freeze", "freeze=2&ms=3000",
            {{1000, "♪① 凍る前〜"},
             {2500, "♪② 凍る直前〜"},
             {4000, "♪③ 凍結中〜"},
             {5500, "♪④ 解けた後〜"}});
    play();
    waitShowEnd();
    ASSERT_FALSE(browser_->events(page_, "THAWED").empty())
        << "the page never froze" << pageTrace();
    expectEveryLineOnceOrMarked();
    // The lines before the freeze had nothing in their way.
    const std::vector<std::string> got = browser_->comments(page_);
    ASSERT_GE(got.size(), 2u) << pageTrace();
    EXPECT_EQ(got[0], lines_[0].text);
    EXPECT_EQ(got[1], lines_[1].text);
}

// Right after the second line is pasted (and read), another program opens a menu that holds
// the keyboard for 1.5 s. The test holds the event loop until the menu has the keyboard, so
// the send meets the grab at its Enter.
TEST_F(BrowserShow, ForeignMenuHoldingTheKeyboardAfterAPasteLeavesTheLineWhole) {
    QProcess menu;
    menu.start(QStringLiteral(LUMICUE_E2E_GRAB_MENU), {QStringLiteral("1.5")});
    ASSERT_TRUE(menu.waitForStarted(10'000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return menu.canReadLine() && menu.readLine().trimmed() == "READY"; }, 20'000));
    prepare("menu", {},
            {{1000, "♪① 掴む前〜"},
             {2500, "♪② 掴まれる〜"},
             {4000, "♪③ 掴まれた後〜"},
             {5500, "♪④ 最後〜"}});
    play();
    const QString second = QString::fromStdString(lines_[1].text);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ui().LECopy->text() == second &&
                   FormMain->sender().phase() == InjectionPhase::BeforeEnter;
        },
        15'000))
        << "the second line's paste was never followed by its Enter step" << pageTrace();
    // Blocks the program: the menu takes the keyboard before the Enter step runs.
    menu.write("pop\n");
    QByteArray answer;
    while (answer.isEmpty() && menu.waitForReadyRead(3000))
        answer = menu.readLine().trimmed();
    ASSERT_EQ(answer, "GRABBED");
    ASSERT_EQ(browser_->comments(page_).size(), 1u) << "the second line went out before the grab";
    waitShowEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.canReadLine(); }, 3000));
    QByteArray rest = menu.readAll();
    EXPECT_TRUE(rest.contains("RELEASED")) << rest.toStdString();
    EXPECT_FALSE(rest.contains("KEY")) << "keys went into the menu: " << rest.toStdString();
    menu.closeWriteChannel();
    menu.waitForFinished(3000);
    expectEveryLineDelivered();
}

// The performer types replies into "定型文" in bursts that cover each line's due moment, and
// starts the next burst once Lumicue's window is in front again.
TEST_F(BrowserShow, TypingIntoLumicueWhileRowsFireKeepsLettersOutOfComments) {
    prepare("typing", {},
            {{1500, "♪① 打つ〜"},
             {3500, "♪② 打ちながら〜"},
             {5500, "♪③ 打ち終わり〜"},
             {7500, "♪④ 返信後〜"}});
    ui().PageControl1->setCurrentWidget(ui().TabSheet4);
    ui().EditKao->clear();
    const WindowHandle lumicue = FormMain->winId();
    auto lumicueInFront = [&] {
        FormMain->activateWindow();
        platform_->setForegroundWindowEx(lumicue);
        return QTest::qWaitFor([&] { return platform_->foregroundWindow() == lumicue; }, 3000);
    };
    ASSERT_TRUE(lumicueInFront());
    ui().EditKao->setFocus();
    play();

    const char* const words[] = {"arigatou gozaimasu ", "mata kite ne ", "tanoshii desu ",
                                 "oyasumi nasai "};
    QString typed;
    int bursts = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // A burst begins 0.6 s before the line is due, at the earliest once the last send
        // ended and gave the front back; too close to the due moment it is left out.
        const int start = lines_[i].dueMs - 600;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return clockMs() >= start && !FormMain->sender().busy() &&
                       platform_->foregroundWindow() == lumicue;
            },
            15'000))
            << "Lumicue did not get the front back after line " << i;
        if (clockMs() > lines_[i].dueMs - 200)
            continue;
        QProcess typing;
        typing.start(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                      QString::fromLatin1(words[i])});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return typing.state() == QProcess::NotRunning; }, 10'000));
        typed += QString::fromLatin1(words[i]);
        ++bursts;
    }
    ASSERT_GE(bursts, 2) << "too few bursts covered a due moment";
    waitShowEnd();
    expectEveryLineDelivered();
    EXPECT_EQ(ui().EditKao->text(), typed);
}

// Replies typed into "定型文" as people type (letters 120 ms apart, words 0.4 s apart) from just
// before each line is due until after it, without waiting for Lumicue: each line waits for the
// reply to end, and no letter of the performer's reaches the page, no shortcut fires there.
TEST_F(BrowserShow, RepliesTypedAcrossDueMomentsNeverReachThePage) {
    prepare("replies", {},
            {{1500, "♪① 返事の中〜"}, {5000, "♪② 返事の間〜"}, {8500, "♪③ 最後の返事〜"}});
    ui().PageControl1->setCurrentWidget(ui().TabSheet4);
    ui().EditKao->clear();
    const WindowHandle lumicue = FormMain->winId();
    auto lumicueHasTheKeyboard = [&] { return platform_->keyboardFreeFor(lumicue); };
    ASSERT_TRUE(lumicueTakesTheKeyboard());
    ui().EditKao->setFocus();
    play();

    const char* const replies[][2] = {
        {"hai ", "yoroshiku "}, {"mata ", "kondo "}, {"oyasumi ", "yoi "}};
    QString typed;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return clockMs() >= lines_[i].dueMs - 500; }, 15'000));
        ASSERT_TRUE(QTest::qWaitFor(lumicueHasTheKeyboard, 1000))
            << "the keyboard was not given back before reply " << i;
        for (const char* word : replies[i]) {
            QProcess typing;
            typing.start(QStringLiteral("xdotool"),
                         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"),
                          QString::fromLatin1(word)});
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return typing.state() == QProcess::NotRunning; }, 10'000));
            typed += QString::fromLatin1(word);
            QTest::qWait(400);
        }
    }
    waitShowEnd();
    expectEveryLineDelivered();
    EXPECT_EQ(ui().EditKao->text(), typed) << "letters went elsewhere";
    // Only our own chord: any other modified key is a letter that met our Ctrl.
    for (const ShowroomBrowser::Event& e : browser_->events(page_, "KEY"))
        EXPECT_TRUE(e.text == "Ctrl+Control" || e.text == "Ctrl+v") << e.text << pageTrace();
}

// Alt goes down just before the second line is due and stays down a while after it fired.
TEST_F(BrowserShow, AltHeldAsALineComesDueLeavesTheLineWholeAfterTheRelease) {
    prepare("alt", {}, {{1000, "♪① 押す前〜"}, {3000, "♪② 押したまま〜"}, {5000, "♪③ 離した後〜"}});
    play();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clockMs() >= lines_[1].dueMs - 400 && !FormMain->sender().busy(); }, 15'000));
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    const QString second = QString::fromStdString(lines_[1].text);
    const bool fired = QTest::qWaitFor([&] { return ui().LECopy->text() == second; }, 5000);
    QTest::qWait(1000);
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    ASSERT_TRUE(fired) << "the second line never fired";
    waitShowEnd();
    expectEveryLineDelivered();
    // The performer's own Alt may reach the page; our chord must never combine with it.
    for (const ShowroomBrowser::Event& e : browser_->events(page_, "KEY"))
        EXPECT_FALSE(e.text.find("Ctrl+") != std::string::npos &&
                     e.text.find("Alt+") != std::string::npos)
            << "the page got " << e.text;
}

// Firefox reads the clipboard only when the page pastes: nothing at the chord, and nothing while
// the page is frozen (one read per paste, two when the page's paste handler reads the data). So
// the line pasted into the frozen page must stay unread, its send waiting, until the page thaws;
// then it goes out whole like the others.
TEST_F(BrowserShow, FirefoxPageFrozenAtThePasteIsWaitedForUntilItThaws) {
    ShowroomBrowser firefox(*e2e::processSession, dir_ / "firefox", LUMICUE_E2E_SHOWROOM_PAGE,
                            ShowroomBrowser::Engine::Firefox);
    if (!firefox.installed())
        GTEST_SKIP() << "firefox-esr is not installed";
    const auto why = firefox.start("firefox", "freeze=2&ms=3000");
    ASSERT_FALSE(why) << *why;
    browser_ = &firefox;
    aim("firefox", {{1000, "♪① 狐の前〜"},
                    {2500, "♪② 凍る直前〜"},
                    {4000, "♪③ 凍結中〜"},
                    {5500, "♪④ 解けた後〜"}});
    play();
    const QString third = QString::fromStdString(lines_[2].text);
    bool thirdFired = false;
    int waitingWhileFrozen = 0;
    std::string movedOn;
    const bool thawed = QTest::qWaitFor(
        [&] {
            thirdFired = thirdFired || ui().LECopy->text() == third;
            const bool busy = FormMain->sender().busy();
            const InjectionPhase phase = FormMain->sender().phase();
            // The state just read counts only when the page was still frozen after it.
            if (!firefox.events(page_, "THAWED").empty())
                return true;
            if (!thirdFired || firefox.events(page_, "FROZEN").empty())
                return false;
            if (busy && phase == InjectionPhase::AwaitRead)
                ++waitingWhileFrozen;
            else if (!busy || phase > InjectionPhase::AwaitRead)
                movedOn = busy ? "phase " + std::to_string(static_cast<int>(phase)) : "idle";
            return false;
        },
        20'000);
    ASSERT_TRUE(thawed) << "the page never thawed" << pageTrace();
    EXPECT_GT(waitingWhileFrozen, 0) << "the third line's paste did not go out while the page "
                                        "was frozen"
                                     << pageTrace();
    EXPECT_EQ(movedOn, "") << "the send went past its read while the page could not paste";
    waitShowEnd();
    expectEveryLineDelivered();
}

// A show of three songs from one playlist into the page, driven only by "next-song" and
// ワンタッチ: each song goes out from its first row after one next-song, nothing of the song
// before goes out after the switch, a song whose lyrics are missing is passed over with a word,
// and a next-song after the last song is refused.
TEST_F(BrowserShow, ThreeSongsFromOnePlaylistByNextSongAndOneTouch) {
    // Something of an earlier song is in the list when the setlist starts.
    prepare("setlist", "", {{1000, "前の曲の行"}});
    const QString folder = QString::fromStdString(dir_.string());
    const auto put = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    put("one.lrc", "[ti:一曲目]\n[00:01.00]♪ 一曲目の一〜\n[00:02.00]♪ 一曲目の二〜\n");
    put("two.txt", "[00:01.00]♪ 二曲目の一〜\n[00:02.00]♪ 二曲目の二〜\n");
    put("three.lrc", "[00:01.00]♪ 三曲目の一〜\n[00:02.00]♪ 三曲目の二〜\n");
    put("show.m3u8", "#EXTM3U\none.lrc\n#EXTINF:1,来ない曲\ngone.flac\ntwo.txt\nthree.mp3\n");
    ASSERT_TRUE(FormMain->openSetlistFile(folder + QStringLiteral("/show.m3u8"), 1));

    const auto idle = [] { return !FormMain->sender().busy(); };
    std::vector<std::string> expected;
    for (const char* song : {"一", "二", "三"}) {
        SCOPED_TRACE(song);
        const CommandAnswer next = FormMain->commands().run(Command::NextSong);
        ASSERT_TRUE(next.done) << next.reason.toStdString();
        ASSERT_EQ(FormMain->selectedRow(), 0);
        for (const char* line : {"の一〜", "の二〜"}) {
            ui().Btn_One->click();
            ASSERT_TRUE(QTest::qWaitFor(idle, 10'000)) << "the send did not end";
            expected.push_back(std::string("♪ ") + song + "曲目" + line);
        }
        if (std::string(song) == "二") {
            EXPECT_TRUE(FormMain->statusText().contains(
                QStringLiteral("「来ない曲」は開けないため飛ばしました")))
                << FormMain->statusText().toStdString();
        }
    }
    const CommandAnswer past = FormMain->commands().run(Command::NextSong);
    EXPECT_FALSE(past.done);
    EXPECT_TRUE(past.reason.contains(QStringLiteral("最後の曲"))) << past.reason.toStdString();
    QTest::qWait(800); // room for a late key to land
    EXPECT_EQ(browser_->comments(page_), expected) << pageTrace();
    EXPECT_TRUE(FormMain->sender().outputOn());
    EXPECT_EQ(FormMain->sender().target(), target_);
}

} // namespace

int main(int argc, char** argv) {
    return lumicue::e2e::runShowroomTests(argc, argv, "browser-show");
}
