#pragma once
// Asks before a file is overwritten: keep the name to overwrite, or give a new one.

#include "app/ok_cancel_dialog.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class TFormSave;
}

class TFormSave : public OkCancelDialog {
    Q_OBJECT
public:
    explicit TFormSave(QWidget* parent = nullptr);
    ~TFormSave() override;

    QLineEdit* LE_Org = nullptr;
    QLineEdit* LE_Name = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonCancel = nullptr;

private:
    std::unique_ptr<Ui::TFormSave> ui;
};
