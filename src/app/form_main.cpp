#include "app/form_main.h"

#include "app/app_dialogs.h"
#include "app/file_drop.h"
#include "app/held_key_watcher.h"
#include "app/open_text_file_dialog.h"
#include "app/work_keeper.h"
#include "cues/gui_list_columns.h"
#include "cues/script_file.h"
#include "delivery/title_filter.h"
#include "playback/gui_clock_panel.h"
#include "ui_form_main.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTimer>

using lumicue::platform::Platform;

TFormMain::TFormMain(Platform& platform, lumicue::AppDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFormMain>()), plat(platform), dlg(dialogs),
      lineSender(std::make_unique<lumicue::Sender>(platform, showState)),
      playClock(platform, showState) {
    ui->setupUi(this);

    ui->ListView1->setModel(&cueModel);
    static constexpr int widths[] = {80, 50, 40, 50, 50, 30};
    for (int c = 0; c < lumicue::CueListModel::ColumnCount; ++c)
        ui->ListView1->setColumnWidth(c, widths[c]);
    ui->ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The columns follow their content however the rows came (a restored list, a row marked
    // 未送信), once the change is done.
    auto* fitColumns = new QTimer(this);
    fitColumns->setSingleShot(true);
    fitColumns->setInterval(0);
    Columns = new lumicue::ListColumns(*ui->ListView1);
    connect(fitColumns, &QTimer::timeout, Columns, [this] { Columns->fit(); });
    const auto fitSoon = [fitColumns] { fitColumns->start(); };
    connect(&cueModel, &QAbstractItemModel::modelReset, fitColumns, fitSoon);
    connect(&cueModel, &QAbstractItemModel::rowsInserted, fitColumns, fitSoon);
    connect(&cueModel, &QAbstractItemModel::dataChanged, fitColumns, fitSoon);

    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(200);

    lumicue::InjectionHooks hooks;
    hooks.tabChecked = [this] { return ui->CheckBoxTAB->isChecked(); };
    hooks.enterChecked = [this] { return ui->CheckBoxEnter->isChecked(); };
    hooks.setForeground = [this](lumicue::platform::WindowHandle w) { setForegroundWindowEx(w); };
    hooks.closeOwnPopups = [this] { closeOwnPopups(); };
    auto* keys = new lumicue::HeldKeyWatcher([this] { return plat.monotonicMs(); }, this);
    hooks.userKeyHeld = [keys] { return keys->anyHeld(); };
    hooks.lastUserKeyMs = [keys] { return keys->lastKeyMs(); };
    lineSender->setHooks(std::move(hooks));

    buildPopupMenu();
    connectHandlers();
    followListEdits();
    // Before the work keeper: the work holds the setlist's place.
    setUpSetlist();
    workKeeper = new lumicue::WorkKeeper(*this);
    buildExtras();
    // A file dropped on any control loads as a script; text still drops into the memo.
    new lumicue::FileDropCatcher(*this,
                                 [this](const QStringList& paths) { ReceiveDropFiles(paths); });

    // Constructor state; FormCreate sets the rest.
    document.SaveFileName.clear();
    InfoText1.clear();
    InfoText2.clear();
}

TFormMain::~TFormMain() = default;

void TFormMain::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    struct Item {
        const char* name;
        const char* caption; // nullptr: separator
        void (TFormMain::*handler)();
    };
    const Item items[] = {
        {"mnTimeMinus", "時間シフト(-0.10)", &TFormMain::mnTimeMinusClick},
        {"mnTimePlus", "時間シフト(+0.10)", &TFormMain::mnTimePlusClick},
        {"N1", nullptr, nullptr},
        {"mnEdit", "編集", &TFormMain::mnEditClick},
        {"N2", nullptr, nullptr},
        {"mnTimeSet", "時間初期値(99:99.99)", &TFormMain::mnTimeSetClick},
        {"mnTimeClear", "時間クリア", &TFormMain::mnTimeClearClick},
        {"N5", nullptr, nullptr},
        {"mnAllTimeShift", "一括時間シフト", &TFormMain::mnAllTimeShiftClick},
        {"N3", nullptr, nullptr},
        {"mnEndmark", "終端追加", &TFormMain::mnEndmarkClick},
        {"N4", nullptr, nullptr},
        {"mnDispMode", "表示設定", &TFormMain::mnDispModeClick},
        {"mnWrtMode", "書込設定", &TFormMain::mnWrtModeClick},
        {"mnAllDisp", "一括表示設定", &TFormMain::mnAllDispClick},
        {"mnAllWrt", "一括書込設定", &TFormMain::mnAllWrtClick},
    };
    for (const Item& item : items) {
        QAction* action = item.caption ? PopupMenu1->addAction(QString::fromUtf8(item.caption))
                                       : PopupMenu1->addSeparator();
        action->setObjectName(QString::fromLatin1(item.name));
        if (item.handler)
            connect(action, &QAction::triggered, this, item.handler);
    }
    connect(ui->ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu1->popup(ui->ListView1->viewport()->mapToGlobal(pos));
    });
}

void TFormMain::connectHandlers() {
    const auto click = [this](QAbstractButton* button, void (TFormMain::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    displayDetourSoon.setSingleShot(true);
    displayDetourSoon.setInterval(0);
    connect(&displayDetourSoon, &QTimer::timeout, this, [this] { runDisplayDetour(false); });
    dueLineTimer.setSingleShot(true);
    dueLineTimer.setTimerType(Qt::PreciseTimer);
    connect(&dueLineTimer, &QTimer::timeout, this, &TFormMain::publishDueLineNow);
    click(ui->Btn_Start, &TFormMain::Btn_StartClick);
    // The number is of no use while the lead is measured.
    connect(ui->CheckBoxLeadAuto, &QCheckBox::toggled, ui->SpinLead, &QWidget::setDisabled);
    click(ui->CheckBoxOverlay, &TFormMain::checkBoxOverlayClick);
    click(ui->Btn_Edit, &TFormMain::Btn_EditClick);
    click(ui->BtnSave, &TFormMain::BtnSaveClick);
    click(ui->Btn_An, &TFormMain::Btn_AnClick);
    click(ui->Btn_An2, &TFormMain::Btn_An2Click);
    click(ui->Btn_Sel, &TFormMain::Btn_SelClick);
    click(ui->Btn_Exit, &TFormMain::Btn_ExitClick);
    click(ui->Btn_Clear, &TFormMain::Btn_ClearClick);
    click(ui->Btn_Read, &TFormMain::Btn_ReadClick);
    click(ui->Btn_CopyStart, &TFormMain::Btn_CopyStartClick);
    click(ui->Btn_One, &TFormMain::Btn_OneClick);
    click(ui->Btn_Copy, &TFormMain::Btn_CopyClick);
    click(ui->ButtonTimeSet, &TFormMain::ButtonTimeSetClick);
    click(ui->ButtonStart, &TFormMain::ButtonStartClick);
    click(ui->Btn_Out, &TFormMain::Btn_OutClick);
    click(ui->Btn_Slow, &TFormMain::Btn_SlowClick);
    click(ui->Btn_Fast, &TFormMain::Btn_FastClick);
    click(ui->Btn_TempoDown, &TFormMain::Btn_TempoDownClick);
    click(ui->Btn_TempoUp, &TFormMain::Btn_TempoUpClick);
    click(ui->Btn_Count, &TFormMain::Btn_CountClick);
    click(ui->ButtonSendKao, &TFormMain::ButtonSendKaoClick);
    click(ui->ButtonCount, &TFormMain::ButtonCountClick);
    connect(ui->PanelOut, &ClickablePanel::clicked, this, &TFormMain::PanelOutClick);
    connect(ui->PanelTime, &ClickablePanel::clicked, this, &TFormMain::PanelTimeClick);
    connect(ui->ListView1, &QAbstractItemView::doubleClicked, this, &TFormMain::ListView1DblClick);
    connect(ui->ComboBox1, &QComboBox::activated, this, &TFormMain::ComboBox1Change);
    connect(ui->ComboBox2, &QComboBox::activated, this, &TFormMain::ComboBox2Change);
    connect(&playClock, &lumicue::ShowClock::ticked, this, &TFormMain::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TFormMain::Timer2Timer);
    connect(&showState, &lumicue::ShowState::changed, this, &TFormMain::updateOutputPanels);
    const auto showClock = [this] {
        lumicue::applyClockLook(ui->PanelTime, lumicue::clockLookOf(showState));
    };
    connect(&showState, &lumicue::ShowState::clockChanged, this, showClock);
    showClock();
    connect(ui->PanelOut, &ClickablePanel::rightClicked, this, &TFormMain::panelOutAcknowledge);
}

void TFormMain::FormCreate() {
    FirstShow = true;
    // A label rather than a status message: hovering a menu item would clear a message.
    auto* title = new QLabel(GetApplicationNameAndVersion(), ui->StatusBar1);
    title->setObjectName(QStringLiteral("StatusBar1Text"));
    ui->StatusBar1->addPermanentWidget(title, 1);
    auto* note = new QLabel(ui->StatusBar1);
    note->setObjectName(QStringLiteral("StatusBar1Note"));
    ui->StatusBar1->addWidget(note, 1);
    auto* check = new QLabel(ui->StatusBar1);
    check->setObjectName(QStringLiteral("StatusBarDelivery"));
    ui->StatusBar1->addWidget(check);
    document.SaveFileName.clear();
    loadSettings();
    loadGuidanceTexts();
    PhraseList.clear();
    loadPhraseFile();
    titleFilter = lumicue::kStartTitleFilter;
    lineSender->dropTarget();
    ui->Btn_One->setEnabled(false);
    ui->Btn_Count->setEnabled(false);
    ui->BtnSave->setEnabled(false);
    ui->Btn_An->setEnabled(false);
    ui->Btn_An2->setEnabled(false);
    showPreparationView();
    clearCountChar();
    updateGuidanceButtons(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

lumicue::OpenTextFileDialog& TFormMain::openDialog() {
    if (!OpenTextFileDialog1) {
        OpenTextFileDialog1 = new lumicue::OpenTextFileDialog(
            this, QStringLiteral("Text files (*.txt)"), lumicue::kOpenEncodingNames);
        OpenTextFileDialog1->setEncodingIndex(chosenEncoding); // the last choice, from the settings
    }
    return *OpenTextFileDialog1;
}

QString TFormMain::GetApplicationNameAndVersion() {
    const auto v = plat.versionInfo();
    return QStringLiteral("%1 Ver.%2 %3")
        .arg(QString::fromStdU16String(v.productName), QString::fromStdU16String(v.fileVersion),
             QString::fromStdU16String(v.legalCopyright));
}

void TFormMain::FormShow() {
    if (!FirstShow)
        return;
    FirstShow = false;
    // Roomy rows in the two phrase lists, set once. The style sheet reaches the rows only
    // through a styled delegate; the combo box's own delegate ignores it.
    for (QComboBox* box : {ui->ComboBox1, ui->ComboBox2}) {
        box->setItemDelegate(new QStyledItemDelegate(box));
        box->setStyleSheet(
            QStringLiteral("QComboBox QAbstractItemView::item { min-height: 26px; }"));
    }
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormMain::showPreparationView() {
    document.sendingView = false;
    showDocumentPage();
}

void TFormMain::showSendingView() {
    document.sendingView = true;
    showDocumentPage();
}

void TFormMain::showDocumentPage() {
    const int page = document.page();
    ui->PageControl1->setTabVisible(page, true);
    ui->PageControl1->setCurrentIndex(page);
    ui->PageControl1->setTabVisible(1 - page, false);
}

void TFormMain::Btn_ExitClick() {
    close();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (!closed) {
        closed = true;
        // What is not saved stays in the autosave for the next start.
        workKeeper->flush();
        FormClose();
    }
    QMainWindow::closeEvent(event);
}

void TFormMain::ReceiveDropFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    raise();
    activateWindow();
    // Only the first file counts; a failed read leaves list, view and memo as they were.
    if (!loadScriptFile(paths.front(), -1))
        return;
}

void TFormMain::showStatus(const QString& text) {
    if (auto* note = ui->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Note")))
        note->setText(text);
}

QString TFormMain::statusText() const {
    const auto* note = ui->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Note"));
    return note ? note->text() : QString();
}
