// A show of several songs from one playlist: reading it, opening its songs, stepping past the
// ones that cannot be opened, and the performer's target and output untouched by a switch.

#include "show_fixture.h"

#include "app/forms.h"
#include "app/work_keeper.h"
#include "cues/autosave_file.h"
#include "display/form_display.h"
#include "setlist/gui_setlist_panel.h"
#include "setlist/setlist_model.h"
#include "show/show_commands.h"
#include "support/drag_drop.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace lumicue;
using namespace lumicue::testing;

namespace {

using lumicue::testing::writeBytes;

// Fixture with a four-entry playlist in a temporary folder: one.lrc, gone.mp3 and two.txt (both
// titled by #EXTINF), and three.mp3. Only three.lrc exists beside three.mp3, and no lyric file
// exists for gone.mp3. The tests expect an .mp3 entry to open through the .lrc of the same name,
// so entry 1 is the one that cannot be opened.
class SetlistTest : public ShowFixture {
protected:
    // The base fixture's SetUp runs first; the two check boxes are then put in the same state for
    // every test before any song is read.
    void SetUp() override {
        ShowFixture::SetUp();
        ui().CheckBoxTAB->setChecked(false);
        ui().CheckBoxEnter->setChecked(true);
        // A failed assertion here ends SetUp, and gtest then skips the test body, so no test runs
        // against a half-written folder.
        ASSERT_TRUE(dir.isValid());
        // Three songs and, between the first two, one whose lyrics are missing.
        ASSERT_TRUE(
            writeBytes(dir.filePath("one.lrc"),
                       "[ti:一曲目]\n[00:01.00]一の一\n[00:02.00]一の二\n[00:03.00]一の三\n"));
        ASSERT_TRUE(writeBytes(dir.filePath("two.txt"), "[00:01.00]二の一\n[00:02.00]二の二\n"));
        ASSERT_TRUE(writeBytes(dir.filePath("three.lrc"), "[00:01.00]三の一\n[00:02.00]三の二\n"));
        playlist = dir.filePath("show.m3u8");
        // Entries are plain names relative to the playlist, so each song is looked for in the same
        // folder as show.m3u8.
        ASSERT_TRUE(writeBytes(playlist, "#EXTM3U\none.lrc\n#EXTINF:10,来ない歌\ngone.mp3\n"
                                         "#EXTINF:20,二曲目\ntwo.txt\nthree.mp3\n"));
    }

    void openPlaylist() {
        // On failure, the error dialogs' texts, joined one per line, become the message.
        ASSERT_TRUE(main().openSetlistFile(playlist, 1)) << dialogs.errors.join('\n').toStdString();
    }

    // Collects the text of every cue row in order, so a whole song's lines can be compared at
    // once.
    QStringList rowTexts() {
        QStringList out;
        for (int r = 0; r < main().cueList().size(); ++r)
            out << main().cueList().row(r).text;
        return out;
    }

    // The tests expect "▶" in this cell for the open song and "×" for an entry that cannot be
    // opened.
    QString markOf(int song) {
        return main().setlist().index(song, SetlistModel::MarkColumn).data().toString();
    }

    // Looked up by object name on the setlist panel each time it is called.
    QLabel* nextLabel() {
        return main().setlistPanel()->findChild<QLabel*>(QStringLiteral("SetlistNext"));
    }

    // One-touch as the performer presses it, and the send run to its end.
    void oneTouch() {
        ui().Btn_One->click();
        // runUntil takes an absolute time, so the send gets three seconds of platform time past
        // now.
        runUntil(platform.monotonicMs() + 3000);
    }

    QTemporaryDir dir;
    QString playlist;
};

} // namespace

// Reading only fills the list: no song is opened, the memo keeps its text, and the next-song line
// names the first entry.
TEST_F(SetlistTest, ReadingAPlaylistListsItsSongsAndOpensNoneYet) {
    ui().Memo1->setPlainText("the memo before");
    openPlaylist();
    EXPECT_TRUE(main().setlistPanel()->isVisibleTo(&main()));
    // Titles come from one.lrc's [ti:] tag, from #EXTINF for the two titled entries, and from the
    // base name for three.mp3.
    ASSERT_EQ(main().setlist().size(), 4);
    const QStringList titles = {"一曲目", "来ない歌", "二曲目", "three"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(main().setlist().index(i, SetlistModel::TitleColumn).data().toString(),
                  titles[i]);
    EXPECT_EQ(markOf(1), QStringLiteral("×"));
    // The tooltip of the unopenable row names gone.lrc, the lyric file sought for gone.mp3.
    EXPECT_TRUE(main().setlist().index(1, 0).data(Qt::ToolTipRole).toString().contains("gone.lrc"));
    EXPECT_EQ(main().setlist().current(), -1);
    EXPECT_EQ(ui().Memo1->toPlainText(), "the memo before");
    EXPECT_EQ(nextLabel()->text(), QStringLiteral("次の曲: 一曲目"));
    // The status line counts the entries that cannot be opened, here only gone.mp3.
    EXPECT_TRUE(main().statusText().contains(QStringLiteral("開けない曲が 1 曲")))
        << main().statusText().toStdString();
}

TEST_F(SetlistTest, OpeningASongStopsTheClockKeepsTargetAndOutputAndIsOneUndoStep) {
    // Both passes clear the setlist first, so each starts with no song opened and +1 opens song 0.
    for (const bool outputOn : {true, false}) {
        SCOPED_TRACE(outputOn ? "output on" : "output off");
        main().setlist().clear();
        main().cueList().resetRows({cue("00:01.00", "前の曲の一"), cue("00:05.00", "前の曲の二")});
        ui().Memo1->setPlainText("[00:01.00]前の曲の一\n[00:05.00]前の曲の二\n");
        main().showSendingView();
        // PanelOutClick toggles the output, so it is clicked only when the current state differs
        // from the pass's wanted one.
        if (main().sender().outputOn() != outputOn)
            main().PanelOutClick();
        // The clock plays the previous song.
        main().PanelTimeClick();
        main().selectRow(0);
        main().ButtonStartClick();
        // The clock must be running before the switch, or the checks that it stopped would prove
        // nothing.
        ASSERT_TRUE(main().clock().state().running);
        openPlaylist();
        // The undo index is taken after the playlist is read, so the switch alone must add exactly
        // one step.
        const int undoBefore = main().work().undoStack().index();

        QString reason;
        ASSERT_TRUE(main().stepSong(+1, &reason)) << reason.toStdString();
        EXPECT_FALSE(main().clock().state().running);
        EXPECT_FALSE(main().clock().counting());
        // The target and the output state chosen before the switch must come through it unchanged.
        EXPECT_EQ(main().sender().target(), kTarget);
        EXPECT_EQ(main().sender().outputOn(), outputOn);
        EXPECT_EQ(rowTexts(), QStringList({"一の一", "一の二", "一の三"}));
        EXPECT_EQ(ui().Memo1->toPlainText(),
                  "[00:01.00]一の一\n[00:02.00]一の二\n[00:03.00]一の三\n");
        EXPECT_EQ(main().selectedRow(), 0);
        // Index 1 is the sending view that showSendingView selected; opening a song keeps it
        // there.
        EXPECT_EQ(ui().PageControl1->currentIndex(), 1);
        EXPECT_EQ(main().setlist().current(), 0);
        EXPECT_EQ(markOf(0), QStringLiteral("▶"));
        EXPECT_EQ(main().work().undoStack().index(), undoBefore + 1);
        // One undo brings the previous song back whole.
        main().work().undoStack().undo();
        EXPECT_EQ(rowTexts(), QStringList({"前の曲の一", "前の曲の二"}));
        EXPECT_EQ(ui().Memo1->toPlainText(), "[00:01.00]前の曲の一\n[00:05.00]前の曲の二\n");
    }
}

// The steps are applied in order to one list, so each row starts where the row before left off. A
// row with opens false expects stepSong to refuse and explain why in reason.
TEST_F(SetlistTest, NextSongSkipsTheMissingOneAndTheLastIsRefused) {
    openPlaylist();
    struct Step {
        int step;
        bool opens;
        int current;       // afterwards
        const char* first; // first row afterwards
        const char* words; // in the status line or the reason
        const char* next;  // the next-song line afterwards
    };
    // Traced: from -1, a step of -1 is refused. +1 opens 0, and the next +1 passes over 1 to 2. +1
    // opens 3, the last, and another +1 is refused with 3 kept. -1 returns to 2, and the final -1
    // passes over 1 again to 0.
    const Step steps[] = {
        {-1, false, -1, "", "最初の曲", "次の曲: 一曲目"},
        {+1, true, 0, "一の一", "「一曲目」を開きました", "次の曲: 二曲目"},
        {+1, true, 2, "二の一", "「来ない歌」は開けないため飛ばしました", "次の曲: three"},
        {+1, true, 3, "三の一", "「three」を開きました", "次の曲: なし"},
        {+1, false, 3, "三の一", "最後の曲", "次の曲: なし"},
        {-1, true, 2, "二の一", "「二曲目」を開きました", "次の曲: three"},
        {-1, true, 0, "一の一", "「来ない歌」は開けないため飛ばしました", "次の曲: 二曲目"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("to ") + std::to_string(s.current) + " " + s.words);
        QString reason;
        EXPECT_EQ(main().stepSong(s.step, &reason), s.opens);
        EXPECT_EQ(main().setlist().current(), s.current);
        // An opened step reports in the status line; a refused one reports only through reason.
        const QString words = s.opens ? main().statusText() : reason;
        EXPECT_TRUE(words.contains(QString::fromUtf8(s.words))) << words.toStdString();
        // An empty first skips the row check, as on the refused step from -1, where no song is
        // open yet.
        if (*s.first) {
            ASSERT_GT(main().cueList().size(), 0);
            EXPECT_EQ(main().cueList().row(0).text, QString::fromUtf8(s.first));
        }
        EXPECT_EQ(nextLabel()->text(), QString::fromUtf8(s.next));
        // The display panel's line and the show state the overlay reads agree with the list.
        const QString next = QString::fromUtf8(s.next);
        // When nothing follows, the display panel's label is empty and hidden instead of repeating
        // the list's line.
        EXPECT_EQ(FormDisplay->LabelNextSong->text(),
                  next == QStringLiteral("次の曲: なし") ? QString() : next);
        EXPECT_EQ(FormDisplay->LabelNextSong->isVisibleTo(FormDisplay),
                  next != QStringLiteral("次の曲: なし"));
        // songTitle is empty while no song is open, and otherwise equals the title of the current
        // entry.
        EXPECT_EQ(main().showState.songTitle(),
                  s.current >= 0 ? main().setlist().song(s.current).title : QString());
    }
}

TEST_F(SetlistTest, ASongGoneSinceTheListWasReadIsSkippedAndMarked) {
    openPlaylist();
    ASSERT_TRUE(main().stepSong(+1));
    // two.txt is deleted only after the list was read, so its entry is not yet marked when the
    // step starts.
    ASSERT_TRUE(QFile::remove(dir.filePath("two.txt")));
    QString reason;
    ASSERT_TRUE(main().stepSong(+1, &reason)) << reason.toStdString();
    // The step passes over both 1 and the newly missing 2, lands on 3, and marks 2 with ×, without
    // any error dialog.
    EXPECT_EQ(main().setlist().current(), 3);
    EXPECT_EQ(markOf(2), QStringLiteral("×"));
    EXPECT_TRUE(main().statusText().contains(QStringLiteral("「二曲目」")))
        << main().statusText().toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

// After each switch, the clipboard must carry only the new song's lines. The target's replayed
// comments must number each song from ① on their own.
TEST_F(SetlistTest, AfterNextSongOnlyTheNewSongGoesOut) {
    openPlaylist();
    ASSERT_TRUE(main().stepSong(+1));
    // These two one-touches send the first song's first two lines.
    oneTouch();
    oneTouch();
    // The first song's clock plays from its third row, due in a moment.
    main().PanelTimeClick();
    main().selectRow(2);
    main().ButtonStartClick();
    ASSERT_TRUE(main().clock().state().running);
    // From this time on, no send may contain the first song's lines, although its clock was
    // running toward its third row.
    const std::int64_t switchedAt = platform.monotonicMs();
    ASSERT_TRUE(main().stepSong(+1));
    oneTouch();
    // Five seconds pass with the second song open; the first song's stopped clock must send
    // nothing in that time.
    runUntil(platform.monotonicMs() + 5000);
    ASSERT_TRUE(main().stepSong(+1));
    oneTouch();
    oneTouch();
    sends.settle();
    // Every clipboard call the platform recorded carries its time, and only those after the first
    // switch are checked.
    for (const auto& call : platform.callsOfKind("clipboard")) {
        if (call.atMs > switchedAt) {
            EXPECT_FALSE(QString::fromStdU16String(call.text).contains(QStringLiteral("一の")))
                << "the first song after the switch";
        }
    }
    // replay rebuilds what kTarget received from the platform's recorded calls.
    const TargetBox box = replay(platform, kTarget);
    EXPECT_TRUE(box.stray.empty()) << box.stray.front();
    EXPECT_TRUE(box.box.isEmpty()) << box.box.toStdString();
    std::vector<QString> comments = box.comments;
    // Its third line may have gone out at the start, before the switch.
    std::erase(comments, QStringLiteral("③ 一の三"));
    // Each song counts its own lines from ①.
    EXPECT_EQ(comments,
              (std::vector<QString>{"① 一の一", "② 一の二", "① 二の一", "① 三の一", "② 三の二"}));
}

TEST_F(SetlistTest, TheListOpensASongByDoubleClickOrEnter) {
    openPlaylist();
    QTableView* list = main().setlistPanel()->list();
    // The window is shown and exposed first, so the table has real geometry for visualRect and
    // receives key and mouse events.
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    list->selectRow(2);
    // Return on the selected row opens it, just as a double click does.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(main().setlist().current(), 2);
    EXPECT_EQ(main().cueList().row(0).text, QStringLiteral("二の一"));
    // A double click on the song that cannot be opened changes nothing and says why.
    const QRect cell = list->visualRect(main().setlist().index(1, SetlistModel::TitleColumn));
    // The cell's centre must lie inside the viewport, or the clicks below would miss the row; the
    // message gives its place and the viewport size.
    ASSERT_TRUE(list->viewport()->rect().contains(cell.center()))
        << cell.x() << "," << cell.y() << " in " << list->viewport()->width() << "x"
        << list->viewport()->height();
    // A single click comes first to select the row under the mouse before the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    // The refused double click keeps song 2 current and its rows in the cue list.
    EXPECT_EQ(main().setlist().current(), 2);
    EXPECT_EQ(main().cueList().row(0).text, QStringLiteral("二の一"));
    EXPECT_TRUE(main().statusText().contains(QStringLiteral("「来ない歌」を開けません")))
        << main().statusText().toStdString();
    const QRect first = list->visualRect(main().setlist().index(0, SetlistModel::TitleColumn));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(main().setlist().current(), 0);
    EXPECT_EQ(main().cueList().row(0).text, QStringLiteral("一の一"));
}

TEST_F(SetlistTest, APlaylistOpensByReadAndByDrop) {
    // The dialogs object answers the next open-file request with this path, so the Read button
    // reads the playlist.
    dialogs.nextOpenFile = OpenFileChoice{playlist, 1};
    ui().Btn_Read->click();
    EXPECT_EQ(main().setlist().size(), 4);
    // Closing empties the setlist as well as hiding its panel.
    main().setlistCloseClick();
    EXPECT_FALSE(main().setlistPanel()->isVisibleTo(&main()));
    EXPECT_EQ(main().setlist().size(), 0);
    // Dropping the playlist file reads it and shows the panel again.
    main().ReceiveDropFiles({playlist});
    EXPECT_EQ(main().setlist().size(), 4);
    EXPECT_TRUE(main().setlistPanel()->isVisibleTo(&main()));
    // A playlist that cannot be read leaves the list as it was.
    main().ReceiveDropFiles({dir.filePath("none.m3u")});
    EXPECT_EQ(main().setlist().size(), 4);
    // The missing path brings one error dialog, and the four entries stay listed.
    EXPECT_EQ(dialogs.errors.size(), 1);
}

// Songs opened in this run are recorded in the order they were first opened, whether by Read or
// from the setlist: single.txt, one.lrc, then two.txt, reached by passing over gone.mp3.
TEST_F(SetlistTest, SaveWritesTheSongsOpenedInThisRunInOrder) {
    main().setlistSaveClick();
    EXPECT_EQ(dialogs.informations.size(), 1); // nothing opened yet
    const QString single = dir.filePath("single.txt");
    ASSERT_TRUE(writeBytes(single, "[00:01.00]単独\n"));
    dialogs.nextOpenFile = OpenFileChoice{single, 1};
    // A song opened by Read alone, with no setlist yet, is recorded too.
    ui().Btn_Read->click();
    openPlaylist();
    ASSERT_TRUE(main().stepSong(+1));
    ASSERT_TRUE(main().stepSong(+1));
    ASSERT_TRUE(main().stepSong(-1)); // opened again: keeps its first place
    // The chosen path goes through sub/.. and has no extension. sub must exist for the path to
    // resolve, and the file is expected as written.m3u8 in the folder.
    const QString out = dir.filePath("sub/../written");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
    dialogs.nextSaveFile = out;
    main().setlistSaveClick();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    QFile f(dir.filePath("written.m3u8"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only two.txt had an #EXTINF line in the read playlist; it is written back with -1 as its
    // length and its title.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("#EXTM3U\nsingle.txt\none.lrc\n#EXTINF:-1,二曲目\ntwo.txt\n"));
    // The save dialog started at the path of the playlist that was read.
    EXPECT_EQ(dialogs.saveStarts.back(), playlist);
}

TEST_F(SetlistTest, NextAndPreviousSongGoThroughTheCommands) {
    EXPECT_FALSE(main().commands().run(Command::NextSong).done); // no setlist yet
    openPlaylist();
    // NextSong with nothing opened yet opens song 0.
    const CommandAnswer first = main().commands().run(Command::NextSong);
    EXPECT_TRUE(first.done) << first.reason.toStdString();
    EXPECT_EQ(main().setlist().current(), 0);
    const CommandAnswer before = main().commands().run(Command::PreviousSong);
    EXPECT_FALSE(before.done);
    EXPECT_TRUE(before.reason.contains(QStringLiteral("最初の曲"))) << before.reason.toStdString();
    // A refused command's reason is also the text the status line shows.
    EXPECT_EQ(main().statusText(), before.reason);
    // The panel's buttons are the same commands.
    main().setlistPanel()->nextButton()->click();
    // The next button passes over entry 1 to 2, as stepSong does.
    EXPECT_EQ(main().setlist().current(), 2);
    main().setlistPanel()->previousButton()->click();
    EXPECT_EQ(main().setlist().current(), 0);
}

TEST_F(SetlistTest, AutosaveBringsBackTheSetlistAndItsSong) {
    const QString autosave = dir.filePath("state/autosave.json");
    // Autosave starts before the playlist is read, so the read and both steps are recorded.
    main().work().startAutosave(autosave);
    openPlaylist();
    ASSERT_TRUE(main().stepSong(+1));
    ASSERT_TRUE(main().stepSong(+1));
    ASSERT_EQ(main().setlist().current(), 2);
    // flush is called so the file exists before the forms are destroyed.
    main().work().flush();
    ASSERT_TRUE(QFile::exists(autosave));

    // Killed mid-show; the next start finds the setlist at the same song.
    DestroyForms();
    CreateForms(platform, dialogs);
    // startAutosave on the existing file restores the playlist path, all four entries, song 2 with
    // its rows, and the panel.
    ASSERT_TRUE(main().work().startAutosave(autosave));
    EXPECT_EQ(main().setlist().setlist().path, playlist);
    EXPECT_EQ(main().setlist().size(), 4);
    EXPECT_EQ(main().setlist().current(), 2);
    EXPECT_TRUE(main().setlistPanel()->isVisibleTo(&main()));
    EXPECT_EQ(rowTexts(), QStringList({"二の一", "二の二"}));
    // The restored list knows entry 3 follows song 2, so the show state names it as the next song.
    EXPECT_EQ(main().showState.nextSongTitle(), QStringLiteral("three"));
    ASSERT_TRUE(main().stepSong(+1));
    EXPECT_EQ(main().cueList().row(0).text, QStringLiteral("三の一"));

    // Undo goes back to the song before, mark and all.
    main().work().undoStack().undo();
    // The step taken after restoring is a single undo step: undo returns to song 2 with its rows,
    // and redo to 3.
    EXPECT_EQ(main().setlist().current(), 2);
    EXPECT_EQ(rowTexts(), QStringList({"二の一", "二の二"}));
    main().work().undoStack().redo();
    EXPECT_EQ(main().setlist().current(), 3);
    // Saved, the show's place is still kept; a closed setlist is not.
    main().work().markSaved();
    ASSERT_TRUE(QFile::exists(autosave));
    // markSaved keeps the autosave, and it still holds the playlist path and song 3.
    EXPECT_EQ(readAutosave(autosave).content.setlistPath, playlist);
    EXPECT_EQ(readAutosave(autosave).content.currentSong, 3);
    main().setlistCloseClick();
    main().work().markSaved();
    // After the setlist is closed, the next markSaved writes an empty setlist path.
    EXPECT_TRUE(readAutosave(autosave).content.setlistPath.isEmpty());
}

TEST_F(SetlistTest, ASetlistAloneIsKeptAndBroughtBack) {
    const QString autosave = dir.filePath("state/autosave.json");
    main().work().startAutosave(autosave);
    openPlaylist();
    main().work().flush();
    ASSERT_TRUE(QFile::exists(autosave));
    DestroyForms();
    CreateForms(platform, dialogs);
    ASSERT_TRUE(main().work().startAutosave(autosave));
    EXPECT_EQ(main().setlist().size(), 4);
    // Restoring a setlist with no song opened leaves current at -1, the memo empty and the undo
    // stack without a step.
    EXPECT_EQ(main().setlist().current(), -1);
    EXPECT_TRUE(ui().Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(main().work().undoStack().count() == 0);
    // A setlist that has gone since is said in the status line, nothing else changes.
    main().setlistCloseClick();
    ASSERT_TRUE(QFile::remove(playlist));
    // restoreSetlist is given a path deleted after the list was closed, so the list stays empty.
    main().restoreSetlist(playlist, 1);
    EXPECT_EQ(main().setlist().size(), 0);
    EXPECT_TRUE(main().statusText().contains(QStringLiteral("読み直せませんでした")))
        << main().statusText().toStdString();
    // The failure is only in the status line; no error dialog appears.
    EXPECT_TRUE(dialogs.errors.isEmpty());
}
