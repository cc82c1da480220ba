#pragma once
// Every modal interaction goes through here, so GUI tests can answer dialogs without a user.

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace lumicue {

class OpenTextFileDialog;

struct OpenFileChoice {
    QString path;
    int encodingIndex = 0; // index into the offered encodings
};

class AppDialogs {
public:
    virtual ~AppDialogs() = default;
    // The standard error box.
    virtual void showError(QWidget* parent, const QString& text);
    virtual void showInformation(QWidget* parent, const QString& text);
    // A yes/no question, "いいえ" preselected; true for yes.
    virtual bool askYesNo(QWidget* parent, const QString& text);
    // Runs a modal dialog and returns its result code (QDialog::Accepted / Rejected).
    virtual int runModal(QDialog& dialog);
    // Runs the open-file dialog with its choice of text encoding; nothing when cancelled.
    virtual std::optional<OpenFileChoice> chooseTextFile(OpenTextFileDialog& dialog);
    // Asks for a file to write, starting at `start`; "" when cancelled.
    virtual QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter);
};

} // namespace lumicue
