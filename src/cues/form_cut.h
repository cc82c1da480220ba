#pragma once

#include <QDialog>

// Minimal window until its subsystem lands.
class TFormCut : public QDialog {
    Q_OBJECT
public:
    explicit TFormCut(QWidget* parent = nullptr);
};
