#pragma once
// How long a clock line's send takes into a target, from its first step to its last key (Enter,
// else TAB, else the paste), so that 「自動」 starts each clock line that much before its time.
// Measured from our own delivered sends, per target and per key set (TAB adds a step); the median
// of the recent ones, so one send held up by the performer's keys does not move the next line.

#include "delivery/injection.h"
#include "platform/platform.h"

#include <deque>
#include <map>
#include <tuple>

namespace lumicue {

class SendLeadMeter {
public:
    static constexpr std::size_t kRecent = 9;

    void record(platform::WindowHandle target, bool tab, bool enter, int ms);
    // The median of the recent sends of this kind into the target; before the first one, what
    // the waits of a clock send add up to.
    int estimateMs(platform::WindowHandle target, bool tab, bool enter) const;
    // The waits of one send from its start to its last key going down.
    static int plannedMs(const SendWaits& waits, bool tab, bool enter);

private:
    std::map<std::tuple<platform::WindowHandle, bool, bool>, std::deque<int>> recent_;
};

} // namespace lumicue
