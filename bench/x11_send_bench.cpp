// What a send costs against a real X server beyond the waits it is made of: the clipboard
// hand-over to the owner thread, raise, foreground switch and checks, and the XTest keys.
// Runs in a private Xvfb with openbox and the end-to-end target program, never on the user's
// desktop (the keys would land in whatever window is in front there).
//
// The target program is looked for beside the build's tests (tests/e2e/lumicue_e2e_target) or
// at $LUMICUE_E2E_TARGET.

#include "delivery/injection.h"
#include "platform/platform.h"
#include "support/x_session.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <filesystem>
#include <iostream>

using namespace lumicue;
using namespace lumicue::platform;

namespace {

// The real backend, with its waits either kept (and added up) or skipped.
class TimedPlatform : public Platform {
public:
    explicit TimedPlatform(Platform& real) : real_(real) {}

    bool performWaits = true;
    std::int64_t waitedMs = 0; // as specified
    double sleptSeconds = 0;   // as measured: a loaded machine wakes late

    std::vector<TopLevelWindow> enumerateWindows() override { return real_.enumerateWindows(); }
    bool windowExists(WindowHandle w) override { return real_.windowExists(w); }
    void raiseWindow(WindowHandle w) override { real_.raiseWindow(w); }
    WindowHandle foregroundWindow() override { return real_.foregroundWindow(); }
    void setForegroundWindowEx(WindowHandle w) override { real_.setForegroundWindowEx(w); }
    bool keyboardFreeFor(WindowHandle w) override { return real_.keyboardFreeFor(w); }
    std::optional<std::u16string> setClipboardText(const std::u16string& text) override {
        return real_.setClipboardText(text);
    }
    void keyEvent(std::uint8_t key, bool release) override { real_.keyEvent(key, release); }
    void sleep(int milliseconds) override {
        waitedMs += milliseconds;
        if (!performWaits)
            return;
        const auto start = std::chrono::steady_clock::now();
        real_.sleep(milliseconds);
        sleptSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::int64_t monotonicMs() override { return real_.monotonicMs(); }
    std::u16string userName() override { return real_.userName(); }
    std::u16string programPath() override { return real_.programPath(); }
    VersionInfo versionInfo() override { return real_.versionInfo(); }

private:
    Platform& real_;
};

struct Session {
    e2e::XSession x;
    std::unique_ptr<Platform> platform;
    WindowHandle target = 0;
    std::filesystem::path record;
};

Session* session = nullptr;

std::string targetProgram() {
    if (const char* path = std::getenv("LUMICUE_E2E_TARGET"))
        return path;
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "tests" /
            "e2e" / "lumicue_e2e_target")
        .string();
}

std::optional<std::string> startSession(Session& s) {
    if (auto why = s.x.start())
        return why;
    if (auto why = s.x.startWindowManager())
        return why;
    const std::string program = targetProgram();
    if (!std::filesystem::exists(program))
        return "target program not found: " + program;
    s.record = std::filesystem::temp_directory_path() /
               ("lumicue-bench-" + std::to_string(getpid()) + ".txt");
    const std::u16string title = u"Lumicue showroom bench";
    s.x.launch({program, "Lumicue showroom bench", s.record.string()});
    s.platform = createNativePlatform();
    e2e::XSession::waitFor(
        [&] {
            for (const TopLevelWindow& w : s.platform->enumerateWindows())
                if (w.title == title)
                    s.target = w.handle;
            return s.target != 0;
        },
        std::chrono::seconds(10));
    if (s.target == 0)
        return "the target window did not appear";
    return std::nullopt;
}

InjectionHooks enterOnly() {
    InjectionHooks hooks;
    hooks.tabChecked = [] { return false; };
    hooks.enterChecked = [] { return true; };
    return hooks;
}

const QString line = QStringLiteral("♪① こんにちは");

// A clock send (Enter only) with its waits performed; the reported time is the wall time of
// the send minus the waits it specifies. The counters split that into the platform calls
// (calls_ms) and the time the waits overslept (oversleep_ms), both per send.
void BM_X11SendBeyondWaits(benchmark::State& state) {
    TimedPlatform platform(*session->platform);
    const InjectionHooks hooks = enterOnly();
    int delivered = 0;
    double calls = 0, oversleep = 0;
    for (auto _ : state) {
        platform.waitedMs = 0;
        platform.sleptSeconds = 0;
        const auto start = std::chrono::steady_clock::now();
        delivered +=
            injectText(platform, session->target, line, kSendTextTimeWaits, hooks).delivered();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() - platform.waitedMs / 1000.0);
        calls += elapsed.count() - platform.sleptSeconds;
        oversleep += platform.sleptSeconds - platform.waitedMs / 1000.0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["calls_ms"] = calls * 1000 / n;
    state.counters["oversleep_ms"] = oversleep * 1000 / n;
    state.counters["delivered"] = delivered;
    state.counters["sends"] = static_cast<double>(state.iterations());
}
BENCHMARK(BM_X11SendBeyondWaits)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The same send with its waits skipped: the platform calls alone.
void BM_X11SendWithoutWaits(benchmark::State& state) {
    TimedPlatform platform(*session->platform);
    platform.performWaits = false;
    const InjectionHooks hooks = enterOnly();
    int delivered = 0;
    for (auto _ : state)
        delivered +=
            injectText(platform, session->target, line, kSendTextTimeWaits, hooks).delivered();
    state.counters["delivered"] = delivered;
    state.counters["sends"] = static_cast<double>(state.iterations());
}
BENCHMARK(BM_X11SendWithoutWaits)->Unit(benchmark::kMillisecond);

void BM_X11SetClipboardText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(session->platform->setClipboardText(u"♪① こんにちは"));
}
BENCHMARK(BM_X11SetClipboardText)->Unit(benchmark::kMicrosecond);

void BM_X11EnumerateWindows(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(session->platform->enumerateWindows());
}
BENCHMARK(BM_X11EnumerateWindows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Session s;
    if (auto why = startSession(s)) {
        std::cerr << "x11_send_bench: no X session: " << *why << '\n';
        return 1;
    }
    session = &s;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.platform.reset();
    std::filesystem::remove(s.record);
    return 0;
}
