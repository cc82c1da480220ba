#pragma once
// A double press is one press: the same command again within a short time of the last one
// that counted is ignored (a pedal that bounces, a Stream Deck button pressed twice). Other
// commands pass; only a repeat of the same one is merged.

#include <cstdint>
#include <map>

namespace lumicue {

class RepeatGuard {
public:
    explicit RepeatGuard(int windowMs = 150) : windowMs_(windowMs) {}

    // 0 lets every press through.
    void setWindowMs(int ms) { windowMs_ = ms; }
    int windowMs() const { return windowMs_; }

    // True when the press of command at nowMs (a monotonic clock) counts.
    bool admit(int command, std::int64_t nowMs);
    // Presses ignored so far.
    int ignored() const { return ignored_; }

private:
    int windowMs_;
    int ignored_ = 0;
    std::map<int, std::int64_t> lastCounted_;
};

} // namespace lumicue
