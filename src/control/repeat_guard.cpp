#include "control/repeat_guard.h"

namespace lumicue {

bool RepeatGuard::admit(int command, std::int64_t nowMs) {
    const auto last = lastCounted_.find(command);
    // Measured from the last press that counted, so a bouncing key that keeps chattering
    // cannot hold the next real press back longer than the window.
    if (windowMs_ > 0 && last != lastCounted_.end() && nowMs - last->second < windowMs_ &&
        nowMs >= last->second) {
        ++ignored_;
        return false;
    }
    lastCounted_[command] = nowMs;
    return true;
}

} // namespace lumicue
