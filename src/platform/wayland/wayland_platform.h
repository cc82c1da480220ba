#pragma once
// The Wayland backend: its own connection to the compositor and a thread that serves it, so it
// works whether the program's own windows are native Wayland windows or XWayland ones.

#include "platform/platform.h"
#include "platform/wayland/wayland_route.h"

#include <memory>
#include <string>

namespace lumicue::platform {

// What a connection to the compositor found.
struct WaylandProbe {
    bool connected = false;
    wayland::Route route;
};

// Connects to the compositor named by WAYLAND_DISPLAY and reads its globals.
WaylandProbe probeWayland();

// The Wayland backend on a compositor with a complete route; null with the reason otherwise.
std::unique_ptr<Platform> createWaylandPlatform(std::string& whyNot);

} // namespace lumicue::platform
