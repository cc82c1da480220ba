#pragma once
// Runs the event loop until done() or a generous deadline: a stall fails the test, the time
// itself is never checked.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace lumicue::testing {

template <typename Done> bool spinUntil(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace lumicue::testing
