/*
 * Tells a held shortcut's auto-repeat from a new press by the time since that id's last press or
 * repeat.
 */
#include "control/held_shortcuts.h"

namespace lumicue {

bool HeldShortcuts::press(const QString& id, std::int64_t nowMs) {
    const auto it = lastPress_.find(id);
    const bool repeat = it != lastPress_.end() && nowMs - it->second < kLostReleaseMs;
    lastPress_[id] = nowMs;
    return !repeat;
}

void HeldShortcuts::release(const QString& id) {
    lastPress_.erase(id);
}

} // namespace lumicue
