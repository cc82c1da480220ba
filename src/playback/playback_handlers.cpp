#include "app/app_dialogs.h"
#include "app/clickable_panel.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "delivery/outgoing_text.h"
#include "display/form_display.h"
#include "playback/playback_clock.h"
#include "playback/time_text.h"
#include "ui_form_main.h"

using lumicue::PanelRequests;
using lumicue::PlaybackState;
using lumicue::TickOutcome;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

void setBackground(ClickablePanel* panel, const QColor& color) {
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, color);
    panel->setPalette(p);
}

void setFontColor(ClickablePanel* panel, const QColor& color) {
    QPalette p = panel->palette();
    p.setColor(QPalette::WindowText, color);
    panel->setPalette(p);
}

PanelRequests takeRequestsFrom(const TFormDisplay& panel) {
    return {panel.PendingShift, panel.PendingTempoStep, panel.PendingTempoTime, panel.StopRequest};
}

void giveRequestsBack(TFormDisplay& panel, const PanelRequests& requests) {
    panel.PendingShift = requests.pendingShift;
    panel.PendingTempoStep = requests.pendingTempoStep;
    panel.PendingTempoTime = requests.pendingTempoTime;
    panel.StopRequest = requests.stopRequest;
}

} // namespace

void TFormMain::Timer1Timer() {
    // Ticks never overlap; each end below decides whether the clock goes on.
    Timer1.stop();
    DueTimer.stop();

    PanelRequests requests;
    const bool takeRequests = DisplayMode && FormDisplay;
    if (takeRequests)
        requests = takeRequestsFrom(*FormDisplay);
    const lumicue::TickStep step =
        lumicue::decideTick(Clock, takeRequests ? &requests : nullptr, plat.monotonicMs(),
                            cueModel.rows(), ui->SpinLead->value());
    if (takeRequests)
        giveRequestsBack(*FormDisplay, requests);

    if (step.outcome == TickOutcome::StopRequested) {
        // The performer stopped the clock: its lines that have not pressed a key stay unsent.
        Sender1->dropClockLines();
        RunStopSteps();
        return;
    }

    const QColor background = step.tempoShown ? kYellow : kWhite;
    ClickablePanel* panels[] = {ui->PanelTime, FormDisplay ? FormDisplay->PanelTime : nullptr};
    for (ClickablePanel* panel : panels) {
        if (!panel)
            continue;
        setBackground(panel, background);
        panel->setText(step.clockText);
    }
    if (step.outcome == TickOutcome::Counting) {
        Timer1.start();
        return;
    }
    for (ClickablePanel* panel : panels)
        if (panel)
            setFontColor(panel, kRed);
    if (step.outcome == TickOutcome::Waiting) {
        Timer1.start();
        ArmDueTick();
        return;
    }

    const int firedRow = step.dueRow;
    const lumicue::CueRow row = cueModel.row(firedRow);
    ui->ListView1->scrollTo(cueModel.index(firedRow, 0));
    if (step.outcome == TickOutcome::EndMark) {
        RunStopSteps();
        return;
    }

    const lumicue::OutgoingOptions options{ui->CheckBoxPre->isChecked(), ui->LEPre->text(),
                                           ui->CheckBoxCountChar->isChecked()};
    const QString outgoing = lumicue::applyRepeatRule(
        lumicue::composeOutgoingText(row.text, row.pre, options), ui->LECopy->text());
    ui->LECopy->setText(outgoing);

    if (step.outcome == TickOutcome::FiredLast)
        RunEndOfListSteps();
    else
        SelectRow(step.selectRow);

    using Delivery = lumicue::ShowState::Delivery;
    Delivery delivery = Delivery::Shown;
    QString missReason;
    if (ui->CheckBoxSkip->isChecked()) {
        ui->CheckBoxSkip->setChecked(false);
    } else if (lumicue::shouldSendFiredRow(row, false, sender().target() != 0,
                                           sender().outputOn())) {
        delivery = Delivery::Pending;
    } else if (lumicue::shouldSendFiredRow(row, false, true, true)) {
        // Output off by the performer is a choice; a target gone or a box left with text in it
        // is not, and the line is missed.
        if (Show.target() == lumicue::ShowState::Target::Lost)
            missReason = QStringLiteral("送信先のウィンドウが閉じられました");
        else if (Sender1->stopped())
            missReason = QStringLiteral("入力欄に行が残っているため出力停止中");
        if (!missReason.isEmpty())
            delivery = Delivery::Missed;
    }
    const std::uint64_t line = PublishLines(firedRow, outgoing, delivery);
    if (delivery == Delivery::Pending) // queued behind any send under way; the clock goes on
        queueClockSend(outgoing, firedRow, line);
    else if (delivery == Delivery::Missed)
        MarkMissedLine(firedRow, row.text, outgoing, missReason);

    if (Clock.running) {
        Timer1.start();
        ArmDueTick();
    }
    Show.setPlaying(Clock.running);
}

void TFormMain::ArmDueTick() {
    DueTimer.stop();
    if (!Clock.running || Clock.cueIndex < 0 || Clock.cueIndex >= cueModel.size())
        return;
    // A lead moves the due moment earlier by that many real milliseconds.
    const auto wait = lumicue::msUntilDue(Clock, cueModel.row(Clock.cueIndex).time,
                                          plat.monotonicMs() + ui->SpinLead->value());
    // The 100 ms tick comes first anyway.
    if (wait && *wait < Timer1.interval())
        DueTimer.start(static_cast<int>(*wait));
}

void TFormMain::FollowListEdits() {
    // Rows are addressed by position: without this, an edit before the next row would make the
    // clock skip a line or send one twice.
    connect(&cueModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (!Clock.running)
                    return;
                const int count = last - first + 1;
                Clock.cueIndex = lumicue::cueIndexAfterInsert(Clock.cueIndex, first, count,
                                                              cueModel.size() - count);
                ArmDueTick();
            });
    connect(&cueModel, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (!Clock.running)
                    return;
                Clock.cueIndex =
                    lumicue::cueIndexAfterRemove(Clock.cueIndex, first, last - first + 1);
                Clock.cueIndex = lumicue::timedRowFrom(cueModel.rows(), Clock.cueIndex);
                ArmDueTick();
            });
    // A next row whose time was cleared would fire at once; the clock passes over it instead.
    connect(&cueModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (!Clock.running || Clock.cueIndex < from.row() || Clock.cueIndex > to.row())
                    return;
                Clock.cueIndex = lumicue::timedRowFrom(cueModel.rows(), Clock.cueIndex);
                ArmDueTick();
            });
    // A list replaced as a whole has no row to stay on: nothing of it plays by the old position.
    connect(&cueModel, &QAbstractItemModel::modelReset, this, [this] {
        if (Clock.running)
            StopClock();
    });
}

void TFormMain::StopClock() {
    if (Timer1.isActive()) {
        switchClock();
        return;
    }
    lumicue::resetPlayback(Clock);
    DueTimer.stop();
}

void TFormMain::KeepDisplayPlace() {
    if (!FormDisplay)
        return;
    DisplayTop = FormDisplay->Place().y();
    DisplayLeft = FormDisplay->Place().x();
    DisplayWidth = FormDisplay->width();
}

void TFormMain::ResetStoppedClock() {
    lumicue::resetPlayback(Clock);
    Show.setPlaying(false);
    Timer1.stop();
    DueTimer.stop();
    ui->PanelTime->setText(lumicue::ValueToTimeText(0));
    ui->PanelTime->setColors(kWhite, kBlack);
    KeepDisplayPlace();
    ui->CheckBoxDisplay->setEnabled(true);
}

void TFormMain::RunStopSteps() {
    ResetStoppedClock();
    if (FormDisplay) {
        FormDisplay->Timer1.setInterval(1000);
        FormDisplay->Timer1.start();
    }
}

void TFormMain::RunEndOfListSteps() {
    lumicue::resetPlayback(Clock);
    Show.setPlaying(false);
    DueTimer.stop();
    SelectRow(0);
    ui->PanelTime->setText(lumicue::ValueToTimeText(0));
    setFontColor(ui->PanelTime, kBlack);
    KeepDisplayPlace();
    if (DisplayMode && FormDisplay) {
        FormDisplay->Timer1.setInterval(15000);
        FormDisplay->Timer1.start();
    }
    ui->CheckBoxDisplay->setEnabled(true);
}

lumicue::CommandAnswer TFormMain::switchClock() {
    Clock.running = false;
    DueTimer.stop();
    if (Timer1.isActive()) {
        Sender1->dropClockLines();
        ResetStoppedClock();
        return {true, {}};
    }

    lumicue::resetPlayback(Clock);
    Clock.startTime = plat.monotonicMs();
    Timer1.start();
    ui->PanelTime->setText(lumicue::ValueToTimeText(0));
    ui->PanelTime->setColors(kWhite, kBlue);
    // A new run of the clock shows none of the last run's lines.
    Show.clearLines();
    if (!FormDisplay)
        return {true, {}};
    TFormDisplay& panel = *FormDisplay;
    panel.PanelTime->setColors(kWhite, kBlue);
    // Nothing kept yet: the panel stays where the toolkit put it, at its design width.
    if (DisplayWidth > 0) {
        panel.move(DisplayLeft, DisplayTop);
        panel.resize(DisplayWidth, panel.height());
    }
    panel.PendingShift = 0;
    panel.PendingTempoTime = 0;
    panel.PendingTempoStep = 0.0f;
    panel.StopRequest = false;
    return {true, {}};
}

lumicue::CommandAnswer TFormMain::startFromSelectedRow() {
    const int row = SelectedRow();
    const QString time = row < 0 ? QString() : lumicue::trimControlAndSpace(cueModel.row(row).time);
    if (time.isEmpty()) {
        // Mid-show this would send every passed row again; only a row the performer picks
        // takes playback back.
        if (!Clock.running)
            Clock.cueIndex = 0;
        return {false, QStringLiteral("時間のある行が選ばれていません。")};
    }
    DisplayMode = ui->CheckBoxDisplay->isChecked();
    ui->CheckBoxDisplay->setEnabled(false);
    Clock.cueIndex = row;
    QString error;
    const auto value = lumicue::TimeTextToValue(time, &error);
    if (!value) {
        dlg.showError(this, error);
        return {false, error};
    }
    // The clock reads the row's time at once, so the row fires at once. With the clock stopped
    // nothing plays: playback never stands set without a tick to carry it.
    Clock.running = Timer1.isActive();
    Show.setPlaying(Clock.running);
    Clock.startTime = plat.monotonicMs() - *value;
    if (Clock.running)
        DueTimer.start(0);
    if (DisplayMode)
        RunDisplayDetour(false);
    return {true, {}};
}

void TFormMain::ButtonTimeSetClick() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    lumicue::CueRow stamped = cueModel.row(row);
    stamped.time = ui->PanelTime->text();
    cueModel.setRow(row, stamped);
    SelectRow(lumicue::nextRowWithText(cueModel.rows(), row));
}

lumicue::CommandAnswer TFormMain::shiftClock(int ms) {
    Clock.startTime += ms;
    ArmDueTick();
    return {true, {}};
}

lumicue::CommandAnswer TFormMain::stepTempo(double step) {
    Clock.tempoTime = plat.monotonicMs();
    Clock.tempo = lumicue::steppedTempo(Clock.tempo, step);
    ArmDueTick();
    return {true, {}};
}
