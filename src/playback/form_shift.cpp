#include "playback/form_shift.h"

#include "ui_form_shift.h"

TFormShift::TFormShift(QWidget* parent)
    : OkCancelDialog(parent), ui(std::make_unique<Ui::TFormShift>()) {
    ui->setupUi(this);
    LE_1st = ui->LE_1st;
    BtnCopy = ui->BtnCopy;
    LE_1stUpd = ui->LE_1stUpd;
    BtnOk = ui->BtnOk;
    BtnCancel = ui->BtnCancel;
    // A title bar without buttons: the dialog ends by OK or Cancel only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    endBy(BtnOk, BtnCancel);
}

TFormShift::~TFormShift() = default;
