#pragma once
// The split dialog: the selected row's text in a memo, each line becomes a row.

#include "app/ok_cancel_dialog.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TFormCut;
}

class TFormCut : public OkCancelDialog {
    Q_OBJECT
public:
    explicit TFormCut(QWidget* parent = nullptr);
    ~TFormCut() override;

    // Keeps the dialog above every other window, so it is not lost behind the target.
    void FormShow();

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void place() override;

private:
    std::unique_ptr<Ui::TFormCut> ui;
};
