#include "delivery/send_lead.h"

#include <algorithm>
#include <vector>

namespace lumicue {

void SendLeadMeter::record(platform::WindowHandle target, bool tab, bool enter, int ms) {
    if (target == 0 || ms < 0)
        return;
    // Samples of windows chosen long ago are of no use; one target at a time is the rule.
    if (recent_.size() > 16)
        recent_.clear();
    auto& samples = recent_[{target, tab, enter}];
    samples.push_back(ms);
    while (samples.size() > kRecent)
        samples.pop_front();
}

int SendLeadMeter::estimateMs(platform::WindowHandle target, bool tab, bool enter) const {
    const auto it = recent_.find({target, tab, enter});
    if (it == recent_.end() || it->second.empty())
        return plannedMs(kSendTextTimeWaits, tab, enter);
    std::vector<int> sorted(it->second.begin(), it->second.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2] + 1) / 2;
}

int SendLeadMeter::plannedMs(const SendWaits& waits, bool tab, bool enter) {
    // Ctrl and V go down a step apart after the foreground switch; V up and Ctrl up follow.
    int ms = waits.afterForeground + waits.chordStep;
    if (!tab && !enter)
        return ms;
    ms += 2 * waits.chordStep;
    if (tab) {
        ms += waits.beforeTab;
        if (!enter)
            return ms;
        ms += waits.tabHold;
    }
    return ms + waits.beforeEnter;
}

} // namespace lumicue
