#pragma once
// Where the keyboard focus is inside other programs' windows, from the accessibility bus
// (AT-SPI), for the X11 and Wayland backends alike. The focus is followed from the programs'
// own focus events, on a thread of its own; nothing walks a program's tree. A program is told
// by its process id, which the window system gives for each window.
//
// Only listens: the session's screen-reader switch is never touched (on GNOME it starts Orca).

#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumicue::platform {

class AtspiFocus {
public:
    // Nothing when there is no accessibility bus to listen to.
    static std::unique_ptr<AtspiFocus> start();
    virtual ~AtspiFocus() = default;

    // The element the program last reported focused, checked against its state now. Unknown
    // when the program has reported no focus (it exports no tree, or the focus has not moved
    // since we listen) or does not answer at once.
    virtual FocusedElement focusedElement(std::uint64_t processId) = 0;
    // The text of the field focusedElement last found in that program.
    virtual std::optional<std::u16string> fieldText(std::uint64_t processId) = 0;
    // Gives that field the keyboard focus again.
    virtual bool focusField(std::uint64_t processId) = 0;
};

} // namespace lumicue::platform
