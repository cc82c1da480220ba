#pragma once
// An open-file dialog with an extra "encoding" choice under the file list. One is made when
// the main window is created and kept, so the folder and the encoding chosen last stay
// chosen for the next file.

#include <QFileDialog>

class QComboBox;

namespace lumicue {

class OpenTextFileDialog : public QFileDialog {
    Q_OBJECT
public:
    OpenTextFileDialog(QWidget* parent, const QString& filter, const QStringList& encodings);
    QString filterText() const { return filter_; }
    QStringList encodingNames() const;
    int encodingIndex() const;
    void setEncodingIndex(int index);

private:
    QString filter_;
    QComboBox* encoding_ = nullptr;
};

} // namespace lumicue
