#include "cues/form_save.h"

#include "ui_form_save.h"

#include <QGuiApplication>
#include <QScreen>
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
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
