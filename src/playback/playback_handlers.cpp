#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "cues/time_text.h"
#include "delivery/outgoing_text.h"
#include "display/form_display.h"
#include "playback/clock_look.h"
#include "playback/playback_clock.h"
#include "show/fired_line.h"
#include "ui_form_main.h"

using lumicue::TickOutcome;

void TFormMain::Timer1Timer() {
    // The panel's requests count only while it stands in for this window.
    const lumicue::TickStep step = playClock.tick(cueModel.rows(), sendLeadMs(), DisplayMode);

    if (step.outcome == TickOutcome::StopRequested) {
        // The performer stopped the clock: its lines that have not pressed a key stay unsent.
        lineSender->dropClockLines();
        runStopSteps();
        return;
    }

    // The clock panels follow the show state, which the clock has just set.
    if (step.outcome == TickOutcome::Counting || step.outcome == TickOutcome::Waiting)
        return;

    const int firedRow = step.dueRow;
    const lumicue::CueRow row = cueModel.row(firedRow);
    ui->ListView1->scrollTo(cueModel.index(firedRow, 0));
    if (step.outcome == TickOutcome::EndMark) {
        runStopSteps();
        return;
    }

    const lumicue::OutgoingOptions options{ui->CheckBoxPre->isChecked(), ui->LEPre->text(),
                                           ui->CheckBoxCountChar->isChecked()};
    const QString outgoing = lumicue::applyRepeatRule(
        lumicue::composeOutgoingText(row.text, row.pre, options), ui->LECopy->text());
    ui->LECopy->setText(outgoing);

    if (step.outcome == TickOutcome::FiredLast)
        runEndOfListSteps();
    else
        selectRow(step.selectRow);

    const bool skip = ui->CheckBoxSkip->isChecked();
    ui->CheckBoxSkip->setChecked(false); // one row only
    const lumicue::FiredLineFate fate = lumicue::fateOfFiredRow(
        row, skip, showState.target(), lineSender->outputOn(), lineSender->stopped());
    // With a lead the line fired early so that its Enter lands on its time: the panels and the
    // overlay take it at that time, not when its send starts.
    auto line = std::make_shared<DueLine>();
    const auto publish = [this, firedRow, outgoing, delivery = fate.delivery, line] {
        line->serial = publishLines(firedRow, outgoing, delivery);
        if (line->answer)
            showState.setDelivery(line->serial, *line->answer);
    };
    const int lead = sendLeadMs();
    if (lead > 0) {
        publishDueLineNow();
        dueLinePublish = publish;
        dueLineTimer.start(lead);
    } else {
        publish();
    }
    if (fate.delivery == lumicue::ShowState::Delivery::Pending) // behind any send under way
        queueClockSend(outgoing, firedRow, line);
    else if (fate.delivery == lumicue::ShowState::Delivery::Missed)
        markMissedLine(firedRow, row.text, outgoing, fate.missReason);
}

void TFormMain::armDueTick() {
    playClock.armDue(cueModel.rows(), sendLeadMs());
}

int TFormMain::sendLeadMs() {
    if (!ui->CheckBoxLeadAuto->isChecked())
        return ui->SpinLead->value();
    return lineSender->sendLeadEstimateMs(ui->CheckBoxTAB->isChecked(),
                                          ui->CheckBoxEnter->isChecked());
}

void TFormMain::followListEdits() {
    // Rows are addressed by position: without this, an edit before the next row would make the
    // clock skip a line or send one twice.
    connect(&cueModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (!playClock.playing())
                    return;
                const int count = last - first + 1;
                playClock.state().cueIndex = lumicue::cueIndexAfterInsert(
                    playClock.state().cueIndex, first, count, cueModel.size() - count);
                armDueTick();
            });
    connect(&cueModel, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (!playClock.playing())
                    return;
                playClock.state().cueIndex = lumicue::cueIndexAfterRemove(
                    playClock.state().cueIndex, first, last - first + 1);
                playClock.state().cueIndex =
                    lumicue::timedRowFrom(cueModel.rows(), playClock.state().cueIndex);
                armDueTick();
            });
    // A next row whose time was cleared would fire at once; the clock passes over it instead.
    connect(&cueModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (!playClock.playing() || playClock.state().cueIndex < from.row() ||
                    playClock.state().cueIndex > to.row())
                    return;
                playClock.state().cueIndex =
                    lumicue::timedRowFrom(cueModel.rows(), playClock.state().cueIndex);
                armDueTick();
            });
    // A list replaced as a whole has no row to stay on: nothing of it plays by the old position.
    connect(&cueModel, &QAbstractItemModel::modelReset, this, [this] {
        if (playClock.playing())
            stopClock();
    });
}

void TFormMain::stopClock() {
    if (playClock.counting())
        switchClock();
    else
        playClock.stop();
}

void TFormMain::keepDisplayPlace() {
    if (!FormDisplay)
        return;
    DisplayTop = FormDisplay->Place().y();
    DisplayLeft = FormDisplay->Place().x();
    DisplayWidth = FormDisplay->width();
}

void TFormMain::resetStoppedClock() {
    playClock.stop();
    keepDisplayPlace();
    ui->CheckBoxDisplay->setEnabled(true);
    showTempo();
}

void TFormMain::runStopSteps() {
    resetStoppedClock();
    if (FormDisplay) {
        FormDisplay->Timer1.setInterval(1000);
        FormDisplay->Timer1.start();
    }
}

void TFormMain::runEndOfListSteps() {
    showTempo();
    selectRow(0);
    keepDisplayPlace();
    if (DisplayMode && FormDisplay) {
        FormDisplay->Timer1.setInterval(15000);
        FormDisplay->Timer1.start();
    }
    ui->CheckBoxDisplay->setEnabled(true);
}

lumicue::CommandAnswer TFormMain::switchClock() {
    if (playClock.counting()) {
        lineSender->dropClockLines();
        resetStoppedClock();
        return {true, {}};
    }

    playClock.startCounting();
    // A new run of the clock shows none of the last run's lines.
    forgetDueLine();
    showState.clearLines();
    if (!FormDisplay)
        return {true, {}};
    TFormDisplay& panel = *FormDisplay;
    // Nothing kept yet: the panel stays where the toolkit put it, at its design width.
    if (DisplayWidth > 0) {
        panel.move(DisplayLeft, DisplayTop);
        panel.resize(DisplayWidth, panel.height());
    }
    return {true, {}};
}

lumicue::CommandAnswer TFormMain::startFromSelectedRow() {
    const int row = selectedRow();
    const QString time = row < 0 ? QString() : lumicue::trimControlAndSpace(cueModel.row(row).time);
    if (time.isEmpty()) {
        // Mid-show this would send every passed row again; only a row the performer picks
        // takes playback back.
        if (!playClock.playing())
            playClock.state().cueIndex = 0;
        return {false, QStringLiteral("時間のある行が選ばれていません。")};
    }
    // Up already, the panel goes on standing in for the window whatever "モード" says.
    const bool panelUp = FormDisplay && FormDisplay->Showing();
    DisplayMode = ui->CheckBoxDisplay->isChecked() || panelUp;
    ui->CheckBoxDisplay->setEnabled(false);
    playClock.state().cueIndex = row;
    QString error;
    const auto value = lumicue::TimeTextToValue(time, &error);
    if (!value) {
        dlg.showError(this, error);
        return {false, error};
    }
    // The clock reads the row's time at once, so the row fires at once.
    playClock.playFrom(row, *value);
    // The panel's modal loop would hold the command until the panel closes: a key or a remote
    // request is answered first, and the panel opens right after.
    if (DisplayMode && !panelUp)
        displayDetourSoon.start();
    return {true, {}};
}

void TFormMain::ButtonTimeSetClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    lumicue::CueRow stamped = cueModel.row(row);
    stamped.time = lumicue::clockLookOf(showState).text;
    cueModel.setRow(row, stamped);
    selectRow(lumicue::nextRowWithText(cueModel.rows(), row));
    // Kept as it is, but a stamp of the stopped clock is rarely what was meant: say so.
    const QString stoppedNote = QStringLiteral("時計が止まっているため");
    if (!playClock.counting())
        showStatus(stoppedNote + QStringLiteral("、%1 行目の時間は %2 になりました。時計をクリック"
                                                "して動かしてから押すと、その時の時間が入ります。")
                                     .arg(row + 1)
                                     .arg(stamped.time));
    else if (statusText().startsWith(stoppedNote))
        showStatus(QString());
}

lumicue::CommandAnswer TFormMain::shiftClock(int ms) {
    playClock.shift(ms);
    armDueTick();
    return {true, {}};
}

lumicue::CommandAnswer TFormMain::stepTempo(double step) {
    playClock.stepTempo(step);
    armDueTick();
    return {true, {}};
}
