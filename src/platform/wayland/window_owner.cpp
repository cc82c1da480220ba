/*
 * Finds which process owns a window by exact match, giving an id only when exactly one candidate
 * matches: sway views by title and app_id, or accessibility programs by top-level titles. Entries
 * with process id 0 are skipped, and 0 is returned for no match or several.
 */
#include "platform/wayland/window_owner.h"

#include <algorithm>

namespace lumicue::platform::wayland {

std::uint64_t viewOwner(const std::vector<SwayView>& views, const std::string& title,
                        const std::string& appId) {
    std::uint64_t found = 0;
    int matches = 0;
    for (const SwayView& v : views)
        if (v.processId != 0 && v.title == title && v.appId == appId) {
            found = v.processId;
            ++matches;
        }
    return matches == 1 ? found : 0;
}

std::uint64_t onlyProgramWithWindow(const std::vector<ProgramWindows>& programs,
                                    const std::string& title) {
    if (title.empty())
        return 0;
    std::uint64_t found = 0;
    int matches = 0;
    for (const ProgramWindows& p : programs) {
        // Every matching title counts, so one program with two windows of this title is ambiguous
        // as well.
        const auto n = std::count(p.titles.begin(), p.titles.end(), title);
        if (p.processId != 0 && n > 0) {
            found = p.processId;
            matches += static_cast<int>(n);
        }
    }
    return matches == 1 ? found : 0;
}

} // namespace lumicue::platform::wayland
