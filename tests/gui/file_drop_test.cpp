// Files and text dragged onto the main window, delivered to the widget under the cursor.

#include "support/drag_drop.h"
#include "support/gui_fixture.h"
#include "support/test_data.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QUrl>

using namespace lumicue;
using namespace lumicue::testing;

namespace {

class FileDropTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        main().show();
    }
    // What a file manager offers: the file's address, also as plain text.
    static void setFiles(QMimeData& mime, const QStringList& paths) {
        QList<QUrl> urls;
        QStringList texts;
        for (const QString& path : paths) {
            urls.append(QUrl::fromLocalFile(path));
            texts.append(urls.back().toString());
        }
        mime.setUrls(urls);
        mime.setText(texts.join(u'\n'));
    }
    // The widget with its page showing: 0 preparation view, 1 sending view, 3 phrases.
    QWidget* widgetNamed(const char* name, int page) {
        if (page == 1)
            main().showSendingView();
        else
            main().showPreparationView();
        if (page == 3)
            ui().PageControl1->setCurrentIndex(3);
        return main().findChild<QWidget*>(QString::fromLatin1(name));
    }
};

const QString kScript = testDataPath(QStringLiteral("scripts/lyrics_utf8.txt"));

} // namespace

TEST_F(FileDropTest, FileOnAnyControlLoadsAsACopyAndLeavesTheControlAlone) {
    struct Case {
        const char* widget;
        int page; // the page the widget is on must be showing to be under the cursor
    };
    const Case cases[] = {
        {"Memo1", 0},   {"LEMax", 0},    {"LEPre", 0},     {"LECopy", 1},
        {"EditKao", 3}, {"Btn_Read", 0}, {"ListView1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        main().cueList().clear();
        main().document.SaveFileName.clear();
        ui().Memo1->setPlainText("before");
        ui().LEMax->setText("45");
        ui().LEPre->setText("♪");
        ui().LECopy->clear();
        QWidget* under = widgetNamed(c.widget, c.page);
        ASSERT_NE(under, nullptr);
        ASSERT_TRUE(under->isVisible());
        QMimeData mime;
        setFiles(mime, {kScript, testDataPath(QStringLiteral("scripts/lyrics_cp932.txt"))});

        const DropOutcome out = dragAndDrop(main(), *under, mime);
        EXPECT_TRUE(out.entered);
        EXPECT_TRUE(out.accepted);
        EXPECT_EQ(out.action, Qt::CopyAction) << "a move would delete the dropped file";

        EXPECT_EQ(main().document.SaveFileName, QFileInfo(kScript).absoluteFilePath());
        EXPECT_TRUE(ui().Memo1->toPlainText().startsWith("[00:10]〜君の声−①"))
            << ui().Memo1->toPlainText().toStdString();
        EXPECT_FALSE(ui().Memo1->toPlainText().contains("file:"));
        EXPECT_EQ(ui().PageControl1->currentIndex(), 0);
        EXPECT_EQ(ui().LEMax->text(), "45");
        EXPECT_EQ(ui().LEPre->text(), "♪");
        EXPECT_EQ(ui().LECopy->text(), "");
        EXPECT_TRUE(dialogs.errors.isEmpty());
    }
}

TEST_F(FileDropTest, TextFromAnotherProgramDropsIntoTheControlAsText) {
    struct Case {
        const char* widget;
        const char* text;
        QList<QUrl> urls; // a web link is text, not a file
        const char* want;
    };
    const Case cases[] = {
        {"Memo1", "手で書いた行", {}, "手で書いた行"},
        {"Memo1",
         "https://example.org/a.txt",
         {QUrl("https://example.org/a.txt")},
         "https://example.org/a.txt"},
        {"LEPre", "★", {}, "★"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        ui().Memo1->clear();
        ui().LEPre->clear();
        QWidget* under = widgetNamed(c.widget, 0);
        ASSERT_NE(under, nullptr);
        QMimeData mime;
        if (!c.urls.isEmpty())
            mime.setUrls(c.urls);
        mime.setText(QString::fromUtf8(c.text));

        const DropOutcome out = dragAndDrop(main(), *under, mime, Qt::NoModifier);
        EXPECT_TRUE(out.accepted);
        const QString got =
            c.widget == QByteArrayView("Memo1") ? ui().Memo1->toPlainText() : ui().LEPre->text();
        EXPECT_EQ(got, QString::fromUtf8(c.want));
        EXPECT_TRUE(main().document.SaveFileName.isEmpty());
        // No file to save over; a script dropped into the memo can still be saved (the first
        // save asks for a name), a prefix alone is no script.
        EXPECT_EQ(ui().BtnSave->isEnabled(), c.widget == QByteArrayView("Memo1"));
    }
}

TEST_F(FileDropTest, SourceThatOnlyMovesIsRefusedEverywhere) {
    for (const char* name : {"Memo1", "LEMax"}) {
        SCOPED_TRACE(name);
        ui().Memo1->setPlainText("before");
        QMimeData mime;
        setFiles(mime, {kScript});
        const DropOutcome out =
            dragAndDrop(main(), *widgetNamed(name, 0), mime, Qt::NoModifier, Qt::MoveAction);
        EXPECT_FALSE(out.accepted);
        EXPECT_EQ(ui().Memo1->toPlainText(), "before");
        EXPECT_EQ(ui().LEMax->text(), "45");
        EXPECT_TRUE(main().document.SaveFileName.isEmpty());
    }
}
