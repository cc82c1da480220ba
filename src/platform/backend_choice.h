#pragma once
// Which backend delivers on Linux: native Wayland where the compositor offers a route, else X11
// (through XWayland in a Wayland session). The user may ask for one.

#include "platform/platform.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumicue::platform {

enum class BackendKind { Auto, X11, Wayland };

// "auto", "x11" or "wayland", in any case; nothing for another text.
std::optional<BackendKind> parseBackendName(std::string_view text);

// What came of the attempt to use the Wayland backend.
enum class WaylandOutcome { NotTried, NoCompositor, NoRoute, Ready };

// Whether the Wayland backend is tried: when asked for, or by default in a Wayland session.
bool shouldTryWayland(BackendKind requested, bool waylandSession);

// The notice for the user when the backend in use is not the one the session suggests; empty
// when there is nothing to say.
std::u16string backendNotice(BackendKind requested, WaylandOutcome outcome);

struct ChosenPlatform {
    std::unique_ptr<Platform> platform;
    std::u16string notice;
};

#ifndef _WIN32
// The backend for this request in the session the environment names (WAYLAND_DISPLAY).
ChosenPlatform createChosenPlatform(BackendKind requested);
#endif

} // namespace lumicue::platform
