#include "display/form_display.h"

#include "app/app_dialogs.h"
#include "app/clickable_panel.h"
#include "delivery/gui_output_look.h"
#include "platform/platform.h"
#include "playback/gui_clock_panel.h"
#include "show/show_state.h"
#include "ui_form_display.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QWindow>

TFormDisplay::TFormDisplay(lumicue::platform::Platform& platform, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormDisplay>()), plat(platform) {
    ui->setupUi(this);
    // A window of its own (own task bar entry), title bar with the close box only, on top.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // It stands in for the main window, which is away when the panel closes: its closing is
    // not the program's last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedHeight(kHeight);
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(QWIDGETSIZE_MAX);

    PanelOut = ui->PanelOut;
    LabelAlarm = ui->LabelAlarm;
    EditText1 = ui->EditText1;
    EditText2 = ui->EditText2;
    BitBtnM = ui->BitBtnM;
    BitBtnP = ui->BitBtnP;
    PanelTime = ui->PanelTime;
    BtnTempoSlow = ui->BtnTempoSlow;
    BtnTempoFast = ui->BtnTempoFast;
    Btn_Out = ui->Btn_Out;
    PanelOut->setColors(Qt::white, Qt::black); // the no-target look until output is chosen
    PanelTime->setColors(Qt::white, Qt::black);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(15000);

    // A glyph each: the tooltip and a screen reader say what a press does.
    const struct {
        QPushButton* button;
        const char* name;
        const char* tip;
    } clockButtons[] = {
        {BitBtnM, "遅らせる", "時計を 0.5 秒遅らせます"},
        {BitBtnP, "早める", "時計を 0.5 秒早めます"},
        {BtnTempoSlow, "テンポダウン", "テンポを 0.1 下げます（時計がゆっくり進みます）"},
        {BtnTempoFast, "テンポアップ", "テンポを 0.1 上げます（時計が速く進みます）"},
    };
    for (const auto& b : clockButtons) {
        b.button->setToolTip(QString::fromUtf8(b.tip));
        b.button->setAccessibleName(QString::fromUtf8(b.name));
        b.button->setAccessibleDescription(QString::fromUtf8(b.tip));
    }

    connect(BitBtnM, &QPushButton::clicked, this, &TFormDisplay::BitBtnMClick);
    connect(BitBtnP, &QPushButton::clicked, this, &TFormDisplay::BitBtnPClick);
    connect(BtnTempoSlow, &QPushButton::clicked, this, &TFormDisplay::BtnTempoSlowClick);
    connect(BtnTempoFast, &QPushButton::clicked, this, &TFormDisplay::BtnTempoFastClick);
    connect(Btn_Out, &QPushButton::clicked, this, &TFormDisplay::Btn_OutClick);
    connect(PanelTime, &ClickablePanel::clicked, this, &TFormDisplay::PanelTimeClick);
    connect(PanelOut, &ClickablePanel::clicked, this, &TFormDisplay::PanelOutClick);
    const auto acknowledge = [this] { emit commandAsked(lumicue::Command::Acknowledge); };
    for (auto signal : {&ClickablePanel::clicked, &ClickablePanel::rightClicked})
        connect(LabelAlarm, signal, this, acknowledge);
    connect(PanelOut, &ClickablePanel::rightClicked, this, acknowledge);
    connect(&Timer1, &QTimer::timeout, this, &TFormDisplay::Timer1Timer);

    LabelNextSong = new QLabel(this);
    LabelNextSong->setObjectName(QStringLiteral("LabelNextSong"));
    LabelNextSong->setAccessibleName(QStringLiteral("次の曲"));
    LabelNextSong->setStyleSheet(QStringLiteral("color: #404040;"));
    LabelNextSong->hide();
    if (auto* grid = findChild<QGridLayout*>(QStringLiteral("DisplayLayout")))
        grid->addWidget(LabelNextSong, 2, 0, 1, grid->columnCount());
}

TFormDisplay::~TFormDisplay() = default;

void TFormDisplay::Observe(const lumicue::ShowState& state) {
    if (observed)
        disconnect(observed, nullptr, this, nullptr);
    observed = &state;
    connect(observed, &lumicue::ShowState::changed, this, &TFormDisplay::ShowStateChanged);
    connect(observed, &lumicue::ShowState::clockChanged, this, &TFormDisplay::ShowClockChanged);
    connect(observed, &QObject::destroyed, this, [this] { observed = nullptr; });
    ShowStateChanged();
    ShowClockChanged();
}

void TFormDisplay::ShowClockChanged() {
    if (!observed)
        return;
    if (const auto look = lumicue::displayClockLookOf(*observed))
        lumicue::applyClockLook(PanelTime, *look);
}

void TFormDisplay::ShowStateChanged() {
    if (!observed)
        return;
    EditText1->setText(observed->currentLine());
    EditText2->setText(observed->previousLine());
    lumicue::applyOutputLook(PanelOut, lumicue::outputLookOf(*observed), observed->missedLines());
    // A held line is what the performer can fix now: it goes before an older alarm.
    ShowAlarm(observed->held().isEmpty() ? observed->alarm() : observed->held());
}

int TFormDisplay::ShowModal(lumicue::AppDialogs& dialogs) {
    // Each showing is a new native window. Asked for a frame's place, managers differ on what
    // the frame includes (mutter now and then counts its invisible resize borders in); asked
    // for the client's place, inside the frame of the last showing, they all agree.
    if (lastFrameMargins)
        setGeometry(
            QRect(Place() + QPoint(lastFrameMargins->left(), lastFrameMargins->top()), size()));
    showing = true;
    const int result = dialogs.runModal(*this);
    showing = false;
    return result;
}

bool TFormDisplay::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TFormDisplay::FormActivate() {
    raise();
}

void TFormDisplay::BitBtnMClick() {
    emit commandAsked(lumicue::Command::Slower);
}

void TFormDisplay::BitBtnPClick() {
    emit commandAsked(lumicue::Command::Faster);
}

void TFormDisplay::BtnTempoSlowClick() {
    emit commandAsked(lumicue::Command::TempoDown);
}

void TFormDisplay::BtnTempoFastClick() {
    emit commandAsked(lumicue::Command::TempoUp);
}

void TFormDisplay::PanelTimeClick() {
    emit commandAsked(lumicue::Command::Clock);
}

void TFormDisplay::Btn_OutClick() {
    endShowing();
}

void TFormDisplay::Timer1Timer() {
    Timer1.stop();
    if (showing)
        endShowing();
}

void TFormDisplay::PanelOutClick() {
    emit commandAsked(lumicue::Command::Output);
}

void TFormDisplay::reject() {}

void TFormDisplay::closeEvent(QCloseEvent* event) {
    if (closing) {
        event->accept();
        return;
    }
    event->ignore();
    emit commandAsked(lumicue::Command::Clock);
}

QPoint TFormDisplay::Place() const {
    // Up, the window system has the last word: the toolkit's frame margins may lag behind the
    // manager's.
    if (const QWindow* window = windowHandle(); window && window->handle() && isVisible())
        return window->framePosition();
    return pos();
}

void TFormDisplay::endShowing() {
    const QPoint leftAt = Place();
    if (const QWindow* window = windowHandle(); window && window->handle())
        lastFrameMargins = window->frameMargins();
    closing = true;
    done(QDialog::Accepted);
    closing = false;
    // Closing takes the native window and its frame with it; from here on the panel's place
    // is the frame's place it was left at.
    move(leftAt);
}

void TFormDisplay::ShowNextSong(const QString& title) {
    const QString text = title.isEmpty() ? QString() : QStringLiteral("次の曲: ") + title;
    if (LabelNextSong->text() == text && LabelNextSong->isVisibleTo(this) == !text.isEmpty())
        return;
    LabelNextSong->setText(text);
    LabelNextSong->setToolTip(text);
    LabelNextSong->setVisible(!text.isEmpty());
    // The panel's height is fixed; the line adds its own.
    setFixedHeight(text.isEmpty() ? kHeight : kHeight + LabelNextSong->sizeHint().height());
}

void TFormDisplay::ShowAlarm(const QString& alarm) {
    LabelAlarm->setText(alarm);
    LabelAlarm->setToolTip(alarm.isEmpty() ? QString()
                                           : alarm + QStringLiteral("\n（クリックで確認済み）"));
    LabelAlarm->setVisible(!alarm.isEmpty());
    EditText2->setVisible(alarm.isEmpty());
}
