// LRC files in the window: dropped and imported, then saved without touching the LRC file.
#include "app/open_text_file_dialog.h"
#include "cues/form_save.h"
#include "cues/script_file.h"
#include "support/drag_drop.h"
#include "support/file_bytes.h"
#include "support/gui_fixture.h"
#include "support/print_qstring.h"
#include "support/test_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace lumicue;

namespace {

using lumicue::testing::writeBytes;

// Returns "<missing>" when the file cannot be opened, so a comparison against the real bytes fails
// instead of matching an empty result.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class LrcWindowTest : public lumicue::testing::GuiFixture {
protected:
    // Copies the sample LRC into a temporary folder under a non-ASCII name with an upper-case
    // extension. Its bytes are kept so later checks can prove that saving never rewrites it.
    void SetUp() override {
        GuiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        lrcPath = dir.filePath(QStringLiteral("夜空.LRC"));
        ASSERT_TRUE(QFile::copy(testDataPath(QStringLiteral("lrc/chorus.lrc")), lrcPath));
        lrcBytes = readBytes(lrcPath);
    }
    void drop(const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // Onto the control under the cursor, as a real drop arrives.
        main().show();
        QWidget* under = ui().ListView1->isVisible() ? static_cast<QWidget*>(ui().ListView1)
                                                     : static_cast<QWidget*>(ui().Memo1);
        const auto out = lumicue::testing::dragAndDrop(main(), *under, mime);
        EXPECT_TRUE(out.accepted);
    }
    // One string per row, "time|mark|text|mode", so a whole list can be compared in one
    // expectation.
    QStringList rows() {
        QStringList out;
        for (const CueRow& r : main().cueList().rows())
            out << r.time + u'|' + r.pre + u'|' + r.text + u'|' + r.mode;
        return out;
    }

    QTemporaryDir dir;
    QString lrcPath;
    QByteArray lrcBytes;
};

} // namespace

TEST_F(LrcWindowTest, DroppedLrcFillsTheCueListAndLeavesNoSaveTarget) {
    main().document.SaveFileName = QStringLiteral("/earlier/script.txt");
    drop(lrcPath);
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    // Saving must not go back over the LRC file, nor over the script read before it.
    EXPECT_EQ(main().document.SaveFileName, QString());
    EXPECT_TRUE(ui().BtnSave->isEnabled());
    ui().Btn_CopyStart->click();
    // Five timed LRC lines become five rows marked ① to ⑤, none of them display-only.
    EXPECT_EQ(rows(),
              QStringList({"00:10.00|①|Aメロ|", "00:30.00|②|サビ きらめいて|", "01:00.00|③|Bメロ|",
                           "01:30.00|④|サビ きらめいて|", "02:10.50|⑤|サビ きらめいて|"}));
    EXPECT_EQ(main().selectedRow(), 0);
}

TEST_F(LrcWindowTest, FirstSaveAsksForANameAndWritesLrcToAnLrcName) {
    drop(lrcPath);
    // An untimed line added in the memo cannot go into LRC.
    ui().Memo1->setPlainText(QStringLiteral("前説\n") + ui().Memo1->toPlainText());
    ui().Btn_CopyStart->click();
    // The untimed line added in the memo makes six rows.
    ASSERT_EQ(main().cueList().size(), 6);

    const QString out = dir.filePath(QStringLiteral("out.lrc"));
    QString shownOrg, shownName, shownLabel;
    // Stands in for the user at the save dialog: it records what the dialog shows, types the
    // output name and accepts.
    dialogs.onModal = [&](QDialog& dialog) {
        auto* save = qobject_cast<TFormSave*>(&dialog);
        EXPECT_NE(save, nullptr);
        if (!save)
            return int(QDialog::Rejected);
        shownOrg = save->LE_Org->text();
        shownName = save->LE_Name->text();
        shownLabel = save->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        save->LE_Name->setText(out);
        return int(QDialog::Accepted);
    };
    main().BtnSaveClick();

    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_EQ(shownOrg, QFileInfo(lrcPath).absoluteFilePath());
    // The proposed name is the LRC file's base name with .txt, in the same folder.
    EXPECT_EQ(shownName, dir.filePath(QStringLiteral("夜空.txt")));
    EXPECT_NE(shownLabel, QStringLiteral("ファイルが存在します。"));
    // The output is UTF-8 with CRLF line endings and holds only the five timed rows. The untimed
    // "前説" row is left out.
    EXPECT_EQ(readBytes(out), QStringLiteral("[00:10.00]Aメロ\r\n[00:30.00]サビ きらめいて\r\n"
                                             "[01:00.00]Bメロ\r\n[01:30.00]サビ きらめいて\r\n"
                                             "[02:10.50]サビ きらめいて\r\n")
                                  .toUtf8());
    EXPECT_EQ(readBytes(lrcPath), lrcBytes);
    EXPECT_EQ(main().document.SaveFileName, out);
    ASSERT_EQ(dialogs.informations.size(), 1);
    EXPECT_TRUE(dialogs.informations[0].contains(out));
    // The information message names the output file and the count 1, which matches the one row
    // that was not written.
    EXPECT_TRUE(dialogs.informations[0].contains(QStringLiteral(" 1 行")));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // The dialog reads as before for the next overwrite question.
    EXPECT_EQ(FormSave->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("ファイルが存在します。"));
}

TEST_F(LrcWindowTest, CancellingTheFirstSaveWritesNothing) {
    drop(lrcPath);
    ui().Btn_CopyStart->click();
    // Rejecting the dialog must write nothing: no save name, an unchanged LRC file, no message,
    // and still only one file in the folder.
    dialogs.onModal = [](QDialog&) { return int(QDialog::Rejected); };
    main().BtnSaveClick();
    EXPECT_EQ(dialogs.modalCount, 1);
    EXPECT_EQ(main().document.SaveFileName, QString());
    EXPECT_EQ(readBytes(lrcPath), lrcBytes);
    EXPECT_TRUE(dialogs.informations.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(LrcWindowTest, OpenDialogListsLrcFilesBesideTheTextFiles) {
    OpenTextFileDialog dialog(&main(), QStringLiteral("Text files (*.txt)"), kOpenEncodingNames);
    // The text filter given by the caller comes first, shown with "(*)" added, followed by LRC
    // files and set lists.
    EXPECT_EQ(dialog.nameFilters(), QStringList({"Text files (*.txt) (*)", "LRC files (*.lrc)",
                                                 "セットリスト (*.m3u8 *.m3u)"}));
    // Matching ignores case, so names such as 夜空.LRC are listed too.
    EXPECT_FALSE(dialog.filter().testFlag(QDir::CaseSensitive));
}

TEST_F(LrcWindowTest, ReadTakesUtf8BeforeTheChosenEncodingAndTheChoiceAfter) {
    const QString sjis = dir.filePath(QStringLiteral("sjis.lrc"));
    {
        QFile f(sjis);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ti:x]\r\n[00:01.00]\x89\xCC\r\n"); // 歌 in code page 932
    }
    struct Case {
        QString path;
        int encodingIndex;
        QString firstRow;
    };
    // The sample file is valid UTF-8 and is read as UTF-8 even with UNICODE chosen. The 0x89 byte
    // of the code page 932 file cannot start a UTF-8 character, so that file falls back to the
    // chosen SHIFT-JIS.
    const Case cases[] = {
        {lrcPath, 0, "00:10.00|①|Aメロ|"}, // UTF-8 although "UNICODE" is chosen
        {sjis, 2, "00:01.00|①|歌|"},
    };
    for (const Case& c : cases) {
        dialogs.nextOpenFile = OpenFileChoice{c.path, c.encodingIndex};
        ui().Btn_Read->click();
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
        // Reading an LRC file leaves no save target, as a drop does.
        EXPECT_EQ(main().document.SaveFileName, QString());
        ui().Btn_CopyStart->click();
        ASSERT_FALSE(rows().isEmpty());
        EXPECT_EQ(rows().front(), c.firstRow);
        ui().Btn_Edit->click();
    }
}

TEST_F(LrcWindowTest, LrcPastedIntoTheMemoIsConvertedLikeAnLrcFile) {
    main().showPreparationView();
    ui().Memo1->setPlainText(QString::fromUtf8(lrcBytes));
    ui().Btn_CopyStart->click();
    EXPECT_EQ(rows(),
              QStringList({"00:10.00|①|Aメロ|", "00:30.00|②|サビ きらめいて|", "01:00.00|③|Bメロ|",
                           "01:30.00|④|サビ きらめいて|", "02:10.50|⑤|サビ きらめいて|"}));
    // The status line reports that the memo was taken as LRC.
    EXPECT_TRUE(main().statusText().contains(QStringLiteral("LRC")))
        << main().statusText().toStdString();
    // A plain script is untouched: its "(00:05)" rows stay display-only.
    main().showPreparationView();
    main().cueList().clear();
    // A script with no LRC content is imported as usual, so "(00:05)" keeps its display-only mode,
    // "表示".
    ui().Memo1->setPlainText(QStringLiteral("(00:05)見るだけ\n[00:06]送る"));
    ui().Btn_CopyStart->click();
    EXPECT_EQ(rows(), QStringList({"00:05.00|①|見るだけ|表示", "00:06.00|②|送る|"}));
}

TEST_F(LrcWindowTest, LinesLeftOutOfAnLrcAreCountedInTheStatusLine) {
    const QString path = dir.filePath(QStringLiteral("gaps.lrc"));
    ASSERT_TRUE(writeBytes(
        path, "[ti:x]\n[00:01.00]one\nno time here\nnor here\n[61:00.00]past an hour\n"));
    dialogs.nextOpenFile = OpenFileChoice{path, 1};
    ui().Btn_Read->click();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    const QString status = main().statusText();
    // The tag line is not counted with the untimed lines: two lines are reported, not three.
    EXPECT_TRUE(status.contains(QStringLiteral("時間のない 2 行"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("1 時間以上の 1 行"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("UTF8"))) << status.toStdString();
}
