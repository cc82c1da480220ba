#pragma once
// A desktop's shortcut service that sends a held key's auto-repeat as more presses (KWin does,
// then one release): a press of a shortcut still held is a repeat, not a press. A release that
// never comes must not hold the key forever: a shortcut not pressed for kLostReleaseMs counts
// as let go.

#include <QString>
#include <cstdint>
#include <map>

namespace lumicue {

class HeldShortcuts {
public:
    // Longer than any keyboard's delay before its first repeat, and than the gaps between repeats.
    static constexpr std::int64_t kLostReleaseMs = 1500;

    // True when this press of id at nowMs (a monotonic clock) is a new press.
    bool press(const QString& id, std::int64_t nowMs);
    void release(const QString& id);

private:
    std::map<QString, std::int64_t> lastPress_; // held ids: their last press or repeat
};

} // namespace lumicue
