// What a browser pays for telling its focus over the accessibility bus: Chromium with and
// without --force-renderer-accessibility (with GNOME_ACCESSIBILITY=1, the combination that
// exports its tree), Firefox ESR with and without GNOME_ACCESSIBILITY=1. Each run starts the
// browser with a fresh profile on the comment page in a private Xvfb with openbox and a session
// bus (the accessibility bus is started from it), then posts 20 comments through the sender's
// own send (focus check included) with the clock's waits.
//
// Counters per run, summed over the browser's processes: load_ms (start to the page's load
// event), cpu_loaded_ms and cpu_posted_ms (user + system CPU time since start, 2 s after the
// load and after the 20th comment) and cpu_sends_ms between the two, private_loaded_mb and
// private_posted_mb (resident pages no other process maps: proportional sizes swing by 100 MB
// from run to run with Chromium), rss_posted_mb (the plain resident sum, shared pages counted in
// each process), posted (comments the page reported). --benchmark_repetitions=N for medians.

#include "delivery/injection.h"
#include "platform/platform.h"
#include "support/showroom_browser.h"
#include "support/x_session.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::ShowroomBrowser;
using e2e::XSession;

namespace {

struct Setup {
    const char* name;
    ShowroomBrowser::Engine engine;
    std::vector<std::string> arguments;
    bool gnomeAccessibility;
};

const Setup kSetups[] = {
    {"chromium", ShowroomBrowser::Engine::Chromium, {}, false},
    {"chromium-a11y", ShowroomBrowser::Engine::Chromium, {"--force-renderer-accessibility"}, true},
    {"firefox", ShowroomBrowser::Engine::Firefox, {}, false},
    {"firefox-a11y", ShowroomBrowser::Engine::Firefox, {}, true},
};

XSession* session = nullptr;
Platform* thePlatform = nullptr;
std::filesystem::path work;
int runNumber = 0;

// The process and every descendant, from /proc.
std::vector<pid_t> processTree(pid_t root) {
    std::map<pid_t, pid_t> parent;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...; comm may hold spaces and parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state;
        pid_t ppid;
        if (rest >> state >> ppid)
            parent[std::stoi(name)] = ppid;
    }
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, ppid] : parent)
            if (ppid == tree[i])
                tree.push_back(pid);
    return tree;
}

struct Usage {
    double cpuMs = 0;
    double privateMb = 0;
    double rssMb = 0;
};

// CPU time of the live processes and of the children they have reaped.
Usage usage(pid_t root) {
    Usage u;
    const double tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    for (pid_t pid : processTree(root)) {
        const std::filesystem::path dir = "/proc/" + std::to_string(pid);
        std::ifstream stat(dir / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        std::vector<std::string> fields;
        while (rest >> field)
            fields.push_back(field);
        // From the state (field 3): utime, stime, cutime, cstime are fields 14-17.
        if (fields.size() < 15)
            continue;
        for (int i = 11; i <= 14; ++i)
            u.cpuMs += std::stod(fields[static_cast<std::size_t>(i)]) * tick;
        std::ifstream rollup(dir / "smaps_rollup");
        while (std::getline(rollup, line)) {
            std::istringstream kv(line);
            std::string key;
            double kb = 0;
            kv >> key >> kb;
            if (key == "Private_Clean:" || key == "Private_Dirty:")
                u.privateMb += kb / 1024;
            else if (key == "Rss:")
                u.rssMb += kb / 1024;
        }
    }
    return u;
}

WindowHandle findWindow(const std::u16string& title) {
    WindowHandle found = 0;
    XSession::waitFor(
        [&] {
            // Firefox adds its own name after a dash.
            for (const TopLevelWindow& w : thePlatform->enumerateWindows())
                if (w.title == title || w.title.starts_with(title + u" \u2014 "))
                    found = w.handle;
            return found != 0;
        },
        std::chrono::seconds(20));
    return found;
}

void BM_BrowserA11yCost(benchmark::State& state, const Setup* setup) {
    for (auto _ : state) {
        const std::string page = std::string(setup->name) + "-" + std::to_string(++runNumber);
        ShowroomBrowser browser(*session, work / page, LUMICUE_SHOWROOM_PAGE, setup->engine);
        browser.addArguments(setup->arguments);
        if (setup->gnomeAccessibility)
            setenv("GNOME_ACCESSIBILITY", "1", 1);
        const auto start = std::chrono::steady_clock::now();
        const auto why = browser.start(page);
        const std::chrono::duration<double> loaded = std::chrono::steady_clock::now() - start;
        unsetenv("GNOME_ACCESSIBILITY");
        if (why) {
            state.SkipWithError(why->c_str());
            return;
        }
        state.SetIterationTime(loaded.count());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const Usage afterLoad = usage(browser.pid());

        const std::string title = "SHOWROOM " + page;
        const WindowHandle window = findWindow(std::u16string(title.begin(), title.end()));
        InjectionHooks hooks;
        hooks.tabChecked = [] { return false; };
        hooks.enterChecked = [] { return true; };
        int delivered = 0;
        for (int i = 1; window != 0 && i <= 20; ++i)
            delivered +=
                injectText(*thePlatform, window, QStringLiteral("♪%1 コメントの負荷〜").arg(i),
                           kSendTextTimeWaits, hooks)
                    .delivered();
        XSession::waitFor([&] { return browser.comments(page).size() >= 20; },
                          std::chrono::seconds(5));
        const Usage afterPosts = usage(browser.pid());

        state.counters["load_ms"] = loaded.count() * 1000;
        state.counters["cpu_loaded_ms"] = afterLoad.cpuMs;
        state.counters["private_loaded_mb"] = afterLoad.privateMb;
        state.counters["cpu_posted_ms"] = afterPosts.cpuMs;
        state.counters["cpu_sends_ms"] = afterPosts.cpuMs - afterLoad.cpuMs;
        state.counters["private_posted_mb"] = afterPosts.privateMb;
        state.counters["rss_posted_mb"] = afterPosts.rssMb;
        state.counters["delivered"] = delivered;
        state.counters["posted"] = static_cast<double>(browser.comments(page).size());
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    XSession x;
    if (auto why = x.start()) {
        std::cerr << "browser_a11y_cost_bench: no X server: " << *why << '\n';
        return 1;
    }
    if (auto why = x.startSessionBus()) {
        std::cerr << "browser_a11y_cost_bench: no session bus: " << *why << '\n';
        return 1;
    }
    if (auto why = x.startWindowManager()) {
        std::cerr << "browser_a11y_cost_bench: no window manager: " << *why << '\n';
        return 1;
    }
    session = &x;
    work = std::filesystem::temp_directory_path() /
           ("lumicue-a11y-cost-bench-" + std::to_string(getpid()));
    auto platform = createNativePlatform();
    thePlatform = platform.get();
    for (const Setup& s : kSetups)
        benchmark::RegisterBenchmark(("BM_BrowserA11yCost/" + std::string(s.name)).c_str(),
                                     BM_BrowserA11yCost, &s)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform.reset();
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
