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
#include "cues/gui_list_columns.h"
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
    lumicue::SaveQuestions ask;
    ask.firstName = [this](const QString& lrcFileName, const QString& offered) {
        return askFirstSaveName(lrcFileName, offered);
    };
    ask.existingName = [this](const QString& name) -> std::optional<QString> {
        FormSave->LE_Org->setText(name);
        FormSave->LE_Name->setText(name);
        hide();
        const int result = dlg.runModal(*FormSave);
        show();
        if (result != QDialog::Accepted)
            return std::nullopt;
        return FormSave->LE_Name->text();
    };
    ask.confirm = [this](const QString& question) { return dlg.askYesNo(this, question); };
    const lumicue::SaveResult result =
        lumicue::saveDocument(document, cueModel.rows(), lastFolder, ask);
    using Outcome = lumicue::SaveResult::Outcome;
    if (result.outcome == Outcome::Cancelled)
        return;
    if (result.outcome == Outcome::Refused) {
        dlg.showError(this, result.message);
        return;
    }
    // The list itself loses the trailing empty rows the file was written without.
    lumicue::removeTrailingEmptyRows(cueModel);
    if (result.outcome == Outcome::Failed) {
        dlg.showError(this, result.message);
        return;
    }
    lastFolder = QFileInfo(document.SaveFileName).absolutePath();
    rememberRecentFile(QFileInfo(document.SaveFileName).absoluteFilePath());
    workKeeper->markSaved();
    dlg.showInformation(this, result.message);
}

std::optional<QString> TFormMain::askFirstSaveName(const QString& lrcFileName,
                                                   const QString& offered) {
    auto* label = FormSave->findChild<QLabel*>(QStringLiteral("Label1"));
    const QString labelText = label ? label->text() : QString();
    if (label)
        label->setText(QStringLiteral("保存するファイル名を入れてください。"));
    FormSave->LE_Org->setText(lrcFileName);
    FormSave->LE_Name->setText(offered);
    hide();
    const int result = dlg.runModal(*FormSave);
    show();
    if (label)
        label->setText(labelText);
    if (result != QDialog::Accepted)
        return std::nullopt;
    return FormSave->LE_Name->text();
}

void TFormMain::Btn_EditClick() {
    auto undoable = workKeeper->step(QStringLiteral("編集"));
    // With nothing in the list (the preparation view) the memo holds the only script text.
    if (!cueModel.isEmpty()) {
        lumicue::removeTrailingEmptyRows(cueModel);
        ui->Memo1->setPlainText(lumicue::scriptTextForMemo(cueModel));
        cueModel.clear();
    }
    showPreparationView();
}

void TFormMain::ListView1DblClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    ui->ListView1->setUpdatesEnabled(false);
    lumicue::joinWithNext(cueModel, row, lineLimitOf(*ui), CountIndex);
    Columns->fit();
    ui->ListView1->setUpdatesEnabled(true);
}

void TFormMain::mnEditClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    FormCut->Memo1->setPlainText(cueModel.row(row).text);
    stepAside();
    const int result = dlg.runModal(*FormCut);
    if (result == QDialog::Accepted) {
        const QStringList lines = lumicue::splitScriptLines(lumicue::memoText(*FormCut->Memo1));
        lumicue::splitRow(cueModel, row, lines, lineLimitOf(*ui), CountIndex);
    }
    comeBack();
}

void TFormMain::mnTimeSetClick() {
    const int row = selectedRow();
    if (row >= 0)
        SetItemLV(row, lumicue::kFieldTime, lumicue::kUnsetTime);
}

void TFormMain::mnTimeClearClick() {
    const int row = selectedRow();
    if (row >= 0)
        SetItemLV(row, lumicue::kFieldTime, QString());
}

void TFormMain::mnEndmarkClick() {
    lumicue::appendEndMark(cueModel);
}

void TFormMain::mnDispModeClick() {
    const int row = selectedRow();
    if (row >= 0)
        SetItemLV(row, lumicue::kFieldMode, lumicue::kDisplayMode);
}

void TFormMain::mnWrtModeClick() {
    const int row = selectedRow();
    if (row >= 0)
        SetItemLV(row, lumicue::kFieldMode, QString());
}

void TFormMain::mnAllDispClick() {
    lumicue::setModeOfTimedRows(cueModel, lumicue::kDisplayMode);
}

void TFormMain::mnAllWrtClick() {
    lumicue::setModeOfTimedRows(cueModel, QString());
}
