// "保存" on the real main window: the name dialog loop, the file written, failures.
#include "cues/form_save.h"
#include "cues/script_save.h"
#include "support/gui_fixture.h"
#include "support/print_qstring.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace lumicue;
using lumicue::testing::GuiFixture;

namespace {

// Returns "<missing>" instead of an empty array when the file cannot be opened, so a missing file
// never equals an empty expected content.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failing ASSERT here only returns from this helper; the failure is still recorded for the
// calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds bytes in the encoding the program writes. A saved file begins with FF FE, the UTF-16
// little-endian byte order mark.
QByteArray utf16File(const QString& text) {
    return encodeScriptFile(text);
}

// One showing of the name dialog: its two line edits as they stood when it opened, and whether the
// main window was visible then.
struct Prompt {
    QString org, name;
    bool mainVisible;
};

class Saving : public GuiFixture {
protected:
    // Each test starts from a real file holding original, loaded into the main window. The window
    // is shown so its visibility during the dialog can be checked.
    void SetUp() override {
        GuiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("song.txt");
        writeBytes(path, original);
        ASSERT_TRUE(main().loadScriptFile(path, 0));
        main().show();
    }

    // Answers each name dialog with the next name (nullopt: Cancel) and records what it showed.
    void answer(std::vector<std::optional<QString>> names) {
        // names is captured by copy. n is the number of earlier prompts, so the n-th showing gets
        // names[n], and running out of names or meeting a nullopt rejects the dialog.
        dialogs.onModal = [this, names](QDialog& dialog) {
            auto* save = qobject_cast<TFormSave*>(&dialog);
            EXPECT_NE(save, nullptr);
            const std::size_t n = prompts.size();
            prompts.push_back({save->LE_Org->text(), save->LE_Name->text(), main().isVisible()});
            if (!save || n >= names.size() || !names[n])
                return int(QDialog::Rejected);
            // Only LE_Name is changed; LE_Org keeps the name the dialog was opened with.
            save->LE_Name->setText(*names[n]);
            return int(QDialog::Accepted);
        };
    }
    // With original loaded, this gives eight rows, the last three empty.
    void importMemo() { main().Btn_CopyStartClick(); }
    QStringList texts() {
        QStringList out;
        for (const CueRow& r : main().cueList().rows())
            out << r.text;
        return out;
    }

    QTemporaryDir dir;
    QString path;
    // Eight lines: three empty lines trail after jkl, and the first time has no hundredths. The
    // saved file differs in both respects.
    const QByteArray original =
        utf16File("[00:10]abc\r\n(00:12.50)def\r\nghi\r\n\r\njkl\r\n\r\n\r\n\r\n");
    std::vector<Prompt> prompts;
};

} // namespace

// The name is the same as the loaded file: one prompt, with both edits preset to the current path,
// and the file is overwritten.
TEST_F(Saving, ConfirmingTheSameNameOverwritesWithoutTrailingEmptyRows) {
    importMemo();
    ASSERT_EQ(main().cueList().size(), 8);
    answer({path});
    main().BtnSaveClick();

    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].org, path);
    EXPECT_EQ(prompts[0].name, path);
    EXPECT_FALSE(prompts[0].mainVisible);
    EXPECT_TRUE(main().isVisible());
    // Only the three trailing empty rows go; the empty row between ghi and jkl stays, and [00:10]
    // is written as [00:10.00].
    EXPECT_EQ(readBytes(path), utf16File("[00:10.00]abc\r\n(00:12.50)def\r\nghi\r\n\r\njkl\r\n"));
    EXPECT_EQ(texts(), QStringList({"abc", "def", "ghi", "", "jkl"}));
    EXPECT_EQ(dialogs.informations, QStringList{"保存しました。\n" + path});
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// A new name that already exists brings a second prompt preset to that name; answering it with a
// free name writes there.
TEST_F(Saving, ExistingNewNameAsksAgainAndAFreeNameWritesThere) {
    const QString other = dir.filePath("other.txt");
    const QString fresh = dir.filePath("fresh.txt");
    writeBytes(other, "keep");
    importMemo();
    answer({other, fresh});
    main().BtnSaveClick();

    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].org, other);
    EXPECT_EQ(prompts[1].name, other);
    EXPECT_EQ(readBytes(fresh).left(2), QByteArray("\xFF\xFE"));
    // Neither the existing other file nor the loaded one is touched.
    EXPECT_EQ(readBytes(other), QByteArray("keep"));
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(main().document.SaveFileName, fresh);
    EXPECT_EQ(dialogs.informations, QStringList{"保存しました。\n" + fresh});

    // The new name stays: the next save asks about it, since it now exists.
    prompts.clear();
    answer({fresh});
    main().BtnSaveClick();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].org, fresh);
}

// Cancelling the second prompt ends the loop without writing.
TEST_F(Saving, CancelWritesNothingAndKeepsTheList) {
    importMemo();
    const QString other = dir.filePath("other.txt");
    writeBytes(other, "keep");
    answer({other, std::nullopt});
    main().BtnSaveClick();
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(readBytes(other), QByteArray("keep"));
    EXPECT_EQ(main().cueList().size(), 8);          // trailing empty rows still there
    EXPECT_EQ(main().document.SaveFileName, other); // a name accepted in an earlier pass stays
    EXPECT_TRUE(dialogs.informations.isEmpty());
    EXPECT_TRUE(main().isVisible());
}

// The three names cannot be written: an empty name, a folder that does not exist, and a path under
// a regular file.
TEST_F(Saving, FailedWriteShowsTheErrorAndLeavesTheFile) {
    const QString blocker = dir.filePath("plain-file");
    writeBytes(blocker, "x");
    const QString names[] = {QString(), dir.filePath("missing/song.txt"), blocker + "/song.txt"};
    for (const QString& name : names) {
        ui().Memo1->setPlainText("[00:10]abc\n(00:12.50)def\nghi\n\njkl\n\n\n\n");
        importMemo();
        ASSERT_EQ(main().cueList().size(), 8);
        // Cleared each pass, so the size checks count this name only.
        dialogs.errors.clear();
        prompts.clear();
        answer({name});
        main().BtnSaveClick();
        ASSERT_EQ(dialogs.errors.size(), 1) << name.toStdString();
        // An empty name gets its own message; any other name is quoted in the message.
        EXPECT_TRUE(dialogs.errors[0].contains(name.isEmpty() ? "ファイル名が空" : name))
            << dialogs.errors[0].toStdString();
        EXPECT_TRUE(dialogs.informations.isEmpty());
        EXPECT_EQ(readBytes(path), original);
        // The trailing empty rows went before the write was tried.
        EXPECT_EQ(texts(), QStringList({"abc", "def", "ghi", "", "jkl"}));
        // Hidden is included, so a leftover dot file from the failed write would show up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"plain-file", "song.txt"}));
        // The failed name is not kept: the next save asks for a name again.
        EXPECT_EQ(main().document.SaveFileName, path);
        main().Btn_EditClick();
    }
}

#ifndef _WIN32
// The fifo exists, so its name is asked about twice. Confirming it reaches the write, which must
// refuse anything that is not a regular file.
TEST_F(Saving, APipeOrSocketIsNotReplacedByAFile) {
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    importMemo();
    // A new name that exists is asked about again; confirming it tries the write.
    answer({fifo, fifo});
    main().BtnSaveClick();
    ASSERT_EQ(prompts.size(), 2u);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("通常のファイルではない"))
        << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.informations.isEmpty());
    struct stat status {};
    // lstat does not follow a link, so a FIFO mode here shows that the same node is still in
    // place.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(readBytes(path), original);
}
#endif

TEST_F(Saving, EmptyListNeverWipesTheScript) {
    // Right after reading, the list is empty and the memo holds the only copy of the script.
    answer({path});
    // The check comes before any dialog: modalCount stays 0.
    main().BtnSaveClick();
    EXPECT_EQ(dialogs.modalCount, 0);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("保存する行がありません"));
    EXPECT_EQ(readBytes(path), original);

    // A list of empty texts only would save no line either.
    main().cueList().resetRows({CueRow{}, CueRow{}});
    main().BtnSaveClick();
    EXPECT_EQ(dialogs.modalCount, 0);
    // Errors pile up across both calls, hence 2.
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(main().cueList().size(), 2);
    EXPECT_EQ(readBytes(path), original);
}
