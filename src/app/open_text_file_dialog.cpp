#include "app/open_text_file_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace lumicue {

OpenTextFileDialog::OpenTextFileDialog(QWidget* parent, const QString& filter,
                                       const QStringList& encodings)
    : QFileDialog(parent), filter_(filter) {
    setObjectName(QStringLiteral("OpenTextFileDialog1"));
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The filter names text files but carries no pattern: every file is listed. LRC lyrics
    // get an entry of their own (the match ignores case, so "SONG.LRC" is listed too).
    setNameFilters({filter + QStringLiteral(" (*)"), QStringLiteral("LRC files (*.lrc)"),
                    QStringLiteral("セットリスト (*.m3u8 *.m3u)")});
    // The encoding choice needs the Qt dialog; native dialogs cannot take extra widgets.
    setOption(QFileDialog::DontUseNativeDialog, true);
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("EncodingCombo"));
    encoding_->addItems(encodings);
    encoding_->setCurrentIndex(0);
    auto* label = new QLabel(QStringLiteral("エンコード:"), this);
    label->setBuddy(encoding_);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(encoding_, row, 1);
    }
}

QStringList OpenTextFileDialog::encodingNames() const {
    QStringList names;
    for (int i = 0; i < encoding_->count(); ++i)
        names.append(encoding_->itemText(i));
    return names;
}

int OpenTextFileDialog::encodingIndex() const {
    return encoding_->currentIndex();
}

void OpenTextFileDialog::setEncodingIndex(int index) {
    encoding_->setCurrentIndex(index);
}

} // namespace lumicue
