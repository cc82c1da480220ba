// TFormMain handlers of time shifting.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "playback/form_shift.h"
#include "playback/time_shift.h"

#include <QLineEdit>

// Moves the selected row's time by deltaMs and writes it back only when it converts; with no
// selection nothing happens.
void TFormMain::nudgeSelectedTime(std::int64_t deltaMs) {
    const int row = selectedRow();
    if (row < 0)
        return;
    const auto result = lumicue::shiftTimeText(GetItemLV(row, lumicue::kFieldTime), deltaMs);
    if (const auto* error = std::get_if<lumicue::ShiftError>(&result)) {
        dlg.showError(this, error->message);
        return;
    }
    SetItemLV(row, lumicue::kFieldTime, std::get<QString>(result));
}

void TFormMain::mnTimeMinusClick() {
    nudgeSelectedTime(-lumicue::kTimeNudgeMs);
}

void TFormMain::mnTimePlusClick() {
    nudgeSelectedTime(lumicue::kTimeNudgeMs);
}

void TFormMain::mnAllTimeShiftClick() {
    // Read through a lambda so the same collection can be taken once for the dialog and again
    // after it closes.
    const auto timeTexts = [this] {
        std::vector<QString> times;
        times.reserve(static_cast<std::size_t>(cueModel.size()));
        for (const lumicue::CueRow& row : cueModel.rows())
            times.push_back(row.time);
        return times;
    };
    const std::vector<QString> before = timeTexts();
    // firstTimedIndex tests for an empty string only, so a time of blanks counts as the first
    // timed row.
    const int first = lumicue::firstTimedIndex(before);
    if (first < 0)
        return;
    // Both fields start with the first row's time, so accepting without an edit gives a zero
    // shift.
    FormShift->LE_1st->setText(before[static_cast<std::size_t>(first)]);
    FormShift->LE_1stUpd->setText(before[static_cast<std::size_t>(first)]);
    if (dlg.runModal(*FormShift) != QDialog::Accepted)
        return;
    // Read the rows again: the clock and other handlers run while the dialog is open.
    const auto result = lumicue::shiftAllTimeTexts(timeTexts(), FormShift->LE_1st->text(),
                                                   FormShift->LE_1stUpd->text());
    if (const auto* error = std::get_if<lumicue::ShiftError>(&result)) {
        dlg.showError(this, error->message);
        return;
    }
    const auto& shifted = std::get<std::vector<QString>>(result);
    // Only rows whose text changed are written, so unchanged and passed-over rows raise no edit;
    // the loop covers the list as read after the dialog.
    for (int i = 0; i < static_cast<int>(shifted.size()); ++i)
        if (shifted[static_cast<std::size_t>(i)] != GetItemLV(i, lumicue::kFieldTime))
            SetItemLV(i, lumicue::kFieldTime, shifted[static_cast<std::size_t>(i)]);
}
