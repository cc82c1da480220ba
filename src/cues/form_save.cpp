#include "cues/form_save.h"

#include "app/window_placement.h"
#include "ui_form_save.h"

#include <QShowEvent>

TFormSave::TFormSave(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormSave>()) {
    ui->setupUi(this);
    LE_Org = ui->LE_Org;
    LE_Name = ui->LE_Name;
    ButtonSave = ui->ButtonSave;
    ButtonCancel = ui->ButtonCancel;
    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSave::~TFormSave() = default;

void TFormSave::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centerOnPrimaryScreen(*this);
}
