#pragma once
// What start-up can do once the window is on the screen: queued behind its first paint, so the
// performer sees the window without waiting for it.

#include <functional>

class QWidget;

namespace lumicue {

// Runs `work` once, after the window's first paint has been handled, or after `latestMs` if
// the window is not painted by then (shown minimised, say).
void afterFirstPaint(QWidget& window, std::function<void()> work, int latestMs = 1000);

} // namespace lumicue
