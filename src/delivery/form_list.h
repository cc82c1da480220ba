#pragma once

#include <QDialog>

// Minimal window until its subsystem lands.
class TFormList : public QDialog {
    Q_OBJECT
public:
    explicit TFormList(QWidget* parent = nullptr);
};
