#pragma once
// What the X11 and Wayland backends share on a POSIX system: the clock, sleeping, the user and
// the program's own path and version, and the focus inside other programs' windows from the
// accessibility bus.

#include "platform/platform.h"

namespace lumicue::platform {

class AtspiFocus;

class PosixPlatform : public Platform {
public:
    PosixPlatform();

    void sleep(int milliseconds) override;
    std::int64_t monotonicMs() override;
    std::u16string userName() override;
    std::u16string programPath() override { return programPath_; }
    VersionInfo versionInfo() override;

    // By the window's process id (KDE's window list and X11 give it; wlroots does not, and
    // there the answer is Unknown).
    FocusedElement focusedElement(WindowHandle window) override;
    std::optional<std::u16string> fieldText(WindowHandle window) override;
    bool focusField(WindowHandle window) override;

private:
    std::u16string windowTitle(WindowHandle window);
    // Started at the first question: a show without a target pays nothing.
    AtspiFocus* accessibility();
    AtspiFocus* accessibility_ = nullptr;
    bool accessibilityTried_ = false;

    // Read once: /proc/self/exe changes its text when the file is replaced while we run.
    const std::u16string programPath_;
};

} // namespace lumicue::platform
