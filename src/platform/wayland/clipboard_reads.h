#pragma once
// Reads of the clipboard text, counted for the source set last only. A replaced source may
// still be asked for its text (a slow target, a clipboard manager), and such a read must not
// pass for a read of the new line.

#include <cstdint>

namespace lumicue::platform::wayland {

class ClipboardReads {
public:
    // A new source holds the clipboard from now on; returns its serial.
    std::uint64_t newSource() {
        reads_ = 0;
        lost_ = false;
        return ++current_;
    }
    // A program asked the source for its text.
    void read(std::uint64_t source) {
        if (source == current_ && current_ != 0)
            ++reads_;
    }
    // Another program took the clipboard: our text can no longer be read.
    void cancelled(std::uint64_t source) {
        if (source == current_)
            lost_ = true;
    }
    // Reads of the current source since it was set.
    std::uint64_t count() const { return reads_; }
    // Nothing more to wait for: read at least once, never set, or no longer ours.
    bool taken() const { return current_ == 0 || reads_ > 0 || lost_; }

private:
    std::uint64_t current_ = 0;
    std::uint64_t reads_ = 0;
    bool lost_ = false;
};

} // namespace lumicue::platform::wayland
