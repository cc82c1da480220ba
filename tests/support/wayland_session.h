#pragma once
// A private headless Wayland session for one test process: sway (as an unprivileged user: it
// refuses to run as root) or KWin's virtual session (a plain copy of its binary: the file
// capability Debian gives it cannot be granted in a container), and the programs the test
// starts in it. Everything started here is ended here, by process id.

#include "platform/wayland/wayland_platform.h"
#include "support/child_processes.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumicue::e2e {

class WaylandSession : public ChildProcesses {
public:
    ~WaylandSession() {
        stopAll();
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }

    // Starts "sway", "kwin" or "mutter" headless and points WAYLAND_DISPLAY (a full path) at
    // it once the backend's route is there (mutter offers none: once it answers). KWin shows its
    // privileged globals only to a program whose desktop entry names its path in Exec= and lists
    // them in X-KDE-Wayland-Interfaces=: the entry given (the program's own) is installed for this
    // process. Returns why not.
    std::optional<std::string> start(const std::string& compositor,
                                     const std::string& desktopEntry = {}) {
        const std::string program = compositor == "kwin" ? "kwin_wayland" : compositor;
        if (compositor != "sway" && compositor != "kwin" && compositor != "mutter")
            return "unknown compositor " + compositor;
        if (!installed(program))
            return program + " is not installed";
        char pattern[] = "/tmp/lumicue-wayland-XXXXXX";
        if (!mkdtemp(pattern))
            return "no runtime folder";
        dir_ = pattern;
        const bool root = geteuid() == 0;
        std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                        "XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_, "LANG=C.UTF-8"};
        std::vector<std::string> argv;
        if (compositor == "sway") {
            // sway refuses root: the compositor runs as nobody, in a folder of its own.
            if (root && chown(dir_.c_str(), 65534, 65534) != 0)
                return "cannot hand the runtime folder to nobody";
            std::ofstream(dir_ + "/config") << "output HEADLESS-1 resolution 1280x800\n";
            env.insert(env.end(), {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                                   "WLR_LIBINPUT_NO_DEVICES=1"});
            if (root)
                argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            argv.insert(argv.end(), {"sway", "-c", dir_ + "/config"});
            socket_ = "";
        } else if (compositor == "mutter") {
            // mutter asserts a session bus: a private one, ended with the session.
            if (!installed("dbus-daemon"))
                return "dbus-daemon is not installed";
            const std::string bus = "unix:path=" + dir_ + "/bus";
            const std::vector<std::string> busEnv = env;
            const pid_t daemon =
                spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus},
                      &busEnv);
            if (daemon <= 0)
                return "dbus-daemon could not be started";
            adopt(daemon);
            if (!waitFor([&] { return std::filesystem::exists(dir_ + "/bus"); },
                         std::chrono::seconds(10)))
                return "dbus-daemon did not come up";
            env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
            argv = {"mutter",
                    "--headless",
                    "--wayland",
                    "--no-x11",
                    "--wayland-display=lumicue",
                    "--virtual-monitor",
                    "1280x800"};
            socket_ = dir_ + "/lumicue";
        } else {
            // A plain copy runs where the original, with its file capability, may not.
            const std::string copy = dir_ + "/kwin_wayland";
            std::error_code error;
            std::filesystem::copy_file(which(program), copy, error);
            if (error)
                return "cannot copy kwin_wayland: " + error.message();
            chmod(copy.c_str(), 0755);
            if (auto why = installDesktopEntry(desktopEntry))
                return why;
            // A layout whose V is not the US key: fake input is read through it, so the
            // backend must look its keys up in the user's keymap.
            std::filesystem::create_directories(dir_ + "/config");
            std::ofstream(dir_ + "/config/kxkbrc")
                << "[Layout]\nLayoutList=us\nVariantList=dvorak\nUse=true\n";
            argv = {copy,
                    "--virtual",
                    "--no-lockscreen",
                    "--no-global-shortcuts",
                    "--no-kactivities",
                    "--socket",
                    "lumicue",
                    "--width",
                    "1280",
                    "--height",
                    "800"};
            if (globalShortcuts_)
                std::erase(argv, std::string("--no-global-shortcuts"));
            env.insert(env.end(),
                       {"XDG_DATA_DIRS=" + dir_ + "/share:/usr/local/share:/usr/share",
                        "XDG_CONFIG_HOME=" + dir_ + "/config", "XDG_CACHE_HOME=" + dir_ + "/cache",
                        "QT_QPA_PLATFORM=offscreen", "KWIN_COMPOSE=Q"});
            if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
                env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
            socket_ = dir_ + "/lumicue";
        }
        compositor_ = spawn(argv, &env);
        if (compositor_ <= 0)
            return program + " could not be started";
        adopt(compositor_);
        // sway names its socket itself: the first wayland-N that appears.
        if (!waitFor(
                [&] {
                    if (!alive(compositor_))
                        return true;
                    if (socket_.empty())
                        for (const auto& entry : std::filesystem::directory_iterator(dir_))
                            if (entry.path().filename().string().starts_with("wayland-") &&
                                entry.path().extension() != ".lock")
                                socket_ = entry.path().string();
                    return !socket_.empty() && std::filesystem::exists(socket_);
                },
                std::chrono::seconds(20)) ||
            !alive(compositor_))
            return program + " did not come up";
        setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
        const bool routeExpected = compositor != "mutter";
        if (!waitFor(
                [&] {
                    const platform::WaylandProbe probe = platform::probeWayland();
                    return routeExpected ? probe.route.complete() : probe.connected;
                },
                std::chrono::seconds(20)))
            return program + (routeExpected ? " offers no route for the Wayland backend"
                                            : " does not answer");
        return std::nullopt;
    }

    // KWin with its global shortcut service (on the session bus it is given): asked before start().
    void keepGlobalShortcuts() { globalShortcuts_ = true; }

    // The folder of the session, where a test may put files for the compositor.
    const std::string& directory() const { return dir_; }

    // sway makes its IPC socket in the runtime folder; a program in the session finds it in
    // SWAYSOCK. Empty when none came within 10 s.
    std::string swaySocket() const {
        std::string found;
        waitFor(
            [&] {
                for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
                    const std::string name = entry.path().filename().string();
                    if (name.starts_with("sway-ipc.") && name.ends_with(".sock"))
                        found = entry.path().string();
                }
                return !found.empty();
            },
            std::chrono::seconds(10));
        return found;
    }
    const std::string& socket() const { return socket_; }

    // Starts a program in the session, on the Wayland platform of its toolkit.
    pid_t launch(const std::vector<std::string>& argv) {
        const pid_t pid = spawn(argv, nullptr);
        if (pid > 0)
            adopt(pid);
        return pid;
    }

private:
    // The program's desktop entry with Exec= pointing at this test process, where KWin looks.
    std::optional<std::string> installDesktopEntry(const std::string& path) {
        std::ifstream in(path);
        if (!in)
            return "no desktop entry at " + path;
        std::error_code error;
        const std::string self = std::filesystem::canonical("/proc/self/exe", error).string();
        std::filesystem::create_directories(dir_ + "/share/applications");
        std::ofstream out(dir_ + "/share/applications/lumicue-e2e.desktop");
        for (std::string line; std::getline(in, line);)
            out << (line.starts_with("Exec=") ? "Exec=" + self : line) << '\n';
        return out ? std::nullopt : std::optional<std::string>("cannot write the desktop entry");
    }

    static bool alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

    // fork + exec; with env, the program gets exactly that environment. Others get ours with
    // the toolkits pointed at Wayland.
    pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>* env) {
        std::vector<char*> args, vars;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (env) {
            for (const std::string& v : *env)
                vars.push_back(const_cast<char*>(v.c_str()));
            vars.push_back(nullptr);
        }
        const std::string program = argv[0][0] == '/' ? argv[0] : which(argv[0]);
        const std::string socketName = std::filesystem::path(socket_).filename().string();
        const pid_t pid = forkChild();
        if (pid != 0)
            return pid;
        if (env) {
            execve(program.c_str(), args.data(), vars.data());
        } else {
            setenv("QT_QPA_PLATFORM", "wayland", 1);
            setenv("GDK_BACKEND", "wayland", 1);
            unsetenv("DISPLAY");
            // GTK 3 takes no full path in WAYLAND_DISPLAY: the name in the runtime folder.
            setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
            setenv("WAYLAND_DISPLAY", socketName.c_str(), 1);
            execvp(args[0], args.data());
        }
        _exit(127);
    }

    std::string dir_;
    std::string socket_;
    pid_t compositor_ = 0;
    bool globalShortcuts_ = false;
};

} // namespace lumicue::e2e
