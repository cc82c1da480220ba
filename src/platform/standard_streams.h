#pragma once
// Standard output and error as plain byte streams: what a command-line tool writes arrives
// byte for byte (Windows' C runtime would otherwise turn each LF into CR LF).

namespace lumicue::platform {

void useBinaryStandardStreams();

} // namespace lumicue::platform
