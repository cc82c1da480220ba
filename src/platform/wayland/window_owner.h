#pragma once
// Which program owns a window the compositor lists without a process id (wlroots): the
// accessibility bus knows programs only by their process id. Only a single candidate is an
// answer; two windows alike leave the owner unknown rather than guessed.

#include "platform/accessibility/atspi_focus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumicue::platform::wayland {

// A window as sway's own tree describes it.
struct SwayView {
    std::uint64_t processId = 0;
    std::string appId; // an XWayland window's class
    std::string title;
    bool operator==(const SwayView&) const = default;
};

// The process of the one view with this title and app_id; 0 when none or several.
std::uint64_t viewOwner(const std::vector<SwayView>& views, const std::string& title,
                        const std::string& appId);

// The one program with a top-level element of this title; 0 when none or several.
std::uint64_t onlyProgramWithWindow(const std::vector<ProgramWindows>& programs,
                                    const std::string& title);

} // namespace lumicue::platform::wayland
