#include "app/held_key_watcher.h"

#include <QApplication>
#include <QKeyEvent>

namespace lumicue {

HeldKeyWatcher::HeldKeyWatcher(std::function<std::int64_t()> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {
    qApp->installEventFilter(this);
}

bool HeldKeyWatcher::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        lastKey_ = clock_();
        if (key->isAutoRepeat())
            break;
        // One key reaches several objects on its way; the set keeps it once.
        const quint32 code =
            key->nativeScanCode() ? key->nativeScanCode() : static_cast<quint32>(key->key());
        if (event->type() == QEvent::KeyPress)
            held_.insert(code);
        else
            held_.remove(code);
        break;
    }
    case QEvent::ApplicationDeactivate:
        // The release of a key held while another program took the front never reaches us.
        held_.clear();
        break;
    default:
        break;
    }
    return false;
}

} // namespace lumicue
