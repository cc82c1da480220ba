#pragma once

#include <QWidget>

// Minimal window until its subsystem lands.
class TFormDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TFormDisplay(QWidget* parent = nullptr);
};
