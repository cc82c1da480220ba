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

    // By the process id of the window's program on the accessibility bus.
    FocusedElement focusedElement(WindowHandle window) override;
    std::optional<std::u16string> fieldText(WindowHandle window) override;
    bool focusField(WindowHandle window) override;

protected:
    // The window's own process id where the window system gives it (X11, KDE's window list);
    // a backend that is not told it finds it otherwise. 0: unknown.
    virtual std::uint64_t accessibleProcessId(WindowHandle window) {
        return windowIdentity(window).processId;
    }
    std::u16string windowTitle(WindowHandle window);
    // Started at the first question: a show without a target pays nothing.
    AtspiFocus* accessibility();

private:
    AtspiFocus* accessibility_ = nullptr;
    bool accessibilityTried_ = false;

    // Read once: /proc/self/exe changes its text when the file is replaced while we run.
    const std::u16string programPath_;
};

} // namespace lumicue::platform
