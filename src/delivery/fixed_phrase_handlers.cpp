#include "app/form_main.h"
#include "delivery/fixed_phrases.h"
#include "ui_form_main.h"

void TFormMain::ComboBox1Change() {
    collectPhrases(ui->ComboBox1->currentText());
}

void TFormMain::ComboBox2Change() {
    ui->EditKao->setText(ui->ComboBox2->currentText());
}

void TFormMain::ButtonSendKaoClick() {
    const QString text = ui->EditKao->text();
    // The next phrase is prepared at the press, so a second press while this one waits sends it.
    int advancedTo = -1;
    const int before = ui->ComboBox2->currentIndex();
    if (ui->CheckBoxNext->isChecked()) {
        advancedTo = lumicue::nextPhraseIndex(before, ui->ComboBox2->count());
        ui->ComboBox2->setCurrentIndex(advancedTo);
        ui->EditKao->setText(ui->ComboBox2->currentText());
    }
    queueManualSend(text, true, [=, this](const lumicue::InjectionResult& result) {
        // A phrase that did not go out is prepared again, so the next press sends it.
        if (result.delivered() || advancedTo < 0 || ui->ComboBox2->currentIndex() != advancedTo)
            return;
        ui->ComboBox2->setCurrentIndex(before);
        ui->EditKao->setText(text);
    });
}
