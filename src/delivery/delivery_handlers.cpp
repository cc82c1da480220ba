// TFormMain handlers of the target choice, the sends, manual sending and the output switch.
#include "app/app_dialogs.h"
#include "app/clickable_panel.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "delivery/counter.h"
#include "delivery/form_list.h"
#include "delivery/gui_output_look.h"
#include "delivery/injection.h"
#include "delivery/outgoing_text.h"
#include "delivery/target_identity.h"
#include "delivery/title_filter.h"
#include "display/form_display.h"
#include "ui_form_list.h"
#include "ui_form_main.h"

#include <QCoreApplication>
#include <algorithm>

using lumicue::platform::WindowHandle;

namespace {

void pumpMessages() {
    QCoreApplication::processEvents();
}

} // namespace

void TFormMain::setTargetButtonsEnabled(bool enabled) {
    for (QWidget* button : {ui->Btn_One, ui->Btn_Count, ui->Btn_An, ui->Btn_An2})
        button->setEnabled(enabled);
}

void TFormMain::UpdateOutputPanels() {
    using lumicue::OutputLook;
    const OutputLook look = TargetWindow == 0 ? OutputLook::NoTarget
                            : OutputOn        ? OutputLook::OutputOn
                                              : OutputLook::OutputOff;
    const bool mark = UndeliveredMark && TargetWindow != 0;
    lumicue::applyOutputLook(ui->PanelOut, look, mark);
    if (FormDisplay)
        lumicue::applyOutputLook(
            FormDisplay->findChild<ClickablePanel*>(QStringLiteral("PanelOut")), look, mark);
}

void TFormMain::Btn_SelClick() {
    setTargetButtonsEnabled(false);
    Timer2.stop();
    // The choice is open: show "no target" without touching the target until it closes.
    lumicue::applyOutputLook(ui->PanelOut, lumicue::OutputLook::NoTarget);
    if (FormDisplay)
        lumicue::applyOutputLook(
            FormDisplay->findChild<ClickablePanel*>(QStringLiteral("PanelOut")),
            lumicue::OutputLook::NoTarget);
    StepAside();

    auto& list = FormList->controls();
    int result = TFormList::ResultCancel;
    for (;;) {
        list.EditWin->setText(lumicue::TitleFilter);
        FormList->SetRows(
            lumicue::listTargetCandidates(plat.enumerateWindows(), lumicue::TitleFilter));
        result = dlg.runModal(*FormList);
        if (result != TFormList::ResultReread)
            break;
        const QString filter = lumicue::upperCaseSimple(list.EditWin->text());
        list.EditWin->setText(filter);
        lumicue::TitleFilter = filter;
    }

    ComeBack();

    const WindowHandle chosen =
        result == TFormList::ResultOK ? FormList->SelectedWindow() : WindowHandle{0};
    TargetWindow = chosen;
    TargetIdentity = plat.windowIdentity(chosen);
    if (chosen != 0)
        plat.watchWindow(chosen);
    OutputOn = chosen != 0;
    UndeliveredMark = false;
    if (chosen != 0) {
        setTargetButtonsEnabled(true);
        Timer2.start();
    }
    UpdateOutputPanels();
}

bool TFormMain::deliverText(WindowHandle target, const QString& text, bool fromClock,
                            QString* failureReason) {
    lumicue::InjectionHooks hooks;
    hooks.pump = pumpMessages;
    hooks.tabChecked = [this] { return ui->CheckBoxTAB->isChecked(); };
    hooks.enterChecked = [this] { return ui->CheckBoxEnter->isChecked(); };
    hooks.setForeground = [this](WindowHandle window) { SetForegroundWindowEx(window); };
    lumicue::InjectionResult result;
    if (target != 0 && !lumicue::isSameTarget(plat, target, TargetIdentity)) {
        // Closed, or its handle now names another program's window: nothing goes out.
        result = {lumicue::InjectionOutcome::TargetNotInFront,
                  QStringLiteral("送信先のウィンドウが見つかりません")};
    } else {
        result = lumicue::injectText(
            plat, target, text, fromClock ? lumicue::kSendTextTimeWaits : lumicue::kSendTextWaits,
            hooks);
    }
    if (result.delivered()) {
        if (UndeliveredMark) {
            UndeliveredMark = false;
            UpdateOutputPanels();
        }
        return true;
    }
    if (fromClock) {
        // The performance goes on: no dialog, but the performer sees the miss at once.
        ui->LECopy->setText(QStringLiteral("未送信: %1 / %2").arg(result.reason, text));
        UndeliveredMark = true;
        UpdateOutputPanels();
    } else if (failureReason) {
        *failureReason = result.reason;
    } else {
        showSendFailure(result.reason);
    }
    return false;
}

void TFormMain::showSendFailure(const QString& reason) {
    dlg.showError(this, QStringLiteral("送信できませんでした。\n%1").arg(reason));
}

bool TFormMain::SendText(const QString& text) {
    return deliverText(TargetWindow, text, false);
}

bool TFormMain::SendTextTime(const QString& text) {
    return deliverText(TargetWindow, text, true);
}

void TFormMain::SetForegroundWindowEx(WindowHandle window) {
    plat.setForegroundWindowEx(window);
}

void TFormMain::Btn_OneClick() {
    if (cueModel.isEmpty())
        return;
    const WindowHandle target = TargetWindow;
    for (QWidget* button :
         {ui->Btn_Clear, ui->Btn_Copy, ui->Btn_CopyStart, ui->Btn_One, ui->Btn_Count})
        button->setEnabled(false);
    pumpMessages();
    StepAside();

    const int current = std::max(SelectedRow(), 0);
    ui->ListView1->scrollTo(cueModel.index(current, 0));
    const QString previousCopy = ui->LECopy->text();
    const lumicue::OutgoingOptions options{ui->CheckBoxPre->isChecked(), ui->LEPre->text(),
                                           ui->CheckBoxCountChar->isChecked()};
    const QString text =
        lumicue::applyRepeatRule(lumicue::composeOutgoingText(cueModel.field(current, 1),
                                                              cueModel.field(current, 5), options),
                                 ui->LECopy->text());
    ui->LECopy->setText(text);

    // Walk to the next row with text; past the end, the first row, whatever it holds.
    for (int row = current + 1;; ++row) {
        if (row >= cueModel.size()) {
            SelectRow(0);
            break;
        }
        SelectRow(row);
        pumpMessages();
        if (!cueModel.field(row, 1).isEmpty())
            break;
    }

    pumpMessages();
    QString failure;
    const bool delivered = deliverText(target, text, false, &failure);
    ComeBack();
    for (QWidget* button : {ui->Btn_Clear, ui->Btn_Copy, ui->Btn_CopyStart})
        button->setEnabled(true);
    if (TargetWindow != 0) {
        ui->Btn_One->setEnabled(true);
        ui->Btn_Count->setEnabled(true);
    }
    if (!delivered) {
        // Nothing reached the audience: the same row goes next, and the repeat rule keeps
        // comparing with the last line that was really sent. A line the clock fired during the
        // press is newer than both and stays.
        SelectRow(current);
        if (ui->LECopy->text() == text)
            ui->LECopy->setText(previousCopy);
        showSendFailure(failure);
    }
}

void TFormMain::Btn_CopyClick() {
    if (cueModel.isEmpty())
        return;
    const int current = std::max(SelectedRow(), 0);
    ui->ListView1->scrollTo(cueModel.index(current, 0));
    const lumicue::OutgoingOptions options{ui->CheckBoxPre->isChecked(), ui->LEPre->text(),
                                           ui->CheckBoxCountChar->isChecked()};
    const QString text = lumicue::composeCopyText(cueModel.field(current, 1), options);
    ui->LECopy->setText(text);
    if (const auto error = plat.setClipboardText(text.toStdU16String())) {
        dlg.showError(this, QString::fromStdU16String(*error));
        return;
    }
    SelectRow(current + 1 < cueModel.size() ? current + 1 : 0);
}

void TFormMain::Btn_CountClick() {
    const std::int32_t value = lumicue::parseCounterValue(ui->EditCount->text());
    ui->EditCount->setText(QString::number(value));
    // A count that did not go out is offered again rather than skipped.
    if (!SendText(ui->EditCount->text()))
        return;
    ui->EditCount->setText(QString::number(static_cast<std::int64_t>(value) + 1));
}

void TFormMain::Btn_AnClick() {
    SendText(InfoText1);
}

void TFormMain::Btn_An2Click() {
    SendText(InfoText2);
}

void TFormMain::Btn_StartClick() {
    ui->Memo1->clear();
    cueModel.clear();
    ShowPreparationView();
}

void TFormMain::PanelOutClick() {
    if (TargetWindow == 0)
        return;
    OutputOn = !OutputOn;
    UpdateOutputPanels();
}

void TFormMain::Timer2Timer() {
    if (TargetWindow == 0 || lumicue::isSameTarget(plat, TargetWindow, TargetIdentity))
        return;
    Timer2.stop();
    TargetWindow = 0;
    TargetIdentity = {};
    OutputOn = false;
    setTargetButtonsEnabled(false);
    UpdateOutputPanels();
}
