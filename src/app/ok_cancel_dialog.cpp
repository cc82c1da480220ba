#include "app/ok_cancel_dialog.h"

#include "app/window_placement.h"

#include <QPushButton>
#include <QShowEvent>

void OkCancelDialog::endBy(QPushButton* ok, QPushButton* cancel) {
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OkCancelDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        place();
}

void OkCancelDialog::place() {
    centerOnPrimaryScreen(*this);
}
