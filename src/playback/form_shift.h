#pragma once
// Asks for the new time of the first timed row; every timed row moves by the same amount.

#include "app/ok_cancel_dialog.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class TFormShift;
}

class TFormShift : public OkCancelDialog {
    Q_OBJECT
public:
    explicit TFormShift(QWidget* parent = nullptr);
    ~TFormShift() override;

    QLineEdit* LE_1st = nullptr;
    QPushButton* BtnCopy = nullptr;
    QLineEdit* LE_1stUpd = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    std::unique_ptr<Ui::TFormShift> ui;
};
