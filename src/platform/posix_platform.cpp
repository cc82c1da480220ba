#include "platform/posix_platform.h"

#include "lumicue_version.h"
#include "platform/accessibility/atspi_focus.h"
#include "platform/x11/program_path.h"
#include "platform/x11/x11_text.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace lumicue::platform {

using x11::fromUtf8;

PosixPlatform::PosixPlatform() : programPath_(fromUtf8(x11::readProgramPath())) {}

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Without a session bus libdbus would launch one of its own that outlives us.
bool busReachable() {
    if (set("AT_SPI_BUS_ADDRESS") || set("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
}

} // namespace

AtspiFocus* PosixPlatform::accessibility() {
    if (!accessibilityTried_) {
        accessibilityTried_ = true;
        // LUMICUE_ACCESSIBILITY=0 leaves the bus alone (a desktop where it misbehaves).
        const char* off = std::getenv("LUMICUE_ACCESSIBILITY");
        if (!(off && std::string(off) == "0") && busReachable())
            accessibility_ = AtspiFocus::shared();
    }
    return accessibility_;
}

std::u16string PosixPlatform::windowTitle(WindowHandle window) {
    for (const TopLevelWindow& w : enumerateWindows())
        if (w.handle == window)
            return w.title;
    return {};
}

FocusedElement PosixPlatform::focusedElement(WindowHandle window) {
    const std::uint64_t pid = accessibleProcessId(window);
    if (pid == 0 || !accessibility())
        return {};
    return accessibility_->focusedElement(pid, windowTitle(window));
}

std::optional<std::u16string> PosixPlatform::fieldText(WindowHandle window) {
    const std::uint64_t pid = accessibleProcessId(window);
    if (pid == 0 || !accessibility())
        return std::nullopt;
    return accessibility_->fieldText(pid, windowTitle(window));
}

bool PosixPlatform::focusField(WindowHandle window) {
    const std::uint64_t pid = accessibleProcessId(window);
    return pid != 0 && accessibility() && accessibility_->focusField(pid, windowTitle(window));
}

void PosixPlatform::sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int64_t PosixPlatform::monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::u16string currentUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return fromUtf8(pw->pw_name);
    return {};
}

std::u16string PosixPlatform::userName() {
    return currentUserName();
}

VersionInfo PosixPlatform::versionInfo() {
    return {fromUtf8(LUMICUE_PRODUCT_NAME), fromUtf8(LUMICUE_FILE_VERSION),
            fromUtf8(LUMICUE_LEGAL_COPYRIGHT)};
}

} // namespace lumicue::platform
