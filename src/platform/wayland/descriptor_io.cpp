#include "platform/wayland/descriptor_io.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace lumicue::platform::wayland {

// Writes the text into the pipe a reader handed us. A short text fits the pipe's buffer at
// once; a long one is written from a thread of its own so a slow reader cannot stall ours.
// SIGPIPE is blocked on the writing thread: a reader that went away must not end the program.
void writeAndClose(int fd, std::string text) {
    auto write = [](int fd, const std::string& text) {
        sigset_t pipeSignal, old;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
        std::size_t done = 0;
        bool broken = false;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                broken = errno == EPIPE;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (broken) {
            const timespec none{};
            sigtimedwait(&pipeSignal, nullptr, &none); // take back the signal the write raised
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        close(fd);
    };
    if (text.size() <= 4096)
        write(fd, text);
    else
        std::thread(write, fd, std::move(text)).detach();
}

// Maps a keymap the compositor passed as a file descriptor; empty when it cannot be read.
std::string readKeymap(int fd, std::uint32_t size) {
    std::string text;
    if (size > 0) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            text.assign(static_cast<const char*>(map),
                        strnlen(static_cast<const char*>(map), size));
            munmap(map, size);
        }
    }
    close(fd);
    return text;
}

// A sealed-off memory file holding the keymap text, for the virtual keyboard.
int keymapFile(const std::string& text) {
    const int fd = memfd_create("lumicue-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    std::size_t done = 0;
    while (done < text.size() + 1) { // with its terminating NUL
        const ssize_t n = ::write(fd, text.c_str() + done, text.size() + 1 - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return fd;
}

} // namespace lumicue::platform::wayland
