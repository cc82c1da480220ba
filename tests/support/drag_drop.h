#pragma once
// A drag and drop delivered the way Qt delivers one from the window system: to the widget
// under the cursor, or the nearest widget above it that takes drops, through the application's
// event dispatch (so event filters see it), as enter, move and drop.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace lumicue::testing {

struct DropOutcome {
    bool entered = false; // the drag enter was accepted: the cursor shows it may drop here
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Drags mime from outside onto the middle of `under` (a visible widget of `window`) and drops
// it there. Shift held proposes a move, as a file manager does.
inline DropOutcome dragAndDrop(QWidget& window, QWidget& under, const QMimeData& mime,
                               Qt::KeyboardModifiers modifiers = Qt::ShiftModifier,
                               Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction) {
    DropOutcome outcome;
    const QPoint inWindow = under.mapTo(&window, under.rect().center());
    QWidget* target = window.childAt(inWindow);
    if (!target)
        target = &window;
    while (target != &window && !target->acceptDrops())
        target = target->parentWidget();
    if (!target->acceptDrops())
        return outcome;
    const QPoint pos = target->mapFrom(&window, inWindow);
    QDragEnterEvent enter(pos, possible, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    outcome.entered = enter.isAccepted();
    if (!outcome.entered)
        return outcome;
    QDragMoveEvent move(pos, possible, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return outcome;
    QDropEvent drop(QPointF(pos), possible, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    outcome.accepted = drop.isAccepted();
    outcome.action = drop.dropAction();
    return outcome;
}

} // namespace lumicue::testing
