#pragma once
// The running program's own path on Linux.

#include <functional>
#include <string>

namespace lumicue::platform::x11 {

// /proc/self/exe of a program whose file was replaced or deleted while it runs (an upgrade, a
// rebuild) ends in " (deleted)". Gives the path the program was started from: the marker goes
// unless a file of that exact name exists.
std::string withoutDeletedMarker(const std::string& link,
                                 const std::function<bool(const std::string&)>& exists);

// The program's path from /proc/self/exe, without that marker; "" when unknown.
std::string readProgramPath();

} // namespace lumicue::platform::x11
