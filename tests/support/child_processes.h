#pragma once
// The programs a test session started: each is ended by its process id, never by name, the
// last started first.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumicue::e2e {

class ChildProcesses {
public:
    ChildProcesses() = default;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;
    ~ChildProcesses() { stopAll(); }

    // The program's path on PATH, or empty.
    static std::string which(const std::string& program) {
        const char* path = std::getenv("PATH");
        const std::string dirs = path ? path : "";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string candidate = dirs.substr(start, end - start) + "/" + program;
            if (end > start && access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return {};
    }
    static bool installed(const std::string& program) { return !which(program).empty(); }

    // Ends a program started here and waits for it; one that ignores SIGTERM for 3 s is killed.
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

protected:
    // fork(); the child's output goes nowhere unless LUMICUE_E2E_VERBOSE is set.
    static pid_t forkChild() {
        const bool quiet = std::getenv("LUMICUE_E2E_VERBOSE") == nullptr;
        const pid_t pid = fork();
        if (pid == 0 && quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        return pid;
    }

    // A program started here, to be ended with the session.
    void adopt(pid_t pid) { children_.push_back(pid); }
    void stopAll() {
        while (!children_.empty())
            stop(children_.back());
    }

private:
    std::vector<pid_t> children_;
};

} // namespace lumicue::e2e
