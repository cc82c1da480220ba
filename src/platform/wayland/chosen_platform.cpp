#include "platform/backend_choice.h"
#include "platform/wayland/wayland_platform.h"

#include <cstdlib>

namespace lumicue::platform {

ChosenPlatform createChosenPlatform(BackendKind requested) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const bool session = display && *display;
    WaylandOutcome outcome = WaylandOutcome::NotTried;
    if (shouldTryWayland(requested, session)) {
        const WaylandProbe probe = probeWayland();
        if (!probe.connected) {
            outcome = WaylandOutcome::NoCompositor;
        } else if (!probe.route.complete()) {
            outcome = WaylandOutcome::NoRoute;
        } else {
            std::string whyNot;
            if (auto wayland = createWaylandPlatform(whyNot))
                return {std::move(wayland), {}};
            outcome = WaylandOutcome::NoCompositor;
        }
    }
    return {createNativePlatform(), backendNotice(requested, outcome)};
}

} // namespace lumicue::platform
