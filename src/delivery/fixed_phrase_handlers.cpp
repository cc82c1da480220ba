#include "app/form_main.h"
#include "delivery/fixed_phrases.h"
#include "ui_form_main.h"

#include <QCoreApplication>

void TFormMain::ComboBox1Change() {
    CollectPhrases(ui->ComboBox1->currentText());
}

void TFormMain::ComboBox2Change() {
    ui->EditKao->setText(ui->ComboBox2->currentText());
}

void TFormMain::ButtonSendKaoClick() {
    const lumicue::platform::WindowHandle target = TargetWindow;
    QCoreApplication::processEvents();
    // Without a target the keys go to the window in front, so the main window must leave the
    // front: hidden, since some managers (kwin) keep the focus on a lowered window.
    if (target == 0)
        hide();
    else
        StepAside();
    QString failure;
    const bool delivered = deliverText(target, ui->EditKao->text(), false, &failure);
    // A phrase that did not go out stays prepared, so the next press sends it again.
    if (delivered && ui->CheckBoxNext->isChecked()) {
        ui->ComboBox2->setCurrentIndex(
            lumicue::nextPhraseIndex(ui->ComboBox2->currentIndex(), ui->ComboBox2->count()));
        ui->EditKao->setText(ui->ComboBox2->currentText());
    }
    // Back whatever happened: a failed send must not leave the program out of sight, and its
    // error is read with the window it belongs to.
    ComeBack();
    if (!delivered)
        showSendFailure(failure);
}
