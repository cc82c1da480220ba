#include "platform/x11/program_path.h"

#include <climits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lumicue::platform::x11 {

std::string withoutDeletedMarker(const std::string& link,
                                 const std::function<bool(const std::string&)>& exists) {
    constexpr std::string_view marker = " (deleted)";
    if (link.size() <= marker.size() || !link.ends_with(marker) || exists(link))
        return link;
    return link.substr(0, link.size() - marker.size());
}

std::string readProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    return withoutDeletedMarker(std::string(buffer, static_cast<std::size_t>(n)),
                                [](const std::string& path) {
                                    struct stat info {};
                                    return lstat(path.c_str(), &info) == 0;
                                });
}

} // namespace lumicue::platform::x11
