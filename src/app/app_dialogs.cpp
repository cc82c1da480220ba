#include "app/app_dialogs.h"

#include "app/open_text_file_dialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace lumicue {

void AppDialogs::showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("エラー"), text);
}

void AppDialogs::showInformation(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("情報"), text);
}

bool AppDialogs::askYesNo(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QStringLiteral("確認"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int AppDialogs::runModal(QDialog& dialog) {
    return dialog.exec();
}

std::optional<OpenFileChoice> AppDialogs::chooseTextFile(OpenTextFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return OpenFileChoice{dialog.selectedFiles().front(), dialog.encodingIndex()};
}

QString AppDialogs::chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

} // namespace lumicue
