#pragma once
// A line edit that takes one key with its modifiers as the hotkey fields need it, for a Qt built
// without QKeySequenceEdit (the Windows Qt). Backspace and Delete are keys like any other; the
// clear button empties the field.

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace lumicue {

class KeyCaptureEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyCaptureEdit(QWidget* parent = nullptr) : QLineEdit(parent) {
        connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
            // The clear button empties the text.
            if (text.isEmpty() && !key_.isEmpty()) {
                key_ = QKeySequence();
                emit keySequenceChanged(key_);
            }
        });
    }

    QKeySequence keySequence() const { return key_; }
    void setKeySequence(const QKeySequence& key) {
        key_ = key;
        setText(key.toString(QKeySequence::NativeText));
        emit keySequenceChanged(key_);
    }

signals:
    void keySequenceChanged(const QKeySequence& key);
    void editingFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
            key == Qt::Key_Meta || key == 0 || key == Qt::Key_unknown)
            return;
        setKeySequence(QKeySequence(event->keyCombination()));
        emit editingFinished();
    }

private:
    QKeySequence key_;
};

} // namespace lumicue
