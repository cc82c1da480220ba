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
#include "cues/script_format.h"
#include "cues/script_save.h"
#include "ui_form_main.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

constexpr int kFieldTime = 4;
constexpr int kFieldMode = 6;

int lineLimitOf(const Ui::TFormMain& ui) {
    return lumicue::lineLimitFromText(ui.LEMax->text());
}

} // namespace

void TFormMain::BtnSaveClick() {
    // An empty list would overwrite the script with nothing: in the preparation view the list
    // is always empty, and the file is still the only copy of the script.
    if (lumicue::rowCountWithoutTrailingEmpty(cueModel.rows()) == 0) {
        dlg.showError(this, QStringLiteral("保存する行がありません。ファイルは変更していません。\n"
                                           "「準備完了」で取り込んでから保存してください。"));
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
    // Another program (an editor, a second copy of the script) wrote the file since we read
    // or saved it: the one question that stays.
    const lumicue::FileStamp onDisk = lumicue::stampOf(SaveFileName);
    if (SaveFileName == nameBefore && SaveFileStamp.exists && onDisk.exists &&
        !(onDisk == SaveFileStamp) &&
        !dlg.askYesNo(this, QStringLiteral("%1\nは読み込んだ後に変更されています。"
                                           "上書きしますか？")
                                .arg(SaveFileName))) {
        return;
    }
    lumicue::removeTrailingEmptyRows(cueModel);
    // A ".lrc" name gets LRC, which holds only the timed rows that are sent.
    int leftOut = 0;
    std::optional<QString> error;
    if (lumicue::isLrcFileName(SaveFileName)) {
        const auto written = lumicue::writeLrcFile(SaveFileName, cueModel.rows());
        error = written.error;
        leftOut = written.leftOut;
    } else {
        error = lumicue::writeScriptFile(SaveFileName, cueModel.rows());
    }
    if (error) {
        // Keeping a name that failed (empty, or in a missing folder) would send every later
        // save straight into the same failure without asking for a name again.
        SaveFileName = nameBefore;
        dlg.showError(this, *error);
        return;
    }
    SaveFileStamp = lumicue::stampOf(SaveFileName);
    LastFolder = QFileInfo(SaveFileName).absolutePath();
    rememberRecentFile(QFileInfo(SaveFileName).absoluteFilePath());
    Work->markSaved();
    QString done = QStringLiteral("保存しました。\n") + SaveFileName;
    if (leftOut > 0)
        done += u'\n' + lumicue::lrcLeftOutMessage(leftOut);
    dlg.showInformation(this, done);
}

bool TFormMain::askFirstSaveName() {
    // The script came from an LRC file: offer a text file beside it instead.
    QString suggestion = LrcFileName;
    if (lumicue::isLrcFileName(suggestion))
        suggestion.chop(4);
    if (!suggestion.isEmpty())
        suggestion += QStringLiteral(".txt");
    else if (!LastFolder.isEmpty())
        suggestion = LastFolder + u'/'; // the name is the user's to give
    auto* label = FormSave->findChild<QLabel*>(QStringLiteral("Label1"));
    const QString labelText = label ? label->text() : QString();
    if (label)
        label->setText(QStringLiteral("保存するファイル名を入れてください。"));
    FormSave->LE_Org->setText(LrcFileName);
    FormSave->LE_Name->setText(suggestion);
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
        SetItemLV(row, kFieldTime, lumicue::kUnsetTime);
}

void TFormMain::mnTimeClearClick() {
    const int row = SelectedRow();
    if (row >= 0)
        SetItemLV(row, kFieldTime, QString());
}

void TFormMain::mnEndmarkClick() {
    lumicue::appendEndMark(cueModel);
}

void TFormMain::mnDispModeClick() {
    const int row = SelectedRow();
    if (row >= 0)
        SetItemLV(row, kFieldMode, lumicue::kDisplayMode);
}

void TFormMain::mnWrtModeClick() {
    const int row = SelectedRow();
    if (row >= 0)
        SetItemLV(row, kFieldMode, QString());
}

void TFormMain::mnAllDispClick() {
    lumicue::setModeOfTimedRows(cueModel, lumicue::kDisplayMode);
}

void TFormMain::mnAllWrtClick() {
    lumicue::setModeOfTimedRows(cueModel, QString());
}
