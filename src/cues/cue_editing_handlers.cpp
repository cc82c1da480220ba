// TFormMain handlers of saving and of the editing commands of the cue list.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "app/memo_text.h"
#include "app/work_keeper.h"
#include "cues/cue_editing.h"
#include "cues/file_stamp.h"
#include "cues/form_cut.h"
#include "cues/form_save.h"
#include "cues/lrc_file.h"
#include "cues/save_policy.h"
#include "cues/script_format.h"
#include "cues/script_save.h"
#include "ui_form_main.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

int lineLimitOf(const Ui::TFormMain& ui) {
    return lumicue::lineLimitFromText(ui.LEMax->text());
}

} // namespace

void TFormMain::BtnSaveClick() {
    if (const auto nothing = lumicue::nothingToSave(cueModel.rows())) {
        dlg.showError(this, *nothing);
        return;
    }
    const QString nameBefore = SaveFileName;
    if (SaveFileName.isEmpty() && !askFirstSaveName())
        return;
    while (QFileInfo::exists(SaveFileName)) {
        FormSave->LE_Org->setText(SaveFileName);
        FormSave->LE_Name->setText(SaveFileName);
        hide();
        const int result = dlg.runModal(*FormSave);
        show();
        if (result != QDialog::Accepted)
            return;
        if (FormSave->LE_Name->text() == FormSave->LE_Org->text())
            break;
        SaveFileName = FormSave->LE_Name->text();
    }
    if (lumicue::changedOnDisk(SaveFileName, nameBefore, SaveFileStamp,
                               lumicue::stampOf(SaveFileName)) &&
        !dlg.askYesNo(this, lumicue::changedOnDiskQuestion(SaveFileName))) {
        return;
    }
    lumicue::removeTrailingEmptyRows(cueModel);
    const lumicue::SaveOutcome outcome = lumicue::saveRows(SaveFileName, cueModel.rows());
    if (outcome.error) {
        // Keeping a name that failed (empty, or in a missing folder) would send every later
        // save straight into the same failure without asking for a name again.
        SaveFileName = nameBefore;
        dlg.showError(this, *outcome.error);
        return;
    }
    SaveFileStamp = outcome.stamp;
    LastFolder = QFileInfo(SaveFileName).absolutePath();
    rememberRecentFile(QFileInfo(SaveFileName).absoluteFilePath());
    Work->markSaved();
    dlg.showInformation(this, outcome.doneMessage);
}

bool TFormMain::askFirstSaveName() {
    auto* label = FormSave->findChild<QLabel*>(QStringLiteral("Label1"));
    const QString labelText = label ? label->text() : QString();
    if (label)
        label->setText(QStringLiteral("保存するファイル名を入れてください。"));
    FormSave->LE_Org->setText(LrcFileName);
    FormSave->LE_Name->setText(lumicue::firstSaveSuggestion(LrcFileName, LastFolder));
    hide();
    const int result = dlg.runModal(*FormSave);
    show();
    if (label)
        label->setText(labelText);
    if (result != QDialog::Accepted)
        return false;
    SaveFileName = FormSave->LE_Name->text();
    return true;
}

void TFormMain::Btn_EditClick() {
    auto undoable = Work->step(QStringLiteral("編集"));
    // With nothing in the list (the preparation view) the memo holds the only script text.
    if (!cueModel.isEmpty()) {
        lumicue::removeTrailingEmptyRows(cueModel);
        ui->Memo1->setPlainText(lumicue::scriptTextForMemo(cueModel));
        cueModel.clear();
    }
    ShowPreparationView();
}

void TFormMain::ListView1DblClick() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    ui->ListView1->setUpdatesEnabled(false);
    lumicue::joinWithNext(cueModel, row, lineLimitOf(*ui), CountIndex);
    for (int c = 0; c < lumicue::CueListModel::ColumnCount; ++c)
        ui->ListView1->resizeColumnToContents(c);
    ui->ListView1->setUpdatesEnabled(true);
}

void TFormMain::mnEditClick() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    FormCut->Memo1->setPlainText(cueModel.row(row).text);
    StepAside();
    const int result = dlg.runModal(*FormCut);
    if (result == QDialog::Accepted) {
        const QStringList lines = lumicue::splitScriptLines(lumicue::memoText(*FormCut->Memo1));
        lumicue::splitRow(cueModel, row, lines, lineLimitOf(*ui), CountIndex);
    }
    ComeBack();
}

void TFormMain::mnTimeSetClick() {
    const int row = SelectedRow();
    if (row >= 0)
        SetItemLV(row, lumicue::kFieldTime, lumicue::kUnsetTime);
}

void TFormMain::mnTimeClearClick() {
    const int row = SelectedRow();
    if (row >= 0)
        SetItemLV(row, lumicue::kFieldTime, QString());
}

void TFormMain::mnEndmarkClick() {
    lumicue::appendEndMark(cueModel);
}

void TFormMain::mnDispModeClick() {
    const int row = SelectedRow();
    if (row >= 0)
        SetItemLV(row, lumicue::kFieldMode, lumicue::kDisplayMode);
}

void TFormMain::mnWrtModeClick() {
    const int row = SelectedRow();
    if (row >= 0)
        SetItemLV(row, lumicue::kFieldMode, QString());
}

void TFormMain::mnAllDispClick() {
    lumicue::setModeOfTimedRows(cueModel, lumicue::kDisplayMode);
}

void TFormMain::mnAllWrtClick() {
    lumicue::setModeOfTimedRows(cueModel, QString());
}
