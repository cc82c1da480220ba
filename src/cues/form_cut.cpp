#include "cues/form_cut.h"

#include "app/window_placement.h"
#include "ui_form_cut.h"

TFormCut::TFormCut(QWidget* parent) : OkCancelDialog(parent), ui(std::make_unique<Ui::TFormCut>()) {
    ui->setupUi(this);
    Memo1 = ui->Memo1;
    ButtonOk = ui->ButtonOk;
    ButtonCancel = ui->ButtonCancel;
    // Set before the first show: changing window flags of a visible window hides it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    endBy(ButtonOk, ButtonCancel);
    centerOnPrimaryScreen(*this);
}

TFormCut::~TFormCut() = default;

void TFormCut::FormShow() {
    if (!windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    }
    raise();
}

void TFormCut::place() {
    FormShow();
}
