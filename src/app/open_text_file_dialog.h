#pragma once
// An open-file dialog with an extra "encoding" choice under the file list.

#include <QFileDialog>

class QComboBox;

namespace lumicue {

class OpenTextFileDialog : public QFileDialog {
    Q_OBJECT
public:
    OpenTextFileDialog(QWidget* parent, const QString& filter, const QStringList& encodings);
    int encodingIndex() const;

private:
    QComboBox* encoding_ = nullptr;
};

} // namespace lumicue
