// TFormMain handlers of the cue list and of the script import.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/memo_text.h"
#include "app/open_text_file_dialog.h"
#include "app/work_keeper.h"
#include "cues/file_stamp.h"
#include "cues/gui_list_columns.h"
#include "cues/lrc_file.h"
#include "cues/memo_file.h"
#include "cues/script_file.h"
#include "cues/script_format.h"
#include "setlist/setlist_file.h"
#include "setlist/setlist_model.h"
#include "ui_form_main.h"

#include <QFileInfo>
#include <QHeaderView>

using lumicue::CueListModel;

void TFormMain::ReSetListView(int row) {
    if (row < 0 || row >= cueModel.size())
        return;
    lumicue::CueRow value = cueModel.row(row);
    lumicue::recomputeRow(value, lumicue::lineLimitFromText(ui->LEMax->text()), CountIndex);
    cueModel.setRow(row, value);
}

QString TFormMain::GetCountChar() {
    return lumicue::takeCountMark(CountIndex);
}

void TFormMain::clearCountChar() {
    CountIndex = 1;
}

QString TFormMain::GetItemLV(int row, int field) {
    return cueModel.field(row, field);
}

void TFormMain::SetItemLV(int row, int field, const QString& text) {
    cueModel.setField(row, field, text);
}

void TFormMain::ButtonCountClick() {
    clearCountChar();
    for (int row = 0; row < cueModel.size(); ++row)
        ReSetListView(row);
}

int TFormMain::selectedRow() const {
    const auto rows = ui->ListView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void TFormMain::selectRow(int row) {
    if (row < 0 || row >= cueModel.size()) {
        ui->ListView1->clearSelection();
        return;
    }
    const QModelIndex index = cueModel.index(row, 0);
    ui->ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
    ui->ListView1->scrollTo(index);
}

bool TFormMain::loadScriptFile(const QString& path, int encodingIndex) {
    if (lumicue::isSetlistFileName(path))
        return openSetlistFile(path, encodingIndex);
    // A drop has no choice of its own: the encoding chosen last in "読込み" stands.
    const int chosen = encodingIndex < 0 ? openDialog().encodingIndex() : encodingIndex;
    auto result = lumicue::readFileForMemo(path, chosen);
    if (auto* error = std::get_if<lumicue::ReadError>(&result)) {
        dlg.showError(this, error->message);
        return false;
    }
    auto& read = std::get<lumicue::MemoFileText>(result).content;
    // Only a file that was read replaces the list, and the step can be undone.
    auto undoable =
        workKeeper->step(encodingIndex < 0 ? QStringLiteral("ドロップ") : QStringLiteral("読込み"));
    cueModel.clear();
    showPreparationView();
    ui->Memo1->setPlainText(read.text);
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // Saving the converted text over the LRC file would lose its tags: no save target yet.
    document.SaveFileName = read.lrc ? QString() : fullPath;
    document.saveFileStamp = lumicue::stampOf(document.SaveFileName);
    document.lrcFileName = read.lrc ? fullPath : QString();
    lastFolder = QFileInfo(fullPath).absolutePath();
    rememberRecentFile(fullPath);
    setlistModel->noteOpened(fullPath, QString());
    workKeeper->markOpened();
    QString status = QStringLiteral("%1 を読み込みました（文字コード: %2）。")
                         .arg(QFileInfo(fullPath).fileName(),
                              std::get<lumicue::MemoFileText>(result).encodingLabel);
    if (read.lrc)
        status += QStringLiteral(" LRC から変換しました。") + lumicue::lrcLeftOutNotice(*read.lrc);
    showStatus(status);
    if (!read.notice.isEmpty())
        dlg.showInformation(this, read.notice);
    return true;
}

void TFormMain::Btn_ReadClick() {
    if (!lastFolder.isEmpty())
        openDialog().setDirectory(lastFolder);
    const auto choice = dlg.chooseTextFile(openDialog());
    if (!choice)
        return;
    loadScriptFile(choice->path, choice->encodingIndex);
}

void TFormMain::Btn_ClearClick() {
    auto undoable = workKeeper->step(QStringLiteral("クリア"));
    ui->Memo1->setPlainText(QString());
}

void TFormMain::Btn_CopyStartClick() {
    // Not toPlainText(): it also turns no-break spaces into plain ones, which the trim would
    // then drop. The document's block separators are line breaks to the import, as they are
    // to lumicue-script, so both make the same rows of the same file.
    QString text = lumicue::memoText(*ui->Memo1);
    if (text.isEmpty())
        return;
    auto undoable = workKeeper->step(QStringLiteral("準備完了"));
    // LRC pasted into the memo becomes rows as an .lrc file would; the memo keeps the LRC.
    if (lumicue::looksLikeLrc(text)) {
        const lumicue::LrcScript lrc =
            lumicue::convertLrcToScript(lumicue::normalizeLineBreaks(text));
        text = lrc.text;
        showStatus(QStringLiteral("メモの LRC を変換して取り込みました。") +
                   lumicue::lrcLeftOutNotice(lrc));
    }
    clearCountChar();
    ui->ListView1->setUpdatesEnabled(false);
    std::vector<lumicue::CueRow> rows = cueModel.rows();
    auto imported = lumicue::importScript(text, lumicue::lineLimitFromText(ui->LEMax->text()));
    rows.insert(rows.end(), std::make_move_iterator(imported.begin()),
                std::make_move_iterator(imported.end()));
    cueModel.resetRows(std::move(rows));
    Columns->fit(1);
    showSendingView();
    selectRow(0);
    ui->ListView1->setUpdatesEnabled(true);
    clearCountChar();
}
