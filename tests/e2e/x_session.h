#pragma once
// A private X session for one test process: Xvfb on a free display, optionally openbox, and
// the programs the test starts. Everything started here is ended here, by process id.

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumicue::e2e {

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    ~XSession() {
        for (auto it = children_.rbegin(); it != children_.rend(); ++it)
            stop(*it);
        if (hadDisplay_)
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else if (!display_.empty())
            unsetenv("DISPLAY");
    }

    // Starts Xvfb on a display it picks itself and points DISPLAY at it. Returns why not.
    std::optional<std::string> start() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return "pipe failed";
        const std::string fd = std::to_string(fds[1]);
        const pid_t pid = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x800x24",
                                 "-nolisten", "tcp", "-noreset"},
                                fds[1]);
        close(fds[1]);
        if (pid <= 0) {
            close(fds[0]);
            return "Xvfb could not be started";
        }
        children_.push_back(pid);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty())
            return "Xvfb did not report a display";
        display_ = ":" + number;
        if (const char* old = std::getenv("DISPLAY")) {
            hadDisplay_ = true;
            oldDisplay_ = old;
        }
        setenv("DISPLAY", display_.c_str(), 1);
        return std::nullopt;
    }

    // Starts openbox and waits until it announces itself on the root window.
    std::optional<std::string> startWindowManager() {
        const pid_t pid = spawn({"openbox", "--sm-disable"});
        if (pid <= 0)
            return "openbox could not be started";
        children_.push_back(pid);
        if (!waitFor([] { return windowManagerRunning(); }, std::chrono::seconds(10)))
            return "openbox did not come up";
        return std::nullopt;
    }

    // Starts a program in the session (Qt programs on the xcb platform).
    pid_t launch(const std::vector<std::string>& argv) {
        const pid_t pid = spawn(argv);
        if (pid > 0)
            children_.push_back(pid);
        return pid;
    }

    // Ends a program started here and waits for it.
    void stop(pid_t pid) {
        if (pid <= 0)
            return;
        std::erase(children_, pid);
        kill(pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    const std::string& display() const { return display_; }

    template <typename Condition>
    static bool waitFor(Condition condition, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    static bool windowManagerRunning() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        bool running = false;
        if (!xcb_connection_has_error(c)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            const char name[] = "_NET_SUPPORTING_WM_CHECK";
            auto* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
            if (atom && atom->atom != XCB_ATOM_NONE) {
                auto* prop = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                running = prop && xcb_get_property_value_length(prop) == 4;
                std::free(prop);
            }
            std::free(atom);
        }
        xcb_disconnect(c);
        return running;
    }

    // fork + exec; keepFd stays open in the child (Xvfb writes its display number to it).
    static pid_t spawn(const std::vector<std::string>& argv, int keepFd = -1) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const bool quiet = std::getenv("LUMICUE_E2E_VERBOSE") == nullptr;
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execvp(args[0], args.data());
        _exit(127);
    }

    std::vector<pid_t> children_;
    std::string display_;
    bool hadDisplay_ = false;
    std::string oldDisplay_;
};

} // namespace lumicue::e2e
