// The main window as built: controls, captions, start states, menu, timers, views, fonts.

#include "app/clickable_panel.h"
#include "app/open_text_file_dialog.h"
#include "cues/form_cut.h"
#include "cues/form_save.h"
#include "cues/script_file.h"
#include "delivery/form_list.h"
#include "delivery/gui_output_look.h"
#include "delivery/title_filter.h"
#include "display/form_display.h"
#include "lumicue_version.h"
#include "playback/form_shift.h"
#include "support/gui_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextLayout>
#include <functional>

using namespace lumicue;

namespace {

// Returns the name that assistive tools read for the widget, or an empty string when Qt has no
// accessible interface for it, so a missing interface fails the name checks instead of crashing.
QString accessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The visible caption of a control: button or check box text, panel text, edit content.
QString captionOf(QWidget* w) {
    // Buttons are tried first, so check boxes, which are QAbstractButtons too, report their text
    // here; any other widget, including combo boxes and the tab widget, gives an empty string,
    // which callers treat as having no caption.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

// Expected check state of a control: None skips the check-box test, while On and Off give the
// expected isChecked value.
enum class Check { None, On, Off };

// One row of the control table: object name, expected caption, accessible name, enabled flag and
// check state; the strings are UTF-8 literals converted where they are used.
struct ControlCase {
    const char* name;
    const char* caption; // text on the control (content for edits)
    const char* access;  // accessible name; nullptr: the caption
    bool enabled;
    Check check;
};

// The fixture supplies main(), ui(), the form pointers and the fake platform and dialogs used by
// the tests below.
class MainWindowTest : public lumicue::testing::GuiFixture {};

// The room a control's caption needs beside its frame, indicator or menu arrow, from the font.
int roomNeeded(QWidget* w, const QString& text) {
    // Example: a push button with a 40 px caption, a 2 px frame and no menu needs 40 + 2·2 = 44
    // px, while a check box adds the indicator width and label spacing instead of the frame;
    // labels need only the text advance, because the caller takes their margins off the room.
    const QStyle* style = w->style();
    const int advance = w->fontMetrics().horizontalAdvance(text);
    if (qobject_cast<QCheckBox*>(w))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) + advance;
    if (auto* button = qobject_cast<QPushButton*>(w))
        return advance + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) +
               (button->menu() ? style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, w)
                               : 0);
    return advance;
}

// Controls in sight whose one-line caption does not fit the width they were given.
QStringList cutOffCaptions(QWidget& window) {
    // Each entry is a readable message naming the control, its text and the shortfall or the
    // control lying over it, so one failing run prints every problem at once.
    QStringList cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // isVisibleTo judges against the window, so controls on an unshown tab page or under a
        // hidden parent are skipped even while the window is on screen.
        if (!w->isVisibleTo(&window))
            continue;
        QString text;
        // Buttons are measured against their whole width; labels replace this with their contents
        // rect less a margin on each side.
        int room = w->width();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A wrapped label grows in height instead of being cut, and rich text draws at a width
            // that the advance of its markup would not give, so both are left out.
            if (label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            text = label->text();
            room = label->contentsRect().width() - 2 * label->margin();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
        }
        // Only labels and buttons get a text here; every other widget, and every control with an
        // empty caption, stops here and is not checked for overlap either.
        if (text.isEmpty())
            continue;
        // roomNeeded is computed twice, once for the test and once for the message.
        if (roomNeeded(w, text) > room)
            cut << QStringLiteral("%1「%2」: %3 > %4 px")
                       .arg(w->objectName(), text)
                       .arg(roomNeeded(w, text))
                       .arg(room);
        // A layout short of room lays its controls over each other.
        for (QWidget* other : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != w && other->isVisibleTo(&window) && !other->isWindow() &&
                other->geometry().intersected(w->geometry()).width() > 1)
                cut << QStringLiteral("%1「%2」 under %3")
                           .arg(w->objectName(), text, other->objectName());
    }
    return cut;
}

} // namespace

// Walks a table of controls by object name and checks each one's caption, enabled state, check
// state and accessible name as the window stands right after creation.
TEST_F(MainWindowTest, ControlsExistWithCaptionsAndStartStates) {
    const ControlCase cases[] = {
        {"PanelOut", "表示", nullptr, true, Check::None},
        {"Btn_Start", "最初から", nullptr, true, Check::None},
        {"Btn_Edit", "編集", nullptr, true, Check::None},
        {"BtnSave", "保存", nullptr, false, Check::None},
        {"Btn_An", "案内1出力", nullptr, false, Check::None},
        {"Btn_An2", "案内2出力", nullptr, false, Check::None},
        {"Btn_Sel", "画面", nullptr, true, Check::None},
        {"Btn_Exit", "終了", nullptr, true, Check::None},
        {"Btn_Clear", "クリア", nullptr, true, Check::None},
        {"Btn_Read", "読込み", nullptr, true, Check::None},
        {"Btn_CopyStart", "準備完了", nullptr, true, Check::None},
        {"Btn_One", "ワンタッチ", nullptr, false, Check::None},
        {"Btn_Copy", "コピー", nullptr, true, Check::None},
        {"ButtonTimeSet", "時間セット", nullptr, true, Check::None},
        {"PanelTime", "00:00.00", nullptr, true, Check::None},
        {"ButtonStart", "開始", nullptr, true, Check::None},
        {"Btn_Out", "表示モードへ", nullptr, true, Check::None},
        {"Btn_Slow", "遅らせる", nullptr, true, Check::None},
        {"Btn_Fast", "早める", nullptr, true, Check::None},
        {"CheckBoxDisplay", "モード", nullptr, true, Check::Off},
        {"Btn_TempoDown", "テンポダウン", nullptr, true, Check::None},
        {"Btn_TempoUp", "テンポアップ", nullptr, true, Check::None},
        {"CheckBoxSkip", "SKIP", nullptr, true, Check::Off},
        {"LECopy", "", "コピーした文字列", true, Check::None},
        {"Btn_Count", "カウント", nullptr, false, Check::None},
        {"EditCount", "", nullptr, true, Check::None},
        {"ButtonSendKao", "送信", nullptr, true, Check::None},
        {"CheckBoxNext", "次へ", nullptr, true, Check::Off},
        {"CheckBoxPre", "", nullptr, true, Check::On},
        {"LEPre", "♪", "付加する文字列", true, Check::None},
        {"CheckBoxCountChar", "カウント文字", nullptr, true, Check::On},
        {"ButtonCount", "リセット", nullptr, true, Check::None},
        {"CheckBoxTAB", "TABも行う", nullptr, true, Check::Off},
        {"CheckBoxEnter", "Enterも行う", nullptr, true, Check::On},
        {"LEMax", "45", "文字数", true, Check::None},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // findChild searches all descendants, so controls on hidden tab pages are found too.
        auto* w = main().findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(captionOf(w), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->isEnabled(), c.enabled);
        // Only entries with an expected check state must be check boxes, and for those the cast
        // has to succeed.
        if (c.check != Check::None) {
            auto* box = qobject_cast<QCheckBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), c.check == Check::On);
        }
        // A control with no accessible name in the table is expected to be announced by its
        // caption; where both are empty, as for CheckBoxPre and EditCount, only some non-empty
        // name is required.
        const QString access = QString::fromUtf8(c.access ? c.access : c.caption);
        if (!access.isEmpty()) {
            EXPECT_EQ(accessibleName(w), access);
        } else {
            EXPECT_FALSE(accessibleName(w).isEmpty()) << "no accessible name";
        }
    }
    // The labels of the labelled edits.
    const std::pair<const char*, const char*> labels[] = {{"LECopyLabel", "コピーした文字列"},
                                                          {"LEPreLabel", "付加する文字列"},
                                                          {"LEMaxLabel", "文字数"}};
    // Each labelled edit has a separate label widget that carries the same text as the edit's
    // accessible name.
    for (const auto& [name, text] : labels) {
        auto* label = main().findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
    }
    // Both phrase boxes are drop-down only and show up to 16 rows before scrolling.
    for (auto* box : {ui().ComboBox1, ui().ComboBox2}) {
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(box->maxVisibleItems(), 16);
    }
    EXPECT_TRUE(ui().Memo1->toPlainText().isEmpty());
    // NoWrap keeps each script line on one screen line.
    EXPECT_EQ(ui().Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// The time panel's accessible name is not fixed at creation: after a new caption, the name that is
// read out is the new text.
TEST_F(MainWindowTest, PanelAccessibleNameFollowsItsCaption) {
    ui().PanelTime->setText(QStringLiteral("01:23.45"));
    EXPECT_EQ(accessibleName(ui().PanelTime), QStringLiteral("01:23.45"));
}

// The list's popup menu must hold exactly these actions in this order; a nullptr caption marks a
// separator, which is checked through isSeparator.
TEST_F(MainWindowTest, PopupMenuItemsInOrder) {
    const std::pair<const char*, const char*> items[] = {
        {"mnTimeMinus", "時間シフト(-0.10)"},
        {"mnTimePlus", "時間シフト(+0.10)"},
        {"N1", nullptr},
        {"mnEdit", "編集"},
        {"N2", nullptr},
        {"mnTimeSet", "時間初期値(99:99.99)"},
        {"mnTimeClear", "時間クリア"},
        {"N5", nullptr},
        {"mnAllTimeShift", "一括時間シフト"},
        {"N3", nullptr},
        {"mnEndmark", "終端追加"},
        {"N4", nullptr},
        {"mnDispMode", "表示設定"},
        {"mnWrtMode", "書込設定"},
        {"mnAllDisp", "一括表示設定"},
        {"mnAllWrt", "一括書込設定"},
        // The work's undo and redo, named by the step they would undo ("元に戻す 読込み").
        {"N6", nullptr},
        {"mnUndo", "元に戻す"},
        {"mnRedo", "やり直し"},
    };
    const QList<QAction*> actions = main().popupMenu()->actions();
    // The size check comes first so that indexing items below stays inside the table.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const auto& [name, caption] = items[i];
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(actions[i]->isSeparator(), caption == nullptr) << name;
        if (caption) {
            EXPECT_EQ(actions[i]->text(), QString::fromUtf8(caption)) << name;
        }
    }
    // With CustomContextMenu, a right click on the view emits a signal instead of opening Qt's
    // default menu, and that signal is the way to the popup above.
    EXPECT_EQ(ui().ListView1->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(MainWindowTest, TimersSizeStatusBarAndList) {
    // The clock ticks every 100 ms on a precise timer and is not counting at start; Timer2 is set
    // to 200 ms and is idle.
    EXPECT_EQ(main().clock().tickTimer().interval(), 100);
    EXPECT_EQ(main().clock().tickTimer().timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(main().clock().counting());
    EXPECT_EQ(main().Timer2.interval(), 200);
    EXPECT_FALSE(main().Timer2.isActive());
    EXPECT_EQ(main().minimumSize(), QSize(620, 400));

    auto* title = ui().StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Text"));
    ASSERT_NE(title, nullptr);
    const QString expected = QStringLiteral("Lumicue Ver.2.0.35.0 ") + LUMICUE_LEGAL_COPYRIGHT;
    EXPECT_EQ(title->text(), expected);
    EXPECT_EQ(main().GetApplicationNameAndVersion(), expected);
    // A menu item's empty status tip must not wipe the title.
    main().show();
    ui().StatusBar1->showMessage(QString());
    ui().StatusBar1->clearMessage();
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), expected);

    QTableView* list = ui().ListView1;
    // Six columns with these headers and start widths in pixels, e.g. column 0, "時間", at 80.
    const char* headers[] = {"時間", "文字数", "Pre", "文字列", "バイト数", "Mode"};
    const int widths[] = {80, 50, 40, 50, 50, 30};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(),
                  QString::fromUtf8(headers[c]));
        EXPECT_EQ(list->columnWidth(c), widths[c]) << c;
    }
    // The list is read-only to the user, and one whole row is selected at a time.
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(main().cueList().size(), 0);
}

TEST_F(MainWindowTest, ViewSwitchShowsOneOfTheFirstTwoPages) {
    QTabWidget* pages = ui().PageControl1;
    // For example, expectView(1) means page 1 is current and visible and page 0 is hidden; 1 -
    // shown picks the other of the first two pages, while pages 2 and 3 must stay visible
    // throughout.
    const auto expectView = [&](int shown) {
        EXPECT_EQ(pages->currentIndex(), shown);
        EXPECT_TRUE(pages->isTabVisible(shown));
        EXPECT_FALSE(pages->isTabVisible(1 - shown));
        EXPECT_TRUE(pages->isTabVisible(2));
        EXPECT_TRUE(pages->isTabVisible(3));
    };
    expectView(0); // after start-up
    EXPECT_EQ(pages->tabText(0), "準備");
    EXPECT_EQ(pages->tabText(1), "開始");
    EXPECT_EQ(pages->tabText(2), "その他");
    EXPECT_EQ(pages->tabText(3), "定型文");

    // Show, activate, then hide the other: the active page goes straight to the new one and
    // never passes through "その他".
    QSignalSpy changes(pages, &QTabWidget::currentChanged);
    main().showSendingView();
    expectView(1);
    main().showPreparationView();
    expectView(0);
    // Exactly two changes, one per switch, each carrying the new index; any extra change would
    // mean the current page passed through some other page.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].toInt(), 1);
    EXPECT_EQ(changes[1][0].toInt(), 0);

    // From a side page too.
    pages->setCurrentIndex(3);
    // Starting from page 3, the switch must still give one change, straight to page 1.
    changes.clear();
    main().showSendingView();
    expectView(1);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 1);
}

// Renders the window in both views, saves the shots beside the test binary, and checks that every
// caption character maps to a real glyph.
TEST_F(MainWindowTest, JapaneseCaptionsRenderWithRealGlyphs) {
    main().resize(620, 429);
    main().show();
    // processEvents lets the show and its layout finish before grab paints the window.
    QCoreApplication::processEvents();
    const QPixmap shot = main().grab();
    ASSERT_FALSE(shot.isNull());
    const QString dir = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(shot.save(dir + "/main_window.png"));
    // A row with symbols and mixed-width characters gives the sending view's list something to
    // draw in the second shot.
    main().cueList().appendRow({"00:01.00", "6", "①", "君の声〜−ｱ", "10", "表示"});
    main().showSendingView();
    EXPECT_TRUE(main().grab().save(dir + "/main_window_sending.png"));

    // Every control with a caption, in the font it is drawn with: each character must come
    // out as a real glyph (index 0 is the "missing" box) of a font that has it.
    int checkedChars = 0;
    const auto widgets = main().findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        QString text = captionOf(w);
        // Tab widgets have no caption of their own in captionOf, so their tab texts are joined
        // into one string to check.
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                text += tabs->tabText(i);
        if (text.isEmpty())
            continue;
        // One line of unbounded width lays out the whole text with font fallback, so glyphRuns
        // shows which raw font each run ended up in.
        QTextLayout layout(text, w->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            for (quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u)
                    << w->objectName().toStdString() << " in " << raw.familyName().toStdString();
        }
        for (const QChar c : text) {
            // ASCII is skipped, so the count and the support check cover only the characters that
            // need a fallback font.
            if (c.unicode() < 0x80)
                continue;
            bool supported = false;
            // A character counts as supported when the font of any run has it.
            for (const QGlyphRun& run : layout.glyphRuns())
                supported = supported || run.rawFont().supportsCharacter(c);
            EXPECT_TRUE(supported)
                << w->objectName().toStdString() << " U+" << std::hex << int(c.unicode());
            ++checkedChars;
        }
    }
    // More than 100 non-ASCII characters must have been checked, so the loop cannot pass by
    // finding nothing to check.
    EXPECT_GT(checkedChars, 100);
}

// Not made before the first paint (a file dialog is a good part of the start-up); made at its
// first use, and the same one from then on, so the folder and encoding chosen stay chosen.
TEST_F(MainWindowTest, OpenDialogIsMadeAtFirstUseWithTheThreeEncodingsFirstPreselected) {
    // OpenTextFileDialog1 stays null until openDialog is first called.
    EXPECT_EQ(main().OpenTextFileDialog1, nullptr);
    OpenTextFileDialog& dialog = main().openDialog();
    // A second call returns the same object, parented to the main window and not shown.
    EXPECT_EQ(&main().openDialog(), &dialog);
    EXPECT_EQ(dialog.parentWidget(), &main());
    EXPECT_FALSE(dialog.isVisible());
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("EncodingCombo"));
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    EXPECT_EQ(items, QStringList({"UNICODE", "UTF8", "SHIFT-JIS"}));
    // The first encoding is chosen at creation; encodingIndex follows the combo's current index,
    // e.g. 2 after the third item is selected.
    EXPECT_EQ(dialog.encodingIndex(), 0);
    combo->setCurrentIndex(2);
    EXPECT_EQ(dialog.encodingIndex(), 2);
    // The first filter offered is the text-file one, and the dialog accepts only a file that
    // exists.
    EXPECT_TRUE(dialog.nameFilters().front().startsWith("Text files (*.txt)"));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
}

// No column cuts its text off, whichever way the rows came: a list put back whole (as the
// autosave does after a restart) or a row marked 未送信 during the show.
TEST_F(MainWindowTest, ListColumnsFollowTheirContent) {
    main().show();
    QTableView* view = ui().ListView1;
    const QAbstractItemView* asView = view; // sizeHintForColumn is public there
    // Builds a row with only its time and text set, leaving the other fields at their defaults.
    const auto rowOf = [](const char* time, const char* text) {
        CueRow r;
        r.time = QString::fromUtf8(time);
        r.text = QString::fromUtf8(text);
        return r;
    };
    // The cases run in order on the same list, so the second case marks row 1 of the rows that the
    // first case put in.
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a list put back whole",
         [&] {
             main().cueList().resetRows({rowOf("00:01.00", "ひかりの中へ駆けだしてゆく夜明けの歌"),
                                         rowOf("00:03.00", "二行目")});
         }},
        {"a row marked 未送信", [&] { main().cueList().setMissed(1, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Events are processed so that any column resizing queued by the change has run before
        // measuring.
        QCoreApplication::processEvents();
        // Every column must be at least as wide as the view's own size hint for its content.
        for (int col = 0; col < CueListModel::ColumnCount; ++col)
            EXPECT_GE(view->columnWidth(col), asView->sizeHintForColumn(col)) << "column " << col;
    }
    // The mode column holds the whole word.
    const QString mode = main().cueList().index(1, CueListModel::ColMode).data().toString();
    ASSERT_EQ(mode, QStringLiteral("未送信"));
    EXPECT_GT(view->columnWidth(CueListModel::ColMode),
              view->fontMetrics().horizontalAdvance(mode));
}

// At its smallest, each window still shows every caption whole, with the longest texts its
// panels take.
TEST_F(MainWindowTest, NoCaptionIsCutOffAtTheSmallestWindow) {
    // Each case readies a window and returns it for measuring.
    struct Case {
        const char* name;
        std::function<QWidget&()> prepare;
    };
    const Case cases[] = {
        {"main window, preparing",
         [&]() -> QWidget& {
             main().showPreparationView();
             return main();
         }},
        {"main window, sending",
         [&]() -> QWidget& {
             main().showSendingView();
             // applyOutputLook with OutputOn and a count of 120 must give the capped panel text
             // checked on the next line; the time and tempo labels are filled with wide values
             // too.
             applyOutputLook(ui().PanelOut, OutputLook::OutputOn, 120);
             EXPECT_EQ(ui().PanelOut->text(), QStringLiteral("出力 ×99+"));
             ui().PanelTime->setText(QStringLiteral("99:59.99"));
             if (auto* tempo = main().findChild<QLabel*>(QStringLiteral("LabelTempo")))
                 tempo->setText(QStringLiteral("×0.50"));
             return main();
         }},
        {"display panel",
         [&]() -> QWidget& {
             // The display form has its own PanelOut, which is set to the off look with a count of
             // 99.
             auto* panel = FormDisplay->findChild<ClickablePanel*>(QStringLiteral("PanelOut"));
             applyOutputLook(panel, OutputLook::OutputOff, 99);
             return *FormDisplay;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget& window = c.prepare();
        window.show();
        QCoreApplication::processEvents();
        // Qt clamps a 1×1 resize to the window's minimum size, so the layout is measured at its
        // tightest.
        window.resize(1, 1); // held at the window's minimum
        QCoreApplication::processEvents();
        // Any cut-off or overlapped caption is listed in the failure message, one per line.
        const QStringList cut = cutOffCaptions(window);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    }
}

// Rebuilds all forms, then checks the values that creation sets and that the five secondary
// windows exist, carry their titles and stay hidden.
TEST_F(MainWindowTest, StartUpStateAndTheOtherFiveWindowsHidden) {
    // Made afresh: creation itself must set the start values.
    DestroyForms();
    CreateForms(platform, dialogs);

    EXPECT_EQ(main().titleFilter, QStringLiteral("SHOWROOM"));
    // The main window is created to stay on top of other windows.
    EXPECT_TRUE(main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(main().FirstShow);
    EXPECT_EQ(main().document.SaveFileName, QString());
    EXPECT_FALSE(main().clock().state().running);
    EXPECT_EQ(main().clock().state().startTime, 0);
    EXPECT_EQ(main().clock().state().tempoTime, 0);
    EXPECT_EQ(main().clock().state().cueIndex, 0);
    EXPECT_EQ(main().CountIndex, 1);
    EXPECT_FALSE(main().DisplayMode);
    // A sender target of 0 means no target window has been chosen, and output starts off.
    EXPECT_EQ(main().sender().target(), 0u);
    EXPECT_FALSE(main().sender().outputOn());

    const std::pair<QWidget*, const char*> windows[] = {
        {FormCut, "分割指定"},   {FormList, "ウィンドウ選択"}, {FormSave, "ファイル保存"},
        {FormDisplay, "パネル"}, {FormShift, "一括シフト"},
    };
    for (const auto& [window, caption] : windows) {
        // Each form pointer must be non-null before its title and visibility are read.
        ASSERT_NE(window, nullptr) << caption;
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(caption));
        EXPECT_FALSE(window->isVisible()) << caption;
    }
}

// Checks that the phrase boxes' popup rows get a height of 26 px when the window is first shown,
// and are not set again on later showings.
TEST_F(MainWindowTest, PhraseListRowsAreSetUpOnTheFirstShowingOnly) {
    QComboBox* boxes[] = {ui().ComboBox1, ui().ComboBox2};
    const auto rowHeight = [](QComboBox* box) {
        // The popup is opened so that the view lays out its rows; visualRect then gives the height
        // of row 0.
        box->showPopup();
        const int height = box->view()->visualRect(box->model()->index(0, 0)).height();
        box->hidePopup();
        return height;
    };
    // Two items each, so that the popups have rows to measure.
    for (QComboBox* box : boxes)
        box->addItems({"a", "b"});
    for (QComboBox* box : boxes)
        EXPECT_NE(rowHeight(box), 26) << "set before the first showing";
    main().show();
    // FirstShow turns false with the first showing, which is when the row height is applied.
    EXPECT_FALSE(main().FirstShow);
    for (QComboBox* box : boxes)
        EXPECT_EQ(rowHeight(box), 26) << box->objectName().toStdString();
    // The later showings (the main window hides and returns around sends) change nothing:
    // rows given another height meanwhile keep it.
    for (QComboBox* box : boxes)
        box->setStyleSheet(
            QStringLiteral("QComboBox QAbstractItemView::item { min-height: 40px; }"));
    // Hiding and showing again: a second setup would put the rows back to 26.
    main().hide();
    main().show();
    for (QComboBox* box : boxes)
        EXPECT_EQ(rowHeight(box), 40) << box->objectName().toStdString();
}

// Every plain button of the main window itself must carry a tooltip, and so must both clickable
// panels.
TEST_F(MainWindowTest, EveryButtonHasATooltip) {
    for (QAbstractButton* button : main().findChildren<QAbstractButton*>()) {
        // button->window() != &main() leaves out buttons that belong to dialogs parented to the
        // main window.
        if (button->window() != &main() || qobject_cast<QTabBar*>(button->parentWidget()) ||
            qobject_cast<QTableView*>(button->parentWidget()) || button->isCheckable())
            continue; // Qt's tab scrollers and list corner, and the check boxes, which say
                      // what they are
        EXPECT_FALSE(button->toolTip().isEmpty())
            << button->objectName().toStdString() << " " << button->metaObject()->className()
            << " in " << button->parentWidget()->metaObject()->className();
    }
    EXPECT_FALSE(ui().PanelOut->toolTip().isEmpty());
    EXPECT_FALSE(ui().PanelTime->toolTip().isEmpty());
}

TEST_F(MainWindowTest, TheTempoIsShownAsAValueBesideItsButtons) {
    auto* tempo = main().findChild<QLabel*>(QStringLiteral("LabelTempo"));
    ASSERT_NE(tempo, nullptr);
    // The tempo label sits in the same parent as the tempo buttons.
    EXPECT_EQ(tempo->parentWidget(), ui().Btn_TempoUp->parentWidget());
    EXPECT_EQ(tempo->text(), QStringLiteral("×1.00"));
    // The tempo is set to 1.0 so that each press moves it by 0.10: one up gives ×1.10, and two
    // downs after it give ×0.90.
    main().clock().state().tempo = 1.0f;
    ui().Btn_TempoUp->click();
    EXPECT_EQ(tempo->text(), QStringLiteral("×1.10"));
    ui().Btn_TempoDown->click();
    ui().Btn_TempoDown->click();
    EXPECT_EQ(tempo->text(), QStringLiteral("×0.90"));

    // A stopped clock starts its next run at ×1.00, whichever way it stopped: so says the label.
    main().clock().tickTimer().setInterval(3'600'000); // only the ticks the test runs
    struct Stop {
        const char* name;
        std::function<void()> stop;
    };
    // Three ways a running clock stops: a click on the time panel, the stop steps run directly,
    // and one tick that fires the only row after starting from it.
    const Stop stops[] = {
        {"the clock panel", [this] { main().PanelTimeClick(); }},
        {"the end mark", [this] { main().runStopSteps(); }},
        {"the last row fired",
         [this] {
             CueRow last;
             last.time = QStringLiteral("00:00.00");
             last.text = QStringLiteral("a");
             main().cueList().resetRows({last});
             main().selectRow(0);
             main().ButtonStartClick();
             // One direct tick fires the 00:00.00 row, the last in the list, which must stop the
             // clock.
             main().Timer1Timer();
         }},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        // Each case first starts the clock with a panel click and raises the tempo to ×1.10, so
        // the reset to ×1.00 after the stop can be seen.
        main().PanelTimeClick();
        ASSERT_TRUE(main().clock().counting());
        ui().Btn_TempoUp->click();
        ASSERT_EQ(tempo->text(), QStringLiteral("×1.10"));
        s.stop();
        EXPECT_FALSE(main().clock().counting());
        EXPECT_EQ(tempo->text(), QStringLiteral("×1.00"));
    }
}
