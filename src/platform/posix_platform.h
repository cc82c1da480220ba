#pragma once
// What the X11 and Wayland backends share on a POSIX system: the clock, sleeping, the user and
// the program's own path and version.

#include "platform/platform.h"

namespace lumicue::platform {

class PosixPlatform : public Platform {
public:
    PosixPlatform();

    void sleep(int milliseconds) override;
    std::int64_t monotonicMs() override;
    std::u16string userName() override;
    std::u16string programPath() override { return programPath_; }
    VersionInfo versionInfo() override;

private:
    // Read once: /proc/self/exe changes its text when the file is replaced while we run.
    const std::u16string programPath_;
};

} // namespace lumicue::platform
