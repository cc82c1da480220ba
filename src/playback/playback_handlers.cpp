#include "app/app_dialogs.h"
#include "app/clickable_panel.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "delivery/outgoing_text.h"
#include "display/form_display.h"
#include "playback/playback_clock.h"
#include "playback/time_text.h"
#include "ui_form_main.h"

#include <QCoreApplication>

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

PlaybackState clockState(const TFormMain& form) {
    return {form.StartTime, form.Running, form.CueIndex, form.Tempo, form.TempoTime};
}

void setClockState(TFormMain& form, const PlaybackState& state) {
    form.StartTime = state.startTime;
    form.Running = state.running;
    form.CueIndex = state.cueIndex;
    form.Tempo = state.tempo;
    form.TempoTime = state.tempoTime;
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
    Timer1.stop(); // ticks never overlap; each end below decides whether it goes on

    PlaybackState state = clockState(*this);
    PanelRequests requests;
    const bool takeRequests = DisplayMode && FormDisplay;
    if (takeRequests)
        requests = takeRequestsFrom(*FormDisplay);
    const lumicue::TickStep step = lumicue::decideTick(state, takeRequests ? &requests : nullptr,
                                                       plat.monotonicMs(), cueModel.rows());
    if (takeRequests)
        giveRequestsBack(*FormDisplay, requests);
    // Written back before any message runs, so commands taken mid-tick see the new state.
    setClockState(*this, state);

    if (step.outcome == TickOutcome::StopRequested) {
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
        return;
    }

    // The row is copied now: the list may change while messages run below.
    const lumicue::CueRow row = cueModel.row(step.dueRow);
    QCoreApplication::processEvents();
    ui->ListView1->scrollTo(cueModel.index(step.dueRow, 0));
    if (step.outcome == TickOutcome::EndMark) {
        RunStopSteps();
        return;
    }

    const lumicue::OutgoingOptions options{ui->CheckBoxPre->isChecked(), ui->LEPre->text(),
                                           ui->CheckBoxCountChar->isChecked()};
    const QString outgoing = lumicue::applyRepeatRule(
        lumicue::composeOutgoingText(row.text, row.pre, options), ui->LECopy->text());
    ui->LECopy->setText(outgoing);
    if (FormDisplay) {
        FormDisplay->EditText2->setText(FormDisplay->EditText1->text());
        FormDisplay->EditText1->setText(outgoing);
    }

    if (step.outcome == TickOutcome::FiredLast)
        RunEndOfListSteps();
    else
        SelectRow(step.selectRow);
    QCoreApplication::processEvents();

    if (ui->CheckBoxSkip->isChecked())
        ui->CheckBoxSkip->setChecked(false);
    else if (lumicue::shouldSendFiredRow(row, false, TargetWindow != 0, OutputOn))
        SendTextTime(outgoing);

    // Read as it is now: a stop made during the send leaves the clock off.
    if (CueIndex != 0)
        Timer1.start();
}

void TFormMain::KeepDisplayPlace() {
    if (!FormDisplay)
        return;
    DisplayTop = FormDisplay->Place().y();
    DisplayLeft = FormDisplay->Place().x();
    DisplayWidth = FormDisplay->width();
}

void TFormMain::ResetStoppedClock() {
    Running = false;
    CueIndex = 0;
    Tempo = 1.0f;
    TempoTime = 0;
    Timer1.stop();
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
    CueIndex = 0;
    Tempo = 1.0f;
    TempoTime = 0;
    SelectRow(0);
    Running = false;
    ui->PanelTime->setText(lumicue::ValueToTimeText(0));
    setFontColor(ui->PanelTime, kBlack);
    KeepDisplayPlace();
    if (DisplayMode && FormDisplay) {
        FormDisplay->Timer1.setInterval(15000);
        FormDisplay->Timer1.start();
    }
    ui->CheckBoxDisplay->setEnabled(true);
}

void TFormMain::PanelTimeClick() {
    Running = false;
    if (Timer1.isActive()) {
        ResetStoppedClock();
        return;
    }

    StartTime = plat.monotonicMs();
    CueIndex = 0;
    Tempo = 1.0f;
    TempoTime = 0;
    Timer1.start();
    ui->PanelTime->setText(lumicue::ValueToTimeText(0));
    ui->PanelTime->setColors(kWhite, kBlue);
    if (!FormDisplay)
        return;
    TFormDisplay& panel = *FormDisplay;
    panel.EditText1->clear();
    panel.EditText2->clear();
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
}

void TFormMain::ButtonStartClick() {
    const int row = SelectedRow();
    const QString time = row < 0 ? QString() : lumicue::trimControlAndSpace(cueModel.row(row).time);
    if (time.isEmpty()) {
        CueIndex = 0;
        return;
    }
    DisplayMode = ui->CheckBoxDisplay->isChecked();
    ui->CheckBoxDisplay->setEnabled(false);
    CueIndex = row;
    QString error;
    const auto value = lumicue::TimeTextToValue(time, &error);
    if (!value) {
        dlg.showError(this, error);
        return;
    }
    Running = true;
    // The clock reads the row's time at once, so the row fires on the next tick.
    StartTime = plat.monotonicMs() - *value;
    if (DisplayMode)
        RunDisplayDetour(false);
}

void TFormMain::ButtonTimeSetClick() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    lumicue::CueRow stamped = cueModel.row(row);
    stamped.time = ui->PanelTime->text();
    cueModel.setRow(row, stamped);
    SelectRow(lumicue::nextRowWithText(cueModel.rows(), row));
    QCoreApplication::processEvents();
}

void TFormMain::Btn_SlowClick() {
    StartTime += 500;
}

void TFormMain::Btn_FastClick() {
    StartTime -= 500;
}

void TFormMain::Btn_TempoDownClick() {
    TempoTime = plat.monotonicMs();
    Tempo = lumicue::steppedTempo(Tempo, -0.1);
}

void TFormMain::Btn_TempoUpClick() {
    TempoTime = plat.monotonicMs();
    Tempo = lumicue::steppedTempo(Tempo, 0.1);
}
