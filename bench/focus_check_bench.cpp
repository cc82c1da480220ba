// What the focus check before each paste costs, and what each kind of target tells of its
// focus over the accessibility bus. Runs in a private Xvfb with openbox, or with
// --compositor=sway|kwin in a private headless Wayland session (the targets on their Wayland
// platforms, the Wayland backend), and a private session bus (the accessibility bus is started
// from it), never on the user's desktop.
//
// Targets: Chromium with and without --force-renderer-accessibility and GNOME_ACCESSIBILITY=1,
// Firefox ESR with and without GNOME_ACCESSIBILITY=1, a GTK 3 and a GTK 4 entry
// (tests/e2e/gtk_target.py) and a Qt line edit (lumicue_e2e_target) with and without
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. First a table of what each answered with its comment box
// focused, then the check's cost per send for each.

#include "platform/platform.h"
#include "platform/wayland/wayland_platform.h"
#include "support/showroom_browser.h"
#include "support/wayland_session.h"
#include "support/x_session.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <utility>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::BasicShowroomBrowser;
using e2e::WaylandSession;
using e2e::XSession;

namespace {

std::filesystem::path buildDir() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
}

std::filesystem::path sourceDir() {
    // The bench's own source folder is known to CMake; the tests' files sit beside it.
    return std::filesystem::path(LUMICUE_SOURCE_DIR);
}

struct Target {
    Target(std::string n, std::u16string t) : name(std::move(n)), title(std::move(t)) {}
    std::string name;
    std::u16string title;
    WindowHandle window = 0;
    FocusKind first = FocusKind::Unknown;
    FocusedElement answer{};
    // From the window in front to the first known answer, and to the answer "text field": a
    // page may first name its document and then its box.
    double firstAnswerMs = -1;
    double textFieldMs = -1;
};

const char* kindName(FocusKind kind) {
    switch (kind) {
    case FocusKind::Unknown:
        return "unknown";
    case FocusKind::TextField:
        return "text field";
    case FocusKind::NotText:
        return "not text";
    case FocusKind::Button:
        return "button";
    }
    return "?";
}

WindowHandle findWindow(Platform& platform, const std::u16string& title) {
    WindowHandle found = 0;
    XSession::waitFor(
        [&] {
            // Firefox adds its own name to the page's title.
            for (const TopLevelWindow& w : platform.enumerateWindows())
                if (w.title == title || w.title.rfind(title + u" ", 0) == 0)
                    found = w.handle;
            return found != 0;
        },
        std::chrono::seconds(20));
    return found;
}

void probe(Platform& platform, Target& t) {
    t.window = findWindow(platform, t.title);
    if (t.window == 0)
        return;
    platform.raiseWindow(t.window);
    platform.setForegroundWindowEx(t.window);
    const auto start = std::chrono::steady_clock::now();
    const auto sinceStart = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    XSession::waitFor(
        [&] {
            t.answer = platform.focusedElement(t.window);
            if (t.answer.kind != FocusKind::Unknown && t.firstAnswerMs < 0) {
                t.first = t.answer.kind;
                t.firstAnswerMs = sinceStart();
            }
            return t.answer.kind == FocusKind::TextField;
        },
        std::chrono::seconds(4));
    if (t.answer.kind == FocusKind::TextField)
        t.textFieldMs = sinceStart();
}

Platform* thePlatform = nullptr;

// One check as the sender makes it around a paste: where the focus is, then the field's text.
void BM_FocusCheck(benchmark::State& state, WindowHandle window) {
    platform::Platform& platform = *thePlatform;
    platform.setForegroundWindowEx(window);
    platform.sleep(300);
    int known = 0;
    for (auto _ : state) {
        const FocusedElement answer = platform.focusedElement(window);
        benchmark::DoNotOptimize(platform.fieldText(window));
        known += answer.kind != FocusKind::Unknown;
    }
    state.counters["known"] = known;
}

// Starts the targets in the session, prints what each answered, and registers the cost of a
// check for each that has a window.
template <typename Session>
void measure(Session& session, Platform& platform, const std::filesystem::path& work,
             const std::string& ozone,
             std::vector<std::unique_ptr<BasicShowroomBrowser<Session>>>& browsers) {
    using Browser = BasicShowroomBrowser<Session>;
    const std::string page = (sourceDir() / "tests" / "e2e" / "pages" / "showroom.html").string();
    std::vector<Target> targets;
    auto browser = [&](const std::string& name, typename Browser::Engine engine,
                       std::vector<std::string> args, const char* env) {
        auto b = std::make_unique<Browser>(session, work / name, page, engine);
        b->setOzonePlatform(ozone);
        b->addArguments(std::move(args));
        if (env)
            setenv(env, "1", 1);
        const auto why = b->start(name);
        if (env)
            unsetenv(env);
        if (why) {
            std::cerr << name << ": " << *why << '\n';
            return;
        }
        const std::string title = "SHOWROOM " + name;
        targets.push_back(Target{name, std::u16string(title.begin(), title.end())});
        browsers.push_back(std::move(b));
    };
    browser("chromium-flag-gnome-a11y", Browser::Engine::Chromium,
            {"--force-renderer-accessibility"}, "GNOME_ACCESSIBILITY");
    browser("chromium-flag", Browser::Engine::Chromium, {"--force-renderer-accessibility"},
            nullptr);
    browser("chromium-gnome-a11y", Browser::Engine::Chromium, {}, "GNOME_ACCESSIBILITY");
    browser("chromium", Browser::Engine::Chromium, {}, nullptr);
    browser("firefox", Browser::Engine::Firefox, {}, nullptr);
    browser("firefox-gnome-a11y", Browser::Engine::Firefox, {}, "GNOME_ACCESSIBILITY");

    const std::filesystem::path record = work / "record.txt";
    std::filesystem::create_directories(work);
    session.launch({"/usr/bin/python3", (sourceDir() / "tests" / "e2e" / "gtk_target.py").string(),
                    "GTK entry", record.string()});
    targets.push_back(Target{"gtk3", u"GTK entry"});
    // Needs gir1.2-gtk-4.0 (or its typelibs on GI_TYPELIB_PATH); without it the row has no window.
    session.launch({"/usr/bin/python3", (sourceDir() / "tests" / "e2e" / "gtk_target.py").string(),
                    "--gtk4", "GTK 4 entry", record.string()});
    targets.push_back(Target{"gtk4", u"GTK 4 entry"});
    const std::string qtTarget = (buildDir() / "tests" / "e2e" / "lumicue_e2e_target").string();
    session.launch({qtTarget, "Qt line edit", record.string()});
    targets.push_back(Target{"qt", u"Qt line edit"});
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    session.launch({qtTarget, "Qt line edit a11y", record.string()});
    unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    targets.push_back(Target{"qt-a11y-on", u"Qt line edit a11y"});

    std::printf("| target | first answer | after front (ms) | text field after (ms) | text "
                "readable |\n");
    std::printf("|---|---|---|---|---|\n");
    const auto ms = [](double v) { return v < 0 ? std::string("-") : std::to_string(int(v)); };
    for (Target& t : targets) {
        probe(platform, t);
        std::printf("| %s | %s | %s | %s | %s |\n", t.name.c_str(),
                    t.window == 0 ? "no window" : kindName(t.first), ms(t.firstAnswerMs).c_str(),
                    ms(t.textFieldMs).c_str(), t.answer.text ? "yes" : "no");
    }
    std::fflush(stdout);
    for (const Target& t : targets)
        if (t.window != 0)
            benchmark::RegisterBenchmark(("BM_FocusCheck/" + t.name).c_str(), BM_FocusCheck,
                                         t.window)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(50);
}

} // namespace

int main(int argc, char** argv) {
    std::string compositor;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).starts_with("--compositor=")) {
            compositor = std::string(argv[i]).substr(13);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    XSession x;
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("lumicue-focus-bench-" + std::to_string(getpid()));
    if (compositor.empty() && (x.start() || x.startWindowManager())) {
        std::cerr << "focus_check_bench: no X server or window manager\n";
        return 1;
    }
    WaylandSession wayland;
    if (!compositor.empty()) {
        if (auto why = wayland.start(compositor, LUMICUE_DESKTOP_ENTRY)) {
            std::cerr << "focus_check_bench: " << *why << '\n';
            return 1;
        }
        // The accessibility bus's socket is named by the X display: without one, a runtime
        // folder of this session's own keeps it apart from another run's.
        setenv("XDG_RUNTIME_DIR", wayland.directory().c_str(), 1);
    }
    if (auto why = x.startSessionBus()) {
        std::cerr << "focus_check_bench: no session bus: " << *why << '\n';
        return 1;
    }
    std::unique_ptr<Platform> platform;
    std::vector<std::unique_ptr<BasicShowroomBrowser<XSession>>> xBrowsers;
    std::vector<std::unique_ptr<BasicShowroomBrowser<WaylandSession>>> wBrowsers;
    if (compositor.empty()) {
        platform = createNativePlatform();
        thePlatform = platform.get();
        measure(x, *platform, work, "x11", xBrowsers);
    } else {
        if (compositor == "sway")
            setenv("SWAYSOCK", wayland.swaySocket().c_str(), 1);
        // Firefox ESR runs on X11 unless told.
        setenv("MOZ_ENABLE_WAYLAND", "1", 1);
        std::string whyNot;
        platform = createWaylandPlatform(whyNot);
        if (!platform) {
            std::cerr << "focus_check_bench: no Wayland backend: " << whyNot << '\n';
            return 1;
        }
        thePlatform = platform.get();
        measure(wayland, *platform, work, "wayland", wBrowsers);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xBrowsers.clear();
    wBrowsers.clear();
    platform.reset();
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
