#include "delivery/target_identity.h"

namespace lumicue {

bool isSameTarget(platform::Platform& platform, platform::WindowHandle window,
                  const platform::WindowIdentity& chosen) {
    return window != 0 && platform.windowExists(window) &&
           platform.windowIdentity(window) == chosen;
}

} // namespace lumicue
