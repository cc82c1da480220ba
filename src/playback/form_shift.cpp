#include "playback/form_shift.h"

#include "app/window_placement.h"
#include "ui_form_shift.h"

#include <QShowEvent>

TFormShift::TFormShift(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormShift>()) {
    ui->setupUi(this);
    LE_1st = ui->LE_1st;
    BtnCopy = ui->BtnCopy;
    LE_1stUpd = ui->LE_1stUpd;
    BtnOk = ui->BtnOk;
    BtnCancel = ui->BtnCancel;
    // A title bar without buttons: the dialog ends by OK or Cancel only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormShift::~TFormShift() = default;

void TFormShift::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centerOnPrimaryScreen(*this);
}
