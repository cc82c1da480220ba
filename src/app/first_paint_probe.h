#pragma once
// Start-up measurement hook. With LUMICUE_EXIT_AFTER_FIRST_PAINT set, the window prints
// "first-paint rss_kb=N" on stdout once its first paint has run, and the program quits.
// The start-up benchmark uses the same probe on a bare Qt window, so both are timed alike.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace lumicue {

// Resident memory of this process in KiB (0 where /proc is not there).
inline long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            // Queued, so the children's paint and the flush to the screen are done first.
            QTimer::singleShot(0, qApp, [] {
                std::printf("first-paint rss_kb=%ld\n", residentKb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool seen = false;
};

inline void exitAfterFirstPaintIfAsked(QWidget& window) {
    if (qEnvironmentVariableIsSet("LUMICUE_EXIT_AFTER_FIRST_PAINT"))
        window.installEventFilter(new FirstPaintProbe(&window));
}

} // namespace lumicue
