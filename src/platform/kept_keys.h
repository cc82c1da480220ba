#pragma once
// The user's keys kept from every window while a send has the target in front, for a backend
// whose hook decides key by key (the Windows low-level hook). A release is kept only when its
// press was: a key pressed before the keeping began comes up where it went down. Repeats of a
// key held down are left out. Thread-safe: the keys arrive on the hook's thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace lumicue::platform {

struct KeptKey {
    unsigned code = 0;     // virtual-key code
    unsigned scan = 0;     // hardware scan code
    bool extended = false; // the right-hand Ctrl, Alt and the like
    bool release = false;
    bool operator==(const KeptKey&) const = default;
};

class KeptKeys {
public:
    // However the program stalls, keys pass again this long after the keeping began.
    static constexpr std::int64_t kLimitMs = 30'000;

    void begin(std::int64_t nowMs);
    // One key of the user's. True when it is kept: the caller keeps it from every window.
    bool take(const KeptKey& key, std::int64_t nowMs);
    // The keys kept since the keeping began or the last take; the keeping goes on.
    std::vector<KeptKey> takeKept();
    // Stops keeping and returns the keys kept since the last take.
    std::vector<KeptKey> end();
    bool keeping() const;
    // When the last kept key was typed.
    std::optional<std::int64_t> lastKept() const;

private:
    mutable std::mutex mutex_;
    bool keeping_ = false;
    std::int64_t since_ = 0;
    std::vector<KeptKey> kept_;
    std::set<unsigned> down_; // kept presses not released yet
    std::optional<std::int64_t> last_;
};

} // namespace lumicue::platform
