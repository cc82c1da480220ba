#pragma once

#include <QDialog>

// Minimal window until its subsystem lands.
class TFormSave : public QDialog {
    Q_OBJECT
public:
    explicit TFormSave(QWidget* parent = nullptr);
};
