#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace lumicue {

namespace {

// A rectangle with room for values that do not fit a QRect's edges.
struct Box {
    qint64 left, top, width, height;
    qint64 right() const { return left + width; } // one past the last column
    qint64 bottom() const { return top + height; }
};

Box boxOf(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

qint64 overlapArea(const Box& a, const Box& b) {
    const qint64 w = std::min(a.right(), b.right()) - std::max(a.left, b.left);
    const qint64 h = std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Moves [start, start + length) the least distance that puts it inside [lo, lo + room); a span
// longer than the room starts at lo.
qint64 fitSpan(qint64 start, qint64 length, qint64 lo, qint64 room) {
    return std::clamp(start, lo, std::max(lo, lo + room - length));
}

int toInt(qint64 v) {
    return static_cast<int>(std::clamp<qint64>(v, std::numeric_limits<int>::min() / 2,
                                               std::numeric_limits<int>::max() / 2));
}

} // namespace

QRect fitFrameToScreens(int left, int top, int width, int height, const QList<QRect>& screens,
                        int primary) {
    Box frame{left, top, std::max(width, 1), std::max(height, 1)};
    if (screens.isEmpty()) {
        // Keep the edges representable: right and bottom must not overflow an int.
        frame.width = std::min<qint64>(frame.width, std::numeric_limits<int>::max() / 2);
        frame.height = std::min<qint64>(frame.height, std::numeric_limits<int>::max() / 2);
        return QRect(toInt(frame.left), toInt(frame.top), toInt(frame.width), toInt(frame.height));
    }
    qsizetype home = -1;
    qint64 best = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const qint64 area = overlapArea(frame, boxOf(screens[i]));
        if (area > best) {
            best = area;
            home = i;
        }
    }
    if (home < 0)
        home = primary >= 0 && primary < screens.size() ? primary : 0;
    const Box screen = boxOf(screens[home]);
    frame.width = std::min(frame.width, std::max<qint64>(screen.width, 1));
    frame.height = std::min(frame.height, std::max<qint64>(screen.height, 1));
    frame.left = fitSpan(frame.left, frame.width, screen.left, screen.width);
    frame.top = fitSpan(frame.top, frame.height, screen.top, screen.height);
    return QRect(static_cast<int>(frame.left), static_cast<int>(frame.top),
                 static_cast<int>(frame.width), static_cast<int>(frame.height));
}

QRect fitFrameToDesktop(int left, int top, int width, int height) {
    QList<QRect> areas;
    int primary = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen == QGuiApplication::primaryScreen())
            primary = static_cast<int>(areas.size());
        areas.append(screen->availableGeometry());
    }
    return fitFrameToScreens(left, top, width, height, areas, primary);
}

} // namespace lumicue

void centerOnPrimaryScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}
