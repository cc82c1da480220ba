// TFormMain handlers of the target choice, the sends, manual sending and the output switch.
#include "app/app_dialogs.h"
#include "app/clickable_panel.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "app/work_keeper.h"
#include "delivery/counter.h"
#include "delivery/form_list.h"
#include "delivery/gui_output_look.h"
#include "delivery/injection.h"
#include "delivery/outgoing_text.h"
#include "delivery/target_identity.h"
#include "delivery/title_filter.h"
#include "delivery/window_choice.h"
#include "display/form_display.h"
#include "show/one_touch.h"
#include "ui_form_list.h"
#include "ui_form_main.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <algorithm>

using lumicue::platform::WindowHandle;

namespace {

// Disables the buttons while a line goes out. A disabled button hands its focus to the next
// control ("時間セット"), where the performer's next Space would stamp a time instead of sending
// the next line: the focus waits nowhere during the send. Returns the button that had it, to
// give it back after.
QPointer<QWidget> holdButtons(QWidget* focus, std::initializer_list<QWidget*> held) {
    QPointer<QWidget> focused = focus;
    if (focused && std::find(held.begin(), held.end(), focused.data()) == held.end())
        focused = nullptr;
    if (focused)
        focused->clearFocus();
    for (QWidget* button : held)
        button->setEnabled(false);
    return focused;
}

} // namespace

void TFormMain::setTargetButtonsEnabled(bool enabled) {
    ui->Btn_One->setEnabled(enabled && showCommands.allowed(lumicue::Command::OneTouch).done);
    ui->Btn_Count->setEnabled(enabled && !oneTouchUnderWay);
    updateGuidanceButtons(enabled);
}

void TFormMain::updateOutputPanels() {
    lumicue::applyOutputLook(ui->PanelOut, lumicue::outputLookOf(showState),
                             showState.missedLines());
    ui->PanelOut->setToolTip(showState.alarm().isEmpty() ? ui->PanelOut->toolTip()
                                                         : showState.alarm());
    if (auto* check = ui->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBarDelivery")))
        check->setText(showState.held().isEmpty() ? showState.deliveryCheck() : showState.held());
}

void TFormMain::Btn_SelClick() {
    setTargetButtonsEnabled(false);
    Timer2.stop();
    // The choice is open: show "no target" without touching the target until it closes.
    showState.setChoosingTarget(true);
    stepAside();

    auto& list = FormList->controls();
    int result = TFormList::ResultCancel;
    for (;;) {
        list.EditWin->setText(titleFilter);
        auto rows = lumicue::listTargetCandidates(plat.enumerateWindows(), titleFilter);
        // The window in use most recently is offered first choice.
        const int recent = lumicue::describeCandidates(rows, plat);
        FormList->SetRows(rows, recent);
        result = dlg.runModal(*FormList);
        if (result != TFormList::ResultReread)
            break;
        const QString filter = lumicue::upperCaseSimple(list.EditWin->text());
        list.EditWin->setText(filter);
        titleFilter = filter;
    }

    comeBack();
    showState.setChoosingTarget(false);

    const WindowHandle chosen =
        result == TFormList::ResultOK ? FormList->SelectedWindow() : WindowHandle{0};
    lineSender->setTarget(chosen, plat.windowIdentity(chosen));
    if (chosen != 0) {
        plat.watchWindow(chosen);
        setTargetButtonsEnabled(true);
        Timer2.start();
    }
    updateOutputPanels();
}

void TFormMain::closeOwnPopups() {
    // A menu or an open combo list holds the keyboard; each close may reveal the one below.
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}

void TFormMain::queueManualSend(const QString& text, bool goAside,
                                std::function<void(const lumicue::InjectionResult&)> finished) {
    lumicue::SendJob job;
    job.text = text;
    job.target = lineSender->target();
    job.identity = lineSender->targetIdentity();
    job.waits = lumicue::kSendTextWaits;
    if (goAside)
        job.starting = [this, target = job.target] {
            // Without a target the keys go to the window in front, so the main window must
            // leave the front: hidden, since some managers (kwin) keep the focus on a lowered
            // window.
            if (target == 0)
                hide();
            else
                stepAside();
        };
    job.finished = [this, goAside,
                    finished = std::move(finished)](const lumicue::InjectionResult& result) {
        // Back first: the error is read with the window it belongs to.
        if (goAside)
            comeBack();
        if (finished)
            finished(result);
        if (!result.delivered())
            showSendFailure(result.reason);
    };
    lineSender->enqueue(std::move(job));
}

void TFormMain::queueClockSend(const QString& text, int row, std::uint64_t line) {
    auto known = std::make_shared<DueLine>();
    known->serial = line;
    queueClockSend(text, row, std::move(known));
}

void TFormMain::queueClockSend(const QString& text, int row, std::shared_ptr<DueLine> line) {
    lumicue::SendJob job;
    job.text = text;
    job.target = lineSender->target();
    job.identity = lineSender->targetIdentity();
    job.waits = lumicue::kSendTextTimeWaits;
    job.fromClock = true;
    const QString rowText = cueModel.field(row, lumicue::kFieldText);
    job.finished = [this, text, row, rowText, line](const lumicue::InjectionResult& result) {
        using Delivery = lumicue::ShowState::Delivery;
        const auto answer = [&](Delivery delivery) {
            if (line->serial != 0)
                showState.setDelivery(line->serial, delivery);
            else
                line->answer = delivery;
        };
        if (result.delivered()) {
            answer(Delivery::Delivered);
            return;
        }
        // Dropped: the performer switched output off or stopped the clock first.
        if (result.outcome == lumicue::InjectionOutcome::Dropped) {
            answer(Delivery::Shown);
            return;
        }
        answer(Delivery::Missed);
        markMissedLine(row, rowText, text, result.reason);
    };
    lineSender->enqueue(std::move(job));
}

void TFormMain::markMissedLine(int row, const QString& rowText, const QString& text,
                               const QString& reason) {
    // The performance goes on: no dialog, but the row says 未送信 and the panels count the miss
    // and say why until the performer acknowledges it.
    if (row >= 0 && row < cueModel.size() && cueModel.field(row, lumicue::kFieldText) == rowText)
        cueModel.setMissed(row, true);
    lineSender->noteMissedLine(QStringLiteral("未送信: %1（%2）").arg(text, reason));
    // Only over the line itself: a newer line shown meanwhile stays.
    if (ui->LECopy->text() == text)
        ui->LECopy->setText(QStringLiteral("未送信: %1 / %2").arg(reason, text));
}

void TFormMain::publishDueLineNow() {
    dueLineTimer.stop();
    if (const auto publish = std::exchange(dueLinePublish, nullptr))
        publish();
}

std::uint64_t TFormMain::publishLines(int row, const QString& text,
                                      lumicue::ShowState::Delivery delivery) {
    // Lines reach the show state in the order they fired.
    publishDueLineNow();
    QString next;
    for (int r = row + 1; r < cueModel.size(); ++r) {
        const QString candidate = cueModel.field(r, lumicue::kFieldText);
        if (!candidate.isEmpty() && candidate != lumicue::kEndMarkText) {
            next = candidate;
            break;
        }
    }
    return showState.setLines(row, showState.currentLine(), text, next, delivery);
}

void TFormMain::showSendFailure(const QString& reason) {
    dlg.showError(this, QStringLiteral("送信できませんでした。\n%1").arg(reason));
}

void TFormMain::SendText(const QString& text) {
    queueManualSend(text, false);
}

void TFormMain::SendTextTime(const QString& text) {
    queueClockSend(text, -1);
}

void TFormMain::setForegroundWindowEx(WindowHandle window) {
    plat.setForegroundWindowEx(window);
}

lumicue::CommandAnswer TFormMain::oneTouch() {
    if (cueModel.isEmpty())
        return {false, QStringLiteral("台本の行がありません。")};
    oneTouchUnderWay = true;
    const QPointer<QWidget> focused =
        holdButtons(focusWidget(),
                    {ui->Btn_Clear, ui->Btn_Copy, ui->Btn_CopyStart, ui->Btn_One, ui->Btn_Count});
    const lumicue::OutgoingOptions options{ui->CheckBoxPre->isChecked(), ui->LEPre->text(),
                                           ui->CheckBoxCountChar->isChecked()};
    const lumicue::OneTouchStep step =
        lumicue::planOneTouch(cueModel.rows(), selectedRow(), options, ui->LECopy->text());
    ui->ListView1->scrollTo(cueModel.index(step.row, 0));
    ui->LECopy->setText(step.text);
    const std::uint64_t line =
        publishLines(step.row, step.text, lumicue::ShowState::Delivery::Pending);
    selectRow(step.nextRow);

    queueManualSend(step.text, true, [=, this](const lumicue::InjectionResult& result) {
        oneTouchUnderWay = false;
        for (QWidget* button : {ui->Btn_Clear, ui->Btn_CopyStart})
            button->setEnabled(true);
        updateCommandButtons();
        ui->Btn_Count->setEnabled(lineSender->target() != 0);
        // Whatever the window's activation picked meanwhile, the focus was the performer's.
        if (focused && focused->isEnabled())
            focused->setFocus(Qt::OtherFocusReason);
        showState.setDelivery(line, result.delivered() ? lumicue::ShowState::Delivery::Delivered
                                                       : lumicue::ShowState::Delivery::Missed);
        const lumicue::OneTouchOutcome outcome = lumicue::afterOneTouch(
            step, result.delivered(), cueModel.field(step.row, lumicue::kFieldText),
            ui->LECopy->text());
        if (outcome.clearMissed)
            cueModel.setMissed(step.row, false);
        if (outcome.selectRow >= 0)
            selectRow(outcome.selectRow);
        if (outcome.copy)
            ui->LECopy->setText(*outcome.copy);
    });
    return {true, {}};
}

lumicue::CommandAnswer TFormMain::copyLine() {
    if (cueModel.isEmpty())
        return {false, QStringLiteral("台本の行がありません。")};
    const int current = std::max(selectedRow(), 0);
    ui->ListView1->scrollTo(cueModel.index(current, 0));
    const lumicue::OutgoingOptions options{ui->CheckBoxPre->isChecked(), ui->LEPre->text(),
                                           ui->CheckBoxCountChar->isChecked()};
    const QString text =
        lumicue::composeCopyText(cueModel.field(current, lumicue::kFieldText), options);
    ui->LECopy->setText(text);
    const int next = current + 1 < cueModel.size() ? current + 1 : 0;
    if (lineSender->clipboardInUse()) {
        // A line on its way holds the clipboard: the copy waits its turn behind it.
        lumicue::SendJob job;
        job.text = text;
        job.clipboardOnly = true;
        job.finished = [this](const lumicue::InjectionResult& result) {
            if (!result.delivered())
                dlg.showError(this, result.reason);
        };
        lineSender->enqueue(std::move(job));
        selectRow(next);
        return {true, {}};
    }
    if (const auto error = plat.setClipboardText(text.toStdU16String())) {
        const QString reason = QString::fromStdU16String(*error);
        dlg.showError(this, reason);
        return {false, reason};
    }
    selectRow(next);
    return {true, {}};
}

void TFormMain::Btn_CountClick() {
    const std::int32_t value = lumicue::parseCounterValue(ui->EditCount->text());
    const QString sent = QString::number(value);
    const QString next = QString::number(static_cast<std::int64_t>(value) + 1);
    // Counted on at the press, so a second press while this one waits sends the next number.
    ui->EditCount->setText(next);
    queueManualSend(sent, false, [this, sent, next](const lumicue::InjectionResult& result) {
        // A count that did not go out is offered again rather than skipped.
        if (!result.delivered() && ui->EditCount->text() == next)
            ui->EditCount->setText(sent);
    });
}

void TFormMain::Btn_AnClick() {
    if (!InfoText1.isEmpty()) // never an empty comment
        SendText(InfoText1);
}

void TFormMain::Btn_An2Click() {
    if (!InfoText2.isEmpty())
        SendText(InfoText2);
}

lumicue::CommandAnswer TFormMain::restart() {
    // The next song must not be played by this song's clock.
    stopClock();
    // Undoable, and the last song's save name is not offered for the next one.
    auto undoable = workKeeper->step(QStringLiteral("最初から"));
    ui->Memo1->clear();
    cueModel.clear();
    forgetDueLine();
    showState.clearLines();
    showPreparationView();
    document.forgetFiles();
    return {true, {}};
}

lumicue::CommandAnswer TFormMain::switchOutput(bool on) {
    lineSender->setOutputOn(on);
    updateOutputPanels();
    return {true, {}};
}

void TFormMain::Timer2Timer() {
    const WindowHandle target = lineSender->target();
    if (target == 0 || lumicue::isSameTarget(plat, target, lineSender->targetIdentity()))
        return;
    Timer2.stop();
    lineSender->targetLost();
    setTargetButtonsEnabled(false);
}
