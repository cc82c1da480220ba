#pragma once
// A small dialog of the main window that its OK button accepts and its Cancel button rejects,
// placed each time the program shows it (not when the window system gives it back).

#include <QDialog>

class QPushButton;
class QShowEvent;

class OkCancelDialog : public QDialog {
protected:
    explicit OkCancelDialog(QWidget* parent) : QDialog(parent) {}

    void endBy(QPushButton* ok, QPushButton* cancel);
    void showEvent(QShowEvent* event) override;
    // In the middle of the primary screen, unless the dialog places itself otherwise.
    virtual void place();
};
