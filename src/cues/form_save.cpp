#include "cues/form_save.h"

#include "ui_form_save.h"

TFormSave::TFormSave(QWidget* parent)
    : OkCancelDialog(parent), ui(std::make_unique<Ui::TFormSave>()) {
    ui->setupUi(this);
    LE_Org = ui->LE_Org;
    LE_Name = ui->LE_Name;
    ButtonSave = ui->ButtonSave;
    ButtonCancel = ui->ButtonCancel;
    endBy(ButtonSave, ButtonCancel);
}

TFormSave::~TFormSave() = default;
