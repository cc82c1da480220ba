#pragma once
// A panel with a caption that reacts to clicks (the clock and output panels).

#include <QLabel>

class ClickablePanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // Background and text colour set together, as the panels always change both.
    void setColors(const QColor& background, const QColor& text);

signals:
    void clicked();
    // The right button: a second gesture that leaves the click its own meaning.
    void rightClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
