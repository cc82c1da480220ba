#pragma once
// Where the keyboard focus is inside other programs' windows, from the accessibility bus
// (AT-SPI), for the X11 and Wayland backends alike. The focus is followed from the programs'
// own focus events, on a thread of its own; nothing walks a program's tree. A window is told by
// its program's process id, which the window system gives, and its title, which the program's
// top-level element on the bus carries too (one program may have several windows).
//
// Only listens: the session's screen-reader switch is never touched (on GNOME it starts Orca).

#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumicue::platform {

// A program on the bus and the names of its top-level elements (its windows' titles).
struct ProgramWindows {
    std::uint64_t processId = 0;
    std::vector<std::string> titles; // UTF-8
};

class AtspiFocus {
public:
    // The one listener of the process (the accessibility library's state is the process's),
    // started at the first call and kept to the end; nothing when there is no accessibility
    // bus to listen to.
    static AtspiFocus* shared();
    virtual ~AtspiFocus() = default;

    // The element the program last reported focused, checked against its state now and
    // against the window; else the one the window's own element finds focused. Unknown when
    // the program exports no tree for the window or does not answer at once.
    virtual FocusedElement focusedElement(std::uint64_t processId, const std::u16string& title) = 0;
    // The text of the field focusedElement last found in that window.
    virtual std::optional<std::u16string> fieldText(std::uint64_t processId,
                                                    const std::u16string& title) = 0;
    // Gives that field the keyboard focus again.
    virtual bool focusField(std::uint64_t processId, const std::u16string& title) = 0;
    // Every program on the bus with its windows; nothing when the list could not be read whole
    // in a moment (a window left out could be the one asked about).
    virtual std::optional<std::vector<ProgramWindows>> programWindows() = 0;
};

} // namespace lumicue::platform
