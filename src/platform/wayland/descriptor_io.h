#pragma once
// File descriptors the compositor and the backend hand each other: the pipe a reader of the
// clipboard gives us, the keymap it sends, the keymap we upload.

#include <cstdint>
#include <string>

namespace lumicue::platform::wayland {

// Writes the text into the pipe and closes it. A reader that went away does not end the
// program (SIGPIPE), and a slow one does not hold up the calling thread with a long text.
void writeAndClose(int fd, std::string text);

// The keymap text in a file descriptor the compositor passed (and closes it); empty when it
// cannot be read.
std::string readKeymap(int fd, std::uint32_t size);

// A memory file holding the text and its terminating NUL, for a virtual keyboard's keymap; -1
// when it cannot be made.
int keymapFile(const std::string& text);

} // namespace lumicue::platform::wayland
