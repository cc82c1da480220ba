#pragma once
// Where windows go on the desktop: places kept in the settings file may come from another
// screen layout (a monitor unplugged, a smaller resolution) or be plain junk.

#include <QList>
#include <QRect>

class QWidget;

namespace lumicue {

// The place for a window whose outer frame would be (left, top, width, height), given the
// available area (work area) of every screen and the index of the primary one.
// - The window's home is the screen it overlaps most; a window on no screen at all goes to
//   the primary screen.
// - Width and height are at least 1 and at most the home screen's available size.
// - A window that sticks out of its home screen is moved the least distance that brings it
//   wholly inside.
// The arithmetic is done in 64 bits, so any int from a settings file is safe.
// With no screens the size is only kept positive and the place is kept as it is.
QRect fitFrameToScreens(int left, int top, int width, int height, const QList<QRect>& screens,
                        int primary);

// The same for the screens of the running application.
QRect fitFrameToDesktop(int left, int top, int width, int height);

} // namespace lumicue

// Puts the window, frame included, in the middle of the primary screen's work area.
void centerOnPrimaryScreen(QWidget& window);
