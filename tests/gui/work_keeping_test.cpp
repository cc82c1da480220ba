// Nothing the performer made is lost: every clearing or replacing action can be undone, the
// save name of one song is not offered for the next, and unsaved work survives a crash.

#include "app/work_keeper.h"
#include "cues/autosave_file.h"
#include "cues/file_stamp.h"
#include "support/full_disk.h"
#include "support/gui_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "cues/form_save.h"

using namespace lumicue;
using namespace lumicue::testing;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WorkKeepingTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QString memo() { return ui().Memo1->toPlainText(); }
    bool sendingView() { return ui().PageControl1->currentIndex() == 1; }
    void pressCtrlZInMemo() { QTest::keyClick(ui().Memo1, Qt::Key_Z, Qt::ControlModifier); }
    // A song read from a file, imported and stamped: the work a clearing action would lose.
    void prepareSongA() {
        songA = dir.filePath("songA.txt");
        writeFile(songA, "[00:01.00]A one\n[00:02.00]A two\n");
        dialogs.nextOpenFile = OpenFileChoice{songA, 1};
        ui().Btn_Read->click();
        ui().Btn_CopyStart->click();
        main().SetItemLV(0, 4, QStringLiteral("00:05.00")); // stamped in rehearsal
    }
    QTemporaryDir dir;
    QString songA;
};

} // namespace

TEST_F(WorkKeepingTest, EveryClearingActionIsUndoneByCtrlZInTheMemoAndByTheMenu) {
    struct Case {
        const char* name;
        bool sendingViewBefore;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"最初から", true, [this] { ui().Btn_Start->click(); }},
        {"読込み", false,
         [this] {
             const QString other = dir.filePath("other.txt");
             writeFile(other, "other song\n");
             dialogs.nextOpenFile = OpenFileChoice{other, 1};
             ui().Btn_Read->click();
         }},
        {"ドロップ", true,
         [this] {
             const QString other = dir.filePath("dropped.txt");
             writeFile(other, "dropped song\n");
             main().ReceiveDropFiles({other});
         }},
        {"クリア", false, [this] { ui().Btn_Clear->click(); }},
        {"編集", true, [this] { ui().Btn_Edit->click(); }},
        {"準備完了", false, [this] { ui().Btn_CopyStart->click(); }},
    };
    for (const Case& c : cases) {
        for (bool byMenu : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byMenu ? " by the menu" : " by Ctrl+Z"));
            DestroyForms();
            CreateForms(platform, dialogs);
            prepareSongA();
            if (!c.sendingViewBefore)
                ui().Btn_Edit->click(); // back to the memo with the stamped rows as text
            const WorkSnapshot before = main().work().capture();
            ASSERT_TRUE(before.holdsWork());
            c.act();
            ASSERT_FALSE(main().work().capture() == before) << "the action changed nothing";
            if (byMenu || sendingView()) {
                QAction* undo = main().findChild<QAction*>(QStringLiteral("mnUndo"));
                ASSERT_NE(undo, nullptr);
                EXPECT_TRUE(main().popupMenu()->actions().contains(undo));
                ASSERT_TRUE(undo->isEnabled());
                undo->trigger();
            } else {
                pressCtrlZInMemo();
            }
            const WorkSnapshot after = main().work().capture();
            EXPECT_EQ(after.memo, before.memo);
            EXPECT_TRUE(after == before) << "rows, view or save name not brought back";
            EXPECT_EQ(main().document.SaveFileName, songA);
        }
    }
}

// The page belongs to the document, not to the tab in front: a step taken while a settings
// page is shown brings the list back on its own page.
TEST_F(WorkKeepingTest, UndoWithAnotherTabInFrontBringsBackTheListPage) {
    prepareSongA();
    ASSERT_TRUE(sendingView());
    ui().PageControl1->setCurrentIndex(2);
    const QString other = dir.filePath("dropped.txt");
    writeFile(other, "dropped song\n");
    main().ReceiveDropFiles({other});
    ASSERT_FALSE(sendingView());
    QAction* undo = main().findChild<QAction*>(QStringLiteral("mnUndo"));
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    EXPECT_TRUE(sendingView());
    EXPECT_TRUE(ui().PageControl1->isTabVisible(1));
    EXPECT_FALSE(ui().PageControl1->isTabVisible(0));
    EXPECT_EQ(main().cueList().size(), 2);
    EXPECT_EQ(main().document.SaveFileName, songA);
}

TEST_F(WorkKeepingTest, CtrlZUndoesTypingFirstAndThenTheClearingAction) {
    ui().Memo1->setPlainText(QStringLiteral("first song"));
    ui().Btn_Clear->click();
    QTest::keyClicks(ui().Memo1, QStringLiteral("xy"));
    EXPECT_EQ(memo(), QStringLiteral("xy"));
    pressCtrlZInMemo(); // the typing goes first
    EXPECT_EQ(memo(), QString());
    pressCtrlZInMemo();
    EXPECT_EQ(memo(), QStringLiteral("first song"));
    // And back again with redo.
    QTest::keyClick(ui().Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo(), QString());
}

TEST_F(WorkKeepingTest, AfterStartOverTheNextSaveAsksForANameInTheLastFolder) {
    prepareSongA();
    ui().Btn_Start->click();
    EXPECT_TRUE(main().document.SaveFileName.isEmpty());
    ui().Memo1->setPlainText(QStringLiteral("[00:03.00]B one"));
    ui().Btn_CopyStart->click();
    QString offered;
    dialogs.onModal = [&](QDialog&) {
        offered = FormSave->LE_Name->text();
        FormSave->LE_Name->setText(dir.filePath("songB.txt"));
        return QDialog::Accepted;
    };
    ui().BtnSave->setEnabled(true);
    ui().BtnSave->click();
    EXPECT_EQ(offered, dir.path() + u'/');
    EXPECT_TRUE(readFile(songA).contains("A one")) << "song A was overwritten";
    EXPECT_TRUE(QFile::exists(dir.filePath("songB.txt")));
}

TEST_F(WorkKeepingTest, SavingOverAFileChangedOnDiskAsksFirst) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        DestroyForms();
        CreateForms(platform, dialogs);
        prepareSongA();
        writeFile(songA, "[00:09.00]edited elsewhere, longer than before\n");
        dialogs.questions.clear();
        dialogs.answerYes = yes;
        dialogs.onModal = [](QDialog&) { return QDialog::Accepted; }; // same name: overwrite
        ui().BtnSave->click();
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_TRUE(dialogs.questions.front().contains(songA));
        EXPECT_EQ(readFile(songA).contains("edited elsewhere"), !yes);
        // A file saved by us is not "changed since read": no question the second time.
        if (yes) {
            ui().BtnSave->click();
            EXPECT_EQ(dialogs.questions.size(), 1);
        }
    }
}

TEST_F(WorkKeepingTest, AutosaveIsWrittenSoonAfterAChangeAndRestoredAfterACrash) {
    const QString path = dir.filePath("state/autosave-tesjson");
    EXPECT_FALSE(main().work().startAutosave(path));
    songA = dir.filePath("songA.txt");
    writeFile(songA, "[00:01.00]A one\n");
    dialogs.nextOpenFile = OpenFileChoice{songA, 1};
    ui().Btn_Read->click();
    // Read from a file: nothing unsaved yet.
    EXPECT_FALSE(main().work().autosaveTimer().isActive());
    EXPECT_FALSE(main().work().unsaved());
    ui().Memo1->appendPlainText(QStringLiteral("typed after the read"));
    ui().Btn_CopyStart->click();
    ASSERT_TRUE(main().work().autosaveTimer().isActive());
    EXPECT_LE(main().work().autosaveTimer().interval(), 2000);
    main().work().autosaveDue(); // the timer's moment
    ASSERT_TRUE(QFile::exists(path));
    const WorkSnapshot written = main().work().capture();

    // Killed: no close, no flush. A fresh start finds the work as it was.
    DestroyForms();
    CreateForms(platform, dialogs);
    dialogs.modalCount = 0;
    ASSERT_TRUE(main().work().startAutosave(path));
    EXPECT_TRUE(main().work().capture() == written);
    EXPECT_TRUE(sendingView());
    EXPECT_EQ(main().document.SaveFileName, songA);
    // The notice is part of the window, never a modal box.
    ASSERT_NE(main().work().restoreNotice(), nullptr);
    EXPECT_FALSE(main().work().restoreNotice()->isHidden());
    EXPECT_FALSE(main().work().restoreNotice()->isWindow());
    EXPECT_EQ(dialogs.modalCount, 0);
    EXPECT_TRUE(dialogs.errors.isEmpty() && dialogs.informations.isEmpty());

    // Saved: the autosave goes.
    dialogs.onModal = [](QDialog&) { return QDialog::Accepted; };
    ui().BtnSave->click();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WorkKeepingTest, ExitLeavesTheAutosaveAtOnceAndTheNextStartBringsItBack) {
    const QString path = dir.filePath("autosave-exijson");
    main().work().startAutosave(path);
    ui().Memo1->setPlainText(QStringLiteral("typed just before 終了"));
    ASSERT_FALSE(QFile::exists(path)); // the timer has not come yet
    ui().Btn_Exit->click();
    ASSERT_TRUE(QFile::exists(path));
    DestroyForms();
    CreateForms(platform, dialogs);
    ASSERT_TRUE(main().work().startAutosave(path));
    EXPECT_EQ(memo(), QStringLiteral("typed just before 終了"));

    // 破棄 drops it (and can itself be undone).
    main()
        .work()
        .restoreNotice()
        ->findChild<QPushButton*>(QStringLiteral("AutosaveDiscard"))
        ->click();
    EXPECT_EQ(memo(), QString());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(main().work().restoreNotice()->isHidden());
    pressCtrlZInMemo();
    EXPECT_EQ(memo(), QStringLiteral("typed just before 終了"));
}

// The notice speaks of the restored work: while that work is edited it stays as it is; once a
// file replaces it in the window it says so (the work is kept, 破棄 still lets it go); once the
// work is saved it goes.
TEST_F(WorkKeepingTest, RestoreNoticeFollowsWhatBecameOfTheRestoredWork) {
    const QString path = dir.filePath("autosave-notice.json");
    const QString other = dir.filePath("other.txt");
    writeFile(other, "[00:01.00]other song\n");
    const QString saved = dir.filePath("saved.txt");
    enum class Notice { AsBefore, SaysReplaced, Gone };
    struct Case {
        const char* name;
        std::function<void()> action;
        Notice notice;
    };
    const Case cases[] = {
        {"typing in the memo", [&] { ui().Memo1->appendPlainText(QStringLiteral("more")); },
         Notice::AsBefore},
        {"準備完了", [&] { ui().Btn_CopyStart->click(); }, Notice::AsBefore},
        {"読込み",
         [&] {
             dialogs.nextOpenFile = OpenFileChoice{other, 1};
             ui().Btn_Read->click();
         },
         Notice::SaysReplaced},
        {"ドロップ", [&] { main().ReceiveDropFiles({other}); }, Notice::SaysReplaced},
        {"保存",
         [&] {
             ui().Btn_CopyStart->click();
             dialogs.onModal = [&](QDialog&) {
                 FormSave->LE_Name->setText(saved);
                 return QDialog::Accepted;
             };
             ui().BtnSave->setEnabled(true);
             ui().BtnSave->click();
             dialogs.onModal = nullptr;
         },
         Notice::Gone},
    };
    const auto noticeText = [this] {
        return main().work().restoreNotice()->findChild<QLabel*>("AutosaveNoticeText")->text();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        WorkSnapshot crashed;
        crashed.memo = QStringLiteral("[00:02.00]restored line");
        ASSERT_EQ(writeAutosave(path, crashed), std::nullopt);
        DestroyForms();
        CreateForms(platform, dialogs);
        ASSERT_TRUE(main().work().startAutosave(path));
        ASSERT_FALSE(main().work().restoreNotice()->isHidden());
        const QString before = noticeText();
        c.action();
        EXPECT_EQ(main().work().restoreNotice()->isHidden(), c.notice == Notice::Gone);
        if (c.notice == Notice::AsBefore) {
            EXPECT_EQ(noticeText(), before);
        }
        if (c.notice == Notice::SaysReplaced) {
            EXPECT_TRUE(noticeText().contains(QStringLiteral("開いたファイルに置き換わりました")))
                << noticeText().toStdString();
        }
    }
    // 保存 writes UTF-16LE.
    const QByteArray written = readFile(saved);
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(written.constData()),
                                   written.size() / 2)
                    .contains(QStringLiteral("restored line")));
}

TEST_F(WorkKeepingTest, EmptiedWorkRemovesTheAutosave) {
    const QString path = dir.filePath("autosave-empty.json");
    main().work().startAutosave(path);
    ui().Memo1->setPlainText(QStringLiteral("something"));
    main().work().autosaveDue();
    ASSERT_TRUE(QFile::exists(path));
    ui().Btn_Start->click();
    main().work().autosaveDue();
    EXPECT_FALSE(QFile::exists(path));
}

// An autosave this version cannot read (damaged, cut short, or from a newer Lumicue) may hold
// the only copy of some work: it is moved aside, never deleted, and the notice says where.
TEST_F(WorkKeepingTest, UnreadableAutosaveIsKeptAsideAndNamed) {
    WorkSnapshot work;
    work.memo = QStringLiteral("歌詞の下書き");
    work.rows = {CueRow{"00:01.00", "", "", "one", "", "", false}};
    const QByteArray good = workSnapshotToJson(work);
    ASSERT_TRUE(workSnapshotFromJson(good).has_value());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray twoFields = good;
    twoFields.replace(R"(["00:01.00","","","one","","",false])", R"(["00:01.00","one"])");
    const Case cases[] = {
        {"cut short by 5 bytes", good.left(good.size() - 5)},
        {"a newer version", QByteArray(good).replace("\"version\":1", "\"version\":2")},
        {"a row of 2 fields", twoFields},
        {"NUL bytes appended", good + QByteArray(16, '\0')},
        {"empty", QByteArray()},
        {"not JSON", "{not json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.bytes, good);
        QTemporaryDir state;
        const QString path = state.filePath("autosave-bad.json");
        writeFile(path, c.bytes);
        DestroyForms();
        CreateForms(platform, dialogs);
        EXPECT_FALSE(main().work().startAutosave(path));
        EXPECT_EQ(memo(), QString());
        const QStringList aside = QDir(state.path()).entryList({"autosave-bad.unreadable-*.json"});
        ASSERT_EQ(aside.size(), 1) << QDir(state.path()).entryList().join(' ').toStdString();
        EXPECT_EQ(readFile(state.filePath(aside.front())), c.bytes);
        ASSERT_NE(main().work().restoreNotice(), nullptr);
        const auto* text = main().work().restoreNotice()->findChild<QLabel*>("AutosaveNoticeText");
        EXPECT_TRUE(text->text().contains(aside.front())) << text->text().toStdString();
        // New work autosaves under the usual name, beside the kept one.
        ui().Memo1->setPlainText(QStringLiteral("new work"));
        main().work().autosaveDue();
        EXPECT_EQ(readAutosave(path).content.work->memo, QStringLiteral("new work"));
        EXPECT_EQ(readFile(state.filePath(aside.front())), c.bytes);
    }
}

// Work brought back after a crash is not let go when another file is opened over it: it stays
// in the autosave, comes back with 元に戻す, and is offered again after the next crash, until
// the performer saves it or presses 破棄.
TEST_F(WorkKeepingTest, RecoveredWorkStaysUntilSavedOrDropped) {
    const QString path = dir.filePath("autosave-rec.json");
    const QString other = dir.filePath("other.txt");
    writeFile(other, "[00:01.00]other song\n");
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"読込み",
         [&] {
             dialogs.nextOpenFile = OpenFileChoice{other, 1};
             ui().Btn_Read->click();
         }},
        {"ドロップ", [&] { main().ReceiveDropFiles({other}); }},
    };
    const QString lost = QStringLiteral("typed before the crash");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkSnapshot crashed;
        crashed.memo = lost;
        ASSERT_EQ(writeAutosave(path, crashed), std::nullopt);
        DestroyForms();
        CreateForms(platform, dialogs);
        ASSERT_TRUE(main().work().startAutosave(path));
        ASSERT_EQ(memo(), lost);

        c.open();
        ASSERT_EQ(memo(), QStringLiteral("[00:01.00]other song\n"));
        ASSERT_EQ(readAutosave(path).content.recovered.value_or(WorkSnapshot{}).memo, lost);
        pressCtrlZInMemo();
        EXPECT_EQ(memo(), lost);
        QTest::keyClick(ui().Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ui().Memo1->appendPlainText(QStringLiteral("typed into the other song"));
        main().work().autosaveDue();

        // Crashed again: the newer work is in the window, the recovered one a 元に戻す away.
        DestroyForms();
        CreateForms(platform, dialogs);
        ASSERT_TRUE(main().work().startAutosave(path));
        EXPECT_TRUE(memo().contains(QStringLiteral("typed into the other song")));
        pressCtrlZInMemo();
        EXPECT_EQ(memo(), lost);

        // Saving the other song does not let it go; 破棄 does.
        QTest::keyClick(ui().Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        main().work().markSaved();
        EXPECT_EQ(readAutosave(path).content.recovered.value_or(WorkSnapshot{}).memo, lost);
        main()
            .work()
            .restoreNotice()
            ->findChild<QPushButton*>(QStringLiteral("AutosaveDiscard"))
            ->click();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(main().work().recovered().has_value());
    }
}

// A full disk: the autosave that could not be written leaves the last good one as it was, and
// the performer is told once.
TEST_F(WorkKeepingTest, AutosaveOntoAFullDiskKeepsTheLastGoodOne) {
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.reason();
    const QString path = disk.filePath("autosave-full.json");
    main().work().startAutosave(path);
    ui().Memo1->setPlainText(QStringLiteral("the good work"));
    main().work().autosaveDue();
    const QByteArray good = readFile(path);
    ASSERT_FALSE(good.isEmpty());
    ASSERT_TRUE(disk.fill());
    ui().Memo1->appendPlainText(QStringLiteral("more, while the disk is full"));
    main().work().autosaveDue();
    EXPECT_EQ(readFile(path), good);
    ASSERT_NE(main().work().restoreNotice(), nullptr);
    EXPECT_FALSE(main().work().restoreNotice()->isHidden());
    const auto* text = main().work().restoreNotice()->findChild<QLabel*>("AutosaveNoticeText");
    EXPECT_TRUE(text->text().contains(QStringLiteral("自動保存できませんでした")))
        << text->text().toStdString();
    // The next start still has the good work.
    DestroyForms();
    CreateForms(platform, dialogs);
    ASSERT_TRUE(main().work().startAutosave(path));
    EXPECT_EQ(memo(), QStringLiteral("the good work"));
}

TEST_F(WorkKeepingTest, SaveOntoAFullDiskIsReportedAndKeepsTheFileAndTheAutosave) {
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.reason();
    const QByteArray old("[00:01.00]A one\n");
    ASSERT_TRUE(disk.place("song.txt", old));
    const QString song = disk.filePath("song.txt");
    const QString autosave = dir.filePath("autosave-full.json");
    main().work().startAutosave(autosave);
    dialogs.nextOpenFile = OpenFileChoice{song, 1};
    ui().Btn_Read->click();
    ui().Memo1->appendPlainText(QStringLiteral("typed after the read"));
    ui().Btn_CopyStart->click();
    main().work().autosaveDue();
    ASSERT_TRUE(QFile::exists(autosave));
    ASSERT_TRUE(disk.fill());

    dialogs.onModal = [](QDialog&) { return QDialog::Accepted; };
    ui().BtnSave->click();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("保存できません")))
        << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.informations.isEmpty());
    EXPECT_EQ(readFile(song), old);
    EXPECT_TRUE(QFile::exists(autosave));
    EXPECT_TRUE(main().work().unsaved());
    EXPECT_TRUE(
        readAutosave(autosave).content.work->memo.contains(QStringLiteral("typed after the read")));
}

// 元に戻す brings back the save file's stamp with its name: the file read before is not taken
// for one changed by another program.
TEST_F(WorkKeepingTest, UndoBringsBackTheStampWithTheName) {
    songA = dir.filePath("songA.txt");
    writeFile(songA, "[00:01.00]A one\n");
    const QString songB = dir.filePath("songB.txt");
    writeFile(songB, "[00:01.00]B one, a longer line than A\n");
    struct Case {
        const char* name;
        std::function<void(const QString&)> open;
    };
    const Case cases[] = {
        {"読込み",
         [this](const QString& file) {
             dialogs.nextOpenFile = OpenFileChoice{file, 1};
             ui().Btn_Read->click();
         }},
        {"ドロップ", [this](const QString& file) { main().ReceiveDropFiles({file}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroyForms();
        CreateForms(platform, dialogs);
        c.open(songA);
        ui().Btn_CopyStart->click();
        c.open(songB);
        ASSERT_EQ(main().document.SaveFileName, songB);
        main().work().undoStack().undo();
        ASSERT_EQ(main().document.SaveFileName, songA);
        EXPECT_EQ(main().document.saveFileStamp, stampOf(songA));
        dialogs.questions.clear();
        dialogs.errors.clear();
        dialogs.informations.clear();
        dialogs.onModal = [](QDialog&) { return QDialog::Accepted; }; // same name: overwrite
        ui().BtnSave->click();
        EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join('\n').toStdString();
        EXPECT_TRUE(dialogs.errors.isEmpty());
        ASSERT_EQ(dialogs.informations.size(), 1);
        EXPECT_TRUE(readFile(songA).contains(QByteArray("A\0 \0o\0n\0e\0", 10)));
        writeFile(songA, "[00:01.00]A one\n");
    }
}

// A script typed or pasted into the memo can be saved: 保存 is offered, the first save asks
// for a name in the last folder, and the file holds the script.
TEST_F(WorkKeepingTest, ATypedScriptCanBeSavedUnderANewName) {
    main().lastFolder = dir.path();
    EXPECT_FALSE(ui().BtnSave->isEnabled());
    ui().Memo1->setPlainText(QStringLiteral("[00:01]typed one\n[00:02]typed two\n"));
    EXPECT_TRUE(ui().BtnSave->isEnabled());
    EXPECT_TRUE(ui().BtnSave->toolTip().contains(QStringLiteral("ファイル名を尋ねます")));
    ui().Btn_CopyStart->click();
    const QString typed = dir.filePath("typed.txt");
    QString offered;
    dialogs.onModal = [&](QDialog&) {
        offered = FormSave->LE_Name->text();
        FormSave->LE_Name->setText(typed);
        return QDialog::Accepted;
    };
    ui().BtnSave->click();
    EXPECT_EQ(offered, dir.path() + u'/');
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    EXPECT_TRUE(readFile(typed).contains(QByteArray("t\0y\0p\0e\0d\0 \0t\0w\0o\0", 18)));
    EXPECT_EQ(main().document.SaveFileName, typed);
    EXPECT_EQ(main().document.saveFileStamp, stampOf(typed));
}
