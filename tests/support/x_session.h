#pragma once
// A private X session for one test process: Xvfb on a free display, optionally a window manager
// and a session bus, and the programs the test starts. Everything started here is ended here,
// by process id.

#include "support/child_processes.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lumicue::e2e {

class XSession : public ChildProcesses {
public:
    ~XSession() {
        stopAll();
        if (hadDisplay_)
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else if (!display_.empty())
            unsetenv("DISPLAY");
        if (!bus_.empty()) {
            if (hadBus_)
                setenv("DBUS_SESSION_BUS_ADDRESS", oldBus_.c_str(), 1);
            else
                unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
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
        adopt(pid);
        server_ = pid;
        const std::string number = readLine(fds[0]);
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

    // A private session bus for the programs started after it (mutter and some terminals ask
    // for one, and wait for a time-out without it).
    std::optional<std::string> startSessionBus() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return "pipe failed";
        const pid_t pid = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--print-address=" + std::to_string(fds[1])},
                                fds[1]);
        close(fds[1]);
        if (pid <= 0) {
            close(fds[0]);
            return "dbus-daemon could not be started";
        }
        adopt(pid);
        const std::string address = readLine(fds[0]);
        close(fds[0]);
        if (address.empty())
            return "dbus-daemon did not report its address";
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            hadBus_ = true;
            oldBus_ = old;
        }
        bus_ = address;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        return std::nullopt;
    }

    // Starts a window manager (openbox, xfwm4, kwin_x11 or mutter) and waits until it
    // announces itself on the root window and manages a new window.
    std::optional<std::string> startWindowManager(const std::string& name = "openbox") {
        std::vector<std::string> argv;
        if (name == "openbox")
            argv = {"openbox", "--sm-disable"};
        else if (name == "xfwm4")
            argv = {"xfwm4", "--compositor=off", "--sm-client-disable"};
        else if (name == "kwin_x11")
            argv = {"env", "KWIN_COMPOSE=N", "kwin_x11", "--replace"};
        else if (name == "mutter")
            argv = {"mutter", "--x11", "--replace", "--sm-disable"};
        else
            return "unknown window manager " + name;
        if (!installed(name))
            return name + " is not installed";
        if ((name == "mutter" || name == "xfwm4") &&
            bus_.empty()) // xfwm4 reads its settings over the bus
            if (auto why = startSessionBus())
                return why;
        const pid_t pid = spawn(argv);
        if (pid <= 0)
            return name + " could not be started";
        adopt(pid);
        if (!waitFor([] { return windowManagerRunning(); }, std::chrono::seconds(30)))
            return name + " did not come up";
        if (!windowManagerManages())
            return name + " does not manage windows";
        return std::nullopt;
    }

    // Starts a program in the session (Qt programs on the xcb platform).
    pid_t launch(const std::vector<std::string>& argv) {
        const pid_t pid = spawn(argv);
        if (pid > 0)
            adopt(pid);
        return pid;
    }

    const std::string& display() const { return display_; }
    // Ends the X server, as a crash or a logout would.
    void stopServer() { stop(server_); }

    // True once the window is mapped and on screen, asked on a connection of its own.
    static bool viewable(std::uint64_t window) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        auto* r = xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window)), nullptr);
        const bool result = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        xcb_disconnect(c);
        return result;
    }

    // How a top-level client window stands, asked through the server: "normal" when it is
    // mapped and viewable, WM_STATE Normal and without _NET_WM_STATE_HIDDEN; otherwise what
    // is wrong ("unmapped", "WM_STATE 3", "hidden").
    static std::string clientState(std::uint64_t window) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const auto w = static_cast<xcb_window_t>(window);
        std::string result = "normal";
        auto* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        auto* wmState = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(c, "WM_STATE"), XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
            nullptr);
        auto* netState = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
        const xcb_atom_t hidden = atom(c, "_NET_WM_STATE_HIDDEN");
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            result = "unmapped";
        } else if (!wmState || xcb_get_property_value_length(wmState) < 4) {
            result = "no WM_STATE";
        } else if (const auto state =
                       *static_cast<const std::uint32_t*>(xcb_get_property_value(wmState));
                   state != 1) {
            result = "WM_STATE " + std::to_string(state);
        } else if (netState && netState->format == 32) {
            auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(netState));
            const int n = xcb_get_property_value_length(netState) / 4;
            if (std::find(atoms, atoms + n, hidden) != atoms + n)
                result = "hidden";
        }
        std::free(attributes);
        std::free(wmState);
        std::free(netState);
        xcb_disconnect(c);
        return result;
    }

    // The client window's place on the root window (inside the manager's frame).
    static std::pair<int, int> rootPosition(std::uint64_t window) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto* r = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window), root, 0, 0),
            nullptr);
        const std::pair<int, int> at =
            r ? std::pair<int, int>{r->dst_x, r->dst_y} : std::pair<int, int>{INT32_MIN, INT32_MIN};
        std::free(r);
        xcb_disconnect(c);
        return at;
    }

    // The left and top of the frame the manager announces around the client window
    // (_NET_FRAME_EXTENTS); nothing while it announces none.
    static std::optional<std::pair<int, int>> frameExtents(std::uint64_t window) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        auto* r = xcb_get_property_reply(c,
                                         xcb_get_property(c, 0, static_cast<xcb_window_t>(window),
                                                          atom(c, "_NET_FRAME_EXTENTS"),
                                                          XCB_ATOM_CARDINAL, 0, 4),
                                         nullptr);
        std::optional<std::pair<int, int>> extents;
        if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
            // left, right, top, bottom
            auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            extents = std::pair<int, int>(static_cast<int>(v[0]), static_cast<int>(v[2]));
        }
        std::free(r);
        xcb_disconnect(c);
        return extents;
    }

    // How many pixels of the screen the window shows, its manager's frame included: 0 while it
    // is not viewable or lies wholly off the screen. Other windows above it are not counted.
    static long visiblePixels(std::uint64_t window) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        auto w = static_cast<xcb_window_t>(window);
        long pixels = 0;
        auto* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        // Up to the root's child: the frame, when a manager reparented the window.
        for (;;) {
            auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
            const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
            std::free(tree);
            if (parent == XCB_NONE) {
                viewable = false;
                break;
            }
            if (parent == screen->root)
                break;
            w = parent;
        }
        if (viewable) {
            auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            if (g) {
                const long border = g->border_width;
                const long left = std::max<long>(g->x, 0);
                const long top = std::max<long>(g->y, 0);
                const long right =
                    std::min<long>(g->x + g->width + 2 * border, screen->width_in_pixels);
                const long bottom =
                    std::min<long>(g->y + g->height + 2 * border, screen->height_in_pixels);
                if (right > left && bottom > top)
                    pixels = (right - left) * (bottom - top);
            }
            std::free(g);
        }
        xcb_disconnect(c);
        return pixels;
    }

private:
    // One line from a pipe a child writes to, waiting up to ten seconds.
    static std::string readLine(int fd) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(fd, &c, 1) != 1 || c == '\n')
                break;
            line.push_back(c);
        }
        return line;
    }

    // The manager is up once it lists the hints the backend uses (it sets its check window
    // a little earlier than the list).
    static bool windowManagerRunning() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        bool running = false;
        if (!xcb_connection_has_error(c)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
            const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
            auto* prop = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
            if (prop && prop->format == 32) {
                auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(prop));
                const int n = xcb_get_property_value_length(prop) / 4;
                running =
                    active != XCB_ATOM_NONE && std::find(atoms, atoms + n, active) != atoms + n;
            }
            std::free(prop);
        }
        xcb_disconnect(c);
        return running;
    }

    // The manager announces itself before its startup has ended, and a window mapped in that
    // gap can sit unmanaged until the next event reaches it. Map probe windows, a fresh one
    // every half second, until one shows in the client list.
    static bool windowManagerManages() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
        std::vector<xcb_window_t> probes;
        bool managed = false;
        for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
            const xcb_window_t probe = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            xcb_map_window(c, probe);
            xcb_flush(c);
            probes.push_back(probe);
            managed = waitFor(
                [&] {
                    auto* r = xcb_get_property_reply(
                        c,
                        xcb_get_property(c, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 1024),
                        nullptr);
                    bool found = false;
                    if (r && r->format == 32) {
                        auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
                        const int n = xcb_get_property_value_length(r) / 4;
                        found = std::find(w, w + n, probe) != w + n;
                    }
                    std::free(r);
                    return found;
                },
                std::chrono::milliseconds(500));
        }
        for (xcb_window_t probe : probes)
            xcb_destroy_window(c, probe);
        xcb_flush(c);
        xcb_disconnect(c);
        return managed;
    }

    static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
        auto* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }

    // fork + exec; keepFd stays open in the child (Xvfb writes its display number to it).
    static pid_t spawn(const std::vector<std::string>& argv, int keepFd = -1) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t pid = forkChild();
        if (pid != 0)
            return pid;
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execvp(args[0], args.data());
        _exit(127);
    }

    pid_t server_ = 0;
    std::string display_;
    bool hadDisplay_ = false;
    std::string oldDisplay_;
    std::string bus_;
    bool hadBus_ = false;
    std::string oldBus_;
};

} // namespace lumicue::e2e
