#include "platform/posix_platform.h"

#include "lumicue_version.h"
#include "platform/x11/program_path.h"
#include "platform/x11/x11_text.h"

#include <chrono>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace lumicue::platform {

using x11::fromUtf8;

PosixPlatform::PosixPlatform() : programPath_(fromUtf8(x11::readProgramPath())) {}

void PosixPlatform::sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int64_t PosixPlatform::monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::u16string PosixPlatform::userName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return fromUtf8(pw->pw_name);
    return {};
}

VersionInfo PosixPlatform::versionInfo() {
    return {fromUtf8(LUMICUE_PRODUCT_NAME), fromUtf8(LUMICUE_FILE_VERSION),
            fromUtf8(LUMICUE_LEGAL_COPYRIGHT)};
}

} // namespace lumicue::platform
