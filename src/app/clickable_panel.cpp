#include "app/clickable_panel.h"

#include <QMouseEvent>

void ClickablePanel::setColors(const QColor& background, const QColor& text) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    setPalette(p);
}

void ClickablePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        if (event->button() == Qt::LeftButton)
            emit clicked();
        else if (event->button() == Qt::RightButton)
            emit rightClicked();
    }
    QLabel::mouseReleaseEvent(event);
}
