// Script import, reading and dropping files, through the real handlers and windows.

#include "cues/script_file.h"
#include "cues/script_format.h"
#include "support/drag_drop.h"
#include "support/file_bytes.h"
#include "support/gui_fixture.h"
#include "support/print_qstring.h"
#include "support/test_data.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <functional>

using namespace lumicue;

namespace {

using lumicue::testing::writeBytes;

// Resolves a file name inside the test data's scripts folder, so each case can name only the file,
// for example "lyrics_utf8.txt".
QString scriptPath(const char* name) {
    return testDataPath(QStringLiteral("scripts/") + name);
}

// Fixture whose helpers drive the real main window through its widgets (ui()) and its state
// (main()), so every check goes through the same handlers a user would trigger.
class ImportTest : public lumicue::testing::GuiFixture {
protected:
    // Fills the memo and clicks the import button. Results show up in the cue list and in the
    // switch from the preparation tab to the sending tab.
    void importText(const QString& text) {
        ui().Memo1->setPlainText(text);
        ui().Btn_CopyStart->click();
    }
    // Reads one field of every row through GetItemLV, in row order, and gives an empty list when
    // there are no rows. As the tests use them, field 1 is the text, 2 and 3 are counts, 4 is the
    // time, 5 is the mark and 6 is the mode.
    QStringList column(int field) {
        QStringList out;
        for (int r = 0; r < main().cueList().size(); ++r)
            out.append(main().GetItemLV(r, field));
        return out;
    }
    // A view counts as current only when its tab is selected and visible and the other tab is
    // hidden, so a state where both tabs show passes neither check.
    bool inSendingView() {
        return ui().PageControl1->currentIndex() == 1 && ui().PageControl1->isTabVisible(1) &&
               !ui().PageControl1->isTabVisible(0);
    }
    bool inPreparationView() {
        return ui().PageControl1->currentIndex() == 0 && ui().PageControl1->isTabVisible(0) &&
               !ui().PageControl1->isTabVisible(1);
    }
    // A loaded list in the sending view with a target chosen: what a failed read must keep.
    void prepareLiveState() {
        // The list is cleared first so that the two imported rows are its only rows, because
        // expectLiveStateKept compares the whole text column.
        main().cueList().clear();
        importText("[00:01]one\n[00:02]two\n");
        // ASSERT inside a void helper returns only from this helper, so the calling test goes on
        // and its later expectations report the failure.
        ASSERT_TRUE(inSendingView());
        // Each value below is set after the import, so that it differs from anything a read or a
        // drop would set: memo text, save name, a disabled save button, target 7, and output
        // switched on.
        ui().Memo1->setPlainText("memo before");
        main().document.SaveFileName = "/earlier/script.txt";
        ui().BtnSave->setEnabled(false);
        main().sender().setTarget(7);
        main().sender().setOutputOn(true);
    }
    // Checks each value that prepareLiveState set, one by one, so a failed read or drop that
    // touches any of them is reported separately.
    void expectLiveStateKept() {
        EXPECT_EQ(column(1), QStringList({"one", "two"}));
        EXPECT_TRUE(inSendingView());
        EXPECT_EQ(ui().Memo1->toPlainText(), "memo before");
        EXPECT_EQ(main().document.SaveFileName, "/earlier/script.txt");
        EXPECT_FALSE(ui().BtnSave->isEnabled());
        EXPECT_EQ(main().sender().target(), 7u);
        EXPECT_TRUE(main().sender().outputOn());
    }
    // Dropped on the control under the cursor: the list in the sending view, else the memo.
    void dropUrls(const QList<QUrl>& urls) {
        // The window must be shown: isVisible is false for every child of a hidden window, so the
        // list would never be picked as the drop target.
        main().show();
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* under = ui().ListView1->isVisible() ? static_cast<QWidget*>(ui().ListView1)
                                                     : static_cast<QWidget*>(ui().Memo1);
        const lumicue::testing::DropOutcome out =
            lumicue::testing::dragAndDrop(main(), *under, mime);
        // The drop must be accepted as a copy even when loading then fails, because
        // FailedDropChangesNothing and the refused case in
        // DropLoadsFirstFileByByteOrderMarkElseUtf8 go through this helper too.
        EXPECT_TRUE(out.accepted);
        EXPECT_EQ(out.action, Qt::CopyAction);
    }
};

} // namespace

TEST_F(ImportTest, ImportFillsListSelectsFirstRowAndShowsSendingView) {
    // Five lines: two timed ones (a bracketed time and a parenthesised one), an empty line, an
    // untimed line, and an out-of-range time. The full-width spaces around the second text are
    // trimmed.
    importText("[00:10]abc\n(00:12.50)\u3000表示の行\u3000\n\nplain line\n[99:99.99]@\n");
    // Times are shown with two decimals ("00:10" becomes "00:10.00"), and 99:99.99 is accepted as
    // written.
    EXPECT_EQ(column(4), QStringList({"00:10.00", "00:12.50", "", "", "99:99.99"}));
    EXPECT_EQ(column(1), QStringList({"abc", "表示の行", "", "plain line", "@"}));
    // Marks go only to timed rows, so the fifth row gets ③ even though it is the fifth line.
    EXPECT_EQ(column(5), QStringList({"①", "②", "", "", "③"}));
    EXPECT_EQ(column(6), QStringList({"", "表示", "", "", ""}));
    // Field 2 counts characters. Field 3 counts each of the four full-width characters of 表示の行
    // twice, giving 8, and counts ASCII characters once, as in "plain line" giving 10 both times.
    EXPECT_EQ(column(2), QStringList({"3", "4", "0", "10", "1"}));
    EXPECT_EQ(column(3), QStringList({"3", "8", "0", "10", "1"}));
    EXPECT_TRUE(inSendingView());
    // After an import the first row is selected and the counter restarts at 1.
    EXPECT_EQ(main().selectedRow(), 0);
    EXPECT_EQ(main().CountIndex, 1);
    EXPECT_EQ(ui().Memo1->toPlainText().isEmpty(), false); // the memo keeps its text

    // Display-only rows are drawn blue, the others black.
    const QAbstractItemModel* model = ui().ListView1->model();
    // The foreground is read from model column 3, the text column, as the DisplayRole check in
    // OverlongLinesAreSplitOnReadingAndShownShortened also does: the row from "[...]" is black,
    // the row from "(...)" is blue.
    EXPECT_EQ(model->data(model->index(0, 3), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 0, 0));
    EXPECT_EQ(model->data(model->index(1, 3), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 0, 255));

    // The time column keeps its width; the others fit header and contents.
    QTableView* list = ui().ListView1;
    // Column 0 keeps its fixed 80 pixels. Column 3 is at least its header's size hint.
    EXPECT_EQ(list->columnWidth(0), 80);
    EXPECT_GE(list->columnWidth(3), list->horizontalHeader()->sectionSizeHint(3));
    EXPECT_GT(list->columnWidth(3), 50); // "plain line" is wider than the start width
}

// Twenty-five timed lines, at 00:00 to 00:24, show that the circled-number marks run out after
// twenty and start again at ①.
TEST_F(ImportTest, TwentyFiveTaggedLinesWrapTheMarks) {
    QString script;
    for (int i = 0; i < 25; ++i)
        script += QStringLiteral("[00:%1]l\n").arg(i, 2, 10, QChar(u'0'));
    importText(script);
    QStringList want;
    for (int i = 0; i < 25; ++i)
        want.append(QString(QChar(char16_t(0x2460 + i % 20))));
    EXPECT_EQ(column(5), want);
    EXPECT_EQ(main().CountIndex, 1);
}

TEST_F(ImportTest, EmptyMemoDoesNothing) {
    // An empty memo adds no rows and leaves the window in the preparation view.
    importText("");
    EXPECT_EQ(main().cueList().size(), 0);
    EXPECT_TRUE(inPreparationView());
}

TEST_F(ImportTest, MemoTextReachesTheRowsUnchangedBetweenLineBreaks) {
    struct Case {
        const char* what;
        QString memo;
        QStringList texts;
    };
    const Case cases[] = {
        // No-break spaces are text, not blanks: kept inside and at the ends.
        {"no-break spaces", "[00:01]a\u00A0b\n\u00A0c\u00A0", {"a\u00A0b", "\u00A0c\u00A0"}},
        {"break typed as a line separator", "a\u2028b", {"a", "b"}},
        {"empty line kept", "a\n\nb", {"a", "", "b"}},
    };
    // Each case starts from an empty list in the preparation view, so rows left from the previous
    // case cannot mix into its result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main().cueList().clear();
        main().showPreparationView();
        importText(c.memo);
        EXPECT_EQ(column(1), c.texts);
    }
}

TEST_F(ImportTest, ResetRenumbersAndRefreshesCounts) {
    importText("[00:01]aaaa\n[00:02]bb\n[00:03]cc\n");
    main().SetItemLV(1, 4, ""); // time cleared: the mark stays until renumbering
    // The maximum is set after the import, so the marks only change when the reset button is
    // clicked.
    ui().LEMax->setText("3");
    EXPECT_EQ(column(5), QStringList({"①", "②", "③"}));
    // Renumbering skips the row whose time was cleared: it loses its mark, and the third row
    // becomes ②.
    ui().ButtonCount->click();
    EXPECT_EQ(column(5), QStringList({"①", "", "②"}));
    // The first text, "aaaa", has 4 characters, which is over the maximum of 3, so its count is
    // shown with the × prefix. The other rows have 2.
    EXPECT_EQ(column(2), QStringList({"×4", "2", "2"}));
    EXPECT_EQ(main().CountIndex, 3);
    ui().LEMax->setText("x"); // not a number: 46
    ui().ButtonCount->click();
    // With the fallback maximum of 46, a count of 4 is in range again and loses its ×.
    EXPECT_EQ(column(2), QStringList({"4", "2", "2"}));
}

TEST_F(ImportTest, ClearEmptiesOnlyTheMemo) {
    importText("[00:01]a\n");
    main().showPreparationView();
    ui().Memo1->setPlainText("x");
    // Clear affects only the memo: the one imported row stays in the list.
    ui().Btn_Clear->click();
    EXPECT_TRUE(ui().Memo1->toPlainText().isEmpty());
    EXPECT_EQ(main().cueList().size(), 1);
}

TEST_F(ImportTest, ReadOffersEncodingsAndLoadsEachOne) {
    struct Case {
        const char* file;
        int encodingIndex;
    };
    const Case cases[] = {
        {"lyrics_utf16le_bom.txt", 0}, {"lyrics_utf16le.txt", 0}, {"lyrics_utf8_bom.txt", 1},
        {"lyrics_utf8.txt", 1},        {"lyrics_cp932.txt", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        importText("[00:01]old\n"); // every read starts from a list in the sending view
        dialogs.nextOpenFile = OpenFileChoice{scriptPath(c.file), c.encodingIndex};
        ui().Btn_Read->click();
        EXPECT_EQ(dialogs.lastEncodings, QStringList({"UNICODE", "UTF8", "SHIFT-JIS"}));
        EXPECT_EQ(dialogs.lastFilter, "Text files (*.txt)");
        EXPECT_TRUE(dialogs.errors.isEmpty());
        // A successful read empties the list, returns to the preparation view, enables saving and
        // remembers the file's absolute path. The rows only come back when imported again.
        EXPECT_EQ(main().cueList().size(), 0);
        EXPECT_TRUE(inPreparationView());
        EXPECT_TRUE(ui().BtnSave->isEnabled());
        EXPECT_EQ(main().document.SaveFileName, QFileInfo(scriptPath(c.file)).absoluteFilePath());
        const QString memo = ui().Memo1->toPlainText();
        EXPECT_TRUE(memo.startsWith("[00:10]")) << memo.toStdString();
        // The memo holds no carriage returns, whatever the file's line breaks were.
        EXPECT_FALSE(memo.contains(u'\r'));

        ui().Btn_CopyStart->click();
        // Code page 932 decodes two of the marks in the first line to other characters than the
        // Unicode files hold, so the expected text depends on the encoding.
        EXPECT_EQ(column(1).mid(0, 2),
                  QStringList({c.encodingIndex == 2 ? "～君の声－①" : "〜君の声−①", "ｱｲｳ 表示"}));
        EXPECT_EQ(main().cueList().size(), 4);
    }
}

TEST_F(ImportTest, ReadKeepsTheEncodingChosenLastForTheRun) {
    // The real dialog, answered as a user would: look at the encoding offered, maybe choose
    // another, pick the file.
    dialogs.realOpenDialog = true;
    struct Step {
        const char* file;
        int choose; // -1: leave the encoding as offered
        int offered;
        const char* firstText;
    };
    const Step steps[] = {
        {"lyrics_cp932.txt", 2, 0, "～君の声－①"}, // UNICODE offered at first
        {"lyrics_cp932.txt", -1, 2, "～君の声－①"},
        {"lyrics_utf8.txt", 1, 2, "〜君の声−①"},
        {"lyrics_utf8.txt", -1, 1, "〜君の声−①"},
    };
    // Remembers the dialog used for the first step, so the later steps can check that the same
    // dialog object is reused.
    const OpenTextFileDialog* firstDialog = nullptr;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.file);
        int offered = -1;
        // The std::function captures itself by reference so that it can reschedule itself. It
        // retries every 10 ms until the modal file dialog is actually open, because the zero timer
        // may fire before the dialog starts.
        std::function<void()> answer = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, answer);
                return;
            }
            auto* encoding = dialog->findChild<QComboBox*>("EncodingCombo");
            // Records the encoding the dialog offers before any change. The steps expect this to
            // be the choice made in the previous step: 0 at first, then 2, 2 and 1.
            offered = encoding ? encoding->currentIndex() : -1;
            if (encoding && s.choose >= 0)
                encoding->setCurrentIndex(s.choose);
            // The file's name typed in, replacing the one picked last time.
            for (auto* view : dialog->findChildren<QAbstractItemView*>())
                view->clearSelection();
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (name)
                name->setText(scriptPath(s.file));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
        };
        // The answer is scheduled before the click, because the click blocks in the dialog's modal
        // loop until the dialog is accepted.
        QTimer::singleShot(0, answer);
        ui().Btn_Read->click();
        EXPECT_EQ(offered, s.offered);
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(' ').toStdString();
        EXPECT_EQ(main().document.SaveFileName, QFileInfo(scriptPath(s.file)).absoluteFilePath());
        ui().Btn_CopyStart->click();
        EXPECT_EQ(column(1).value(0), QString::fromUtf8(s.firstText));
        if (!firstDialog)
            firstDialog = dialogs.lastOpenDialog;
        EXPECT_EQ(dialogs.lastOpenDialog, firstDialog) << "one dialog for the run";
    }
}

TEST_F(ImportTest, ReadKeepsTwoFinalLineBreaksAsOneEmptyRow) {
    // The file ends in two line breaks. Reading and importing it gives rows "a", "b" and one empty
    // row, not two.
    dialogs.nextOpenFile = OpenFileChoice{scriptPath("lf_two_final_breaks_utf8.txt"), 1};
    ui().Btn_Read->click();
    ui().Btn_CopyStart->click();
    EXPECT_EQ(column(1), QStringList({"a", "b", ""}));
}

TEST_F(ImportTest, CancelledReadChangesNothing) {
    prepareLiveState();
    // With no choice queued, the open dialog reports a cancel.
    dialogs.nextOpenFile.reset();
    ui().Btn_Read->click();
    expectLiveStateKept();
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(ImportTest, FailedReadShowsErrorAndKeepsEverything) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath("big.txt");
    // 100LL * 1024 * 1024 is 104,857,600 bytes. The LL keeps the product in 64 bits.
    ASSERT_TRUE(lumicue::testing::sparseFile(big, 100LL * 1024 * 1024));
    struct Case {
        QString path;
        int encodingIndex;
    };
    // The cases are a missing file, a directory, invalid UTF-8 read as UTF-8, and the big file
    // read as SHIFT-JIS. Each must give exactly one error and leave the live state as it was.
    const Case cases[] = {
        {dir.filePath("missing.txt"), 0},
        {dir.path(), 0},
        {scriptPath("utf8_invalid.txt"), 1},
        {big, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Errors are cleared for every case, so the size check counts only this read's error.
        dialogs.errors.clear();
        prepareLiveState();
        dialogs.nextOpenFile = OpenFileChoice{c.path, c.encodingIndex};
        ui().Btn_Read->click();
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_FALSE(dialogs.errors.front().isEmpty());
        expectLiveStateKept();
    }
}

TEST_F(ImportTest, BinaryFileIsRefusedInEveryEncoding) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes;
    // Twenty thousand bytes come from a fixed arithmetic pattern, so the file is the same on every
    // run.
    for (int i = 0; i < 20000; ++i)
        bytes.append(static_cast<char>((i * 7919) % 256));
    const QString path = dir.filePath("blob.bin");
    ASSERT_TRUE(writeBytes(path, bytes));
    // Two rows are imported first, so each refused read can be shown to leave them in place.
    ui().Memo1->setPlainText(QStringLiteral("[00:01]a\nb"));
    ui().Btn_CopyStart->click();
    ASSERT_EQ(main().cueList().size(), 2);
    // Code page 932 would read it with replacement and control characters, UTF-16 with lone
    // surrogates, UTF-8 not at all: every choice is refused, and the list stays.
    for (int enc : {0, 1, 2}) {
        SCOPED_TRACE(enc);
        dialogs.errors.clear();
        dialogs.nextOpenFile = OpenFileChoice{path, enc};
        ui().Btn_Read->click();
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors.front().contains(QStringLiteral("文字化け")))
            << dialogs.errors.front().toStdString();
        EXPECT_TRUE(inSendingView());
        EXPECT_EQ(main().cueList().size(), 2);
    }
}

namespace {

// The rows as lumicue-script show prints them.
QByteArray rowsAsShown(const lumicue::CueListModel& list) {
    // Builds one line per row with six tab-separated fields, in the order time, character count,
    // mark, text, byte count and mode, and returns it as UTF-8.
    QString out;
    for (int r = 0; r < list.size(); ++r) {
        const CueRow& row = list.row(r);
        QStringList fields = {row.time, row.charCount, row.pre, row.text, row.byteCount, row.mode};
        // Backslashes are escaped first. Otherwise the backslash added for a tab would be doubled
        // again: "a\tb" must become a\\tb, not a\\\\tb.
        for (QString& field : fields)
            field.replace("\\", "\\\\")
                .replace("\t", "\\t")
                .replace("\r", "\\r")
                .replace("\n", "\\n");
        out += fields.join(u'\t') + u'\n';
    }
    return out.toUtf8();
}

} // namespace

TEST_F(ImportTest, WindowAndCompanionMakeTheSameRowsOfTheSameFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every kind of line break, the ones the memo's document turns into blocks included, and
    // characters a careless trip through the memo would lose or change.
    const QString script =
        QStringLiteral("[00:01]a\u2028[00:02]b\u2029(00:03)c\uFDD0d\uFDD1\u00A0e\u00A0\r\n"
                       "\u3000[00:04.50]f\u3000g\th\rtrailing\u3000\n\n\u2029");
    // The file starts with the FF FE byte order mark, followed by the script's UTF-16 code units
    // copied as they lie in memory.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") +
        QByteArray(reinterpret_cast<const char*>(script.utf16()), script.size() * 2);
    struct Case {
        const char* file;
        QByteArray bytes;
        int encodingIndex; // -1: dropped
        QStringList toolOptions;
    };
    // Each file is loaded once by a drop, where the encoding is found from the bytes and the tool
    // gets no option, and once through the Read button with the matching encoding passed to the
    // tool.
    const Case cases[] = {
        {"utf16.txt", utf16, -1, {}},
        {"utf16.txt", utf16, 0, {"--encoding", "unicode"}},
        {"utf8.txt", script.toUtf8(), -1, {}},
        {"utf8.txt", script.toUtf8(), 1, {"--encoding=utf8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.encodingIndex));
        const QString path = dir.filePath(c.file);
        ASSERT_TRUE(writeBytes(path, c.bytes));
        main().cueList().clear();
        if (c.encodingIndex < 0) {
            // ReceiveDropFiles is called directly, which skips the drag. The window handles it as
            // a dropped list of files.
            main().ReceiveDropFiles({path});
        } else {
            dialogs.nextOpenFile = OpenFileChoice{path, c.encodingIndex};
            ui().Btn_Read->click();
        }
        // The error text is only evaluated when the assertion fails, that is, when the list is not
        // empty.
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.front().toStdString();
        ui().Btn_CopyStart->click();
        QProcess tool;
        // LUMICUE_SCRIPT_BIN is the companion tool's path. Its "show" output must match, byte for
        // byte, the rows the window built from the same file.
        tool.start(QStringLiteral(LUMICUE_SCRIPT_BIN),
                   QStringList{"show"} + c.toolOptions + QStringList{path});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        const QByteArray shown = tool.readAllStandardOutput();
        EXPECT_EQ(rowsAsShown(main().cueList()), shown);
        // Nine output lines mean nine rows. Matching only on the content would also pass if both
        // sides dropped the same line.
        EXPECT_EQ(shown.count('\n'), 9) << shown.toStdString();
    }
}

TEST_F(ImportTest, OverlongLinesAreSplitOnReadingAndShownShortened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("long.txt");
    ASSERT_TRUE(writeBytes(path, "[00:01]a\n" + QByteArray(2500, 'x') + "\n[00:02]b\n"));
    dialogs.nextOpenFile = OpenFileChoice{path, 1};
    ui().Btn_Read->click();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    ASSERT_EQ(dialogs.informations.size(), 1);
    EXPECT_TRUE(dialogs.informations.front().contains("2 行目"))
        << dialogs.informations.front().toStdString();
    EXPECT_EQ(ui().Memo1->document()->blockCount(), 6); // a, three pieces, b, the empty last block
    ui().Btn_CopyStart->click();
    EXPECT_EQ(column(1), QStringList({"a", QString(1000, u'x'), QString(1000, u'x'),
                                      QString(500, u'x'), "b"}));

    // A text pasted into the memo is taken whole; the list shows its start, and the column is
    // fitted to what it shows.
    main().showPreparationView();
    main().cueList().clear();
    // Text pasted into the memo is not split: one row holds all 200,000 characters.
    const QString pasted(200000, u'y');
    importText("[00:01]" + pasted + "\n");
    EXPECT_EQ(column(1), QStringList({pasted}));
    const QAbstractItemModel* model = ui().ListView1->model();
    const QString shown = model->data(model->index(0, 3), Qt::DisplayRole).toString();
    // The list shows a shortened text: everything but its last character must be the start of the
    // row's text, and it stays under 1000 characters.
    EXPECT_TRUE(pasted.startsWith(shown.chopped(1)));
    EXPECT_LT(shown.size(), 1000);
    // The text column is fitted to the shortened text plus up to 40 pixels, not to the full
    // 200,000 characters.
    EXPECT_LE(ui().ListView1->columnWidth(3),
              ui().ListView1->fontMetrics().horizontalAdvance(shown) + 40);
}

TEST_F(ImportTest, DropLoadsFirstFileByByteOrderMarkElseUtf8) {
    struct Case {
        const char* file;
        const char* firstLine; // nullptr: refused, nothing changes
    };
    const Case cases[] = {
        {"lyrics_utf16le_bom.txt", "[00:10]〜君の声−①"},
        {"lyrics_utf16be_bom.txt", "[00:10]〜君の声−①"},
        {"lyrics_utf8_bom.txt", "[00:10]〜君の声−①"},
        {"lyrics_utf8.txt", "[00:10]〜君の声−①"},
        // Mojibake in every encoding offered: refused rather than shown.
        {"utf8_invalid.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case starts from the sending view with a target chosen, so a refused drop can be
        // checked against expectLiveStateKept.
        prepareLiveState();
        // Two files are dropped. Only the first is loaded, so the code page 932 file never decides
        // the result.
        dropUrls({QUrl::fromLocalFile(scriptPath(c.file)),
                  QUrl::fromLocalFile(scriptPath("lyrics_cp932.txt"))});
        if (!c.firstLine) {
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_TRUE(dialogs.errors.front().contains(QStringLiteral("文字化け")));
            expectLiveStateKept();
            continue;
        }
        EXPECT_TRUE(dialogs.errors.isEmpty());
        EXPECT_EQ(ui().Memo1->toPlainText().split(u'\n').front(), QString::fromUtf8(c.firstLine));
        // A successful drop behaves like a read: the list is empty, the preparation view is shown,
        // saving is enabled and the file's absolute path is kept.
        EXPECT_EQ(main().cueList().size(), 0);
        EXPECT_TRUE(inPreparationView());
        EXPECT_TRUE(ui().BtnSave->isEnabled());
        EXPECT_EQ(main().document.SaveFileName, QFileInfo(scriptPath(c.file)).absoluteFilePath());
        // Target and output are not the drop's business.
        EXPECT_EQ(main().sender().target(), 7u);
        EXPECT_TRUE(main().sender().outputOn());
    }
}

TEST_F(ImportTest, FailedDropChangesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    prepareLiveState();
    // Dropping a directory is still accepted as a copy by dropUrls, but loading it reports an
    // error.
    dropUrls({QUrl::fromLocalFile(dir.path())});
    EXPECT_EQ(dialogs.errors.size(), 1);
    expectLiveStateKept();
    prepareLiveState();
    main().ReceiveDropFiles({dir.filePath("gone.txt")});
    // The errors are not cleared between the two attempts, so the second failure brings the count
    // to 2.
    EXPECT_EQ(dialogs.errors.size(), 2);
    expectLiveStateKept();
}
