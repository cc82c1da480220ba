#pragma once

#include <QDialog>

// Minimal window until its subsystem lands.
class TFormShift : public QDialog {
    Q_OBJECT
public:
    explicit TFormShift(QWidget* parent = nullptr);
};
