// What a send costs through the Wayland backend beyond the waits it is made of, and how soon a
// target reads the clipboard after the paste chord. Runs in a private headless sway with the
// end-to-end target program as a native Wayland window, never on the user's desktop.
//
// The target program is looked for beside the build's tests (tests/e2e/lumicue_e2e_target) or
// at $LUMICUE_E2E_TARGET.

#include "delivery/injection.h"
#include "platform/platform.h"
#include "platform/wayland/wayland_platform.h"
#include "support/wayland_session.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <filesystem>
#include <iostream>

using namespace lumicue;
using namespace lumicue::platform;

namespace {

// The real backend with its waits added up as specified and as slept.
class TimedPlatform : public Platform {
public:
    explicit TimedPlatform(Platform& real) : real_(real) {}

    std::int64_t waitedMs = 0;
    double sleptSeconds = 0;

    std::vector<TopLevelWindow> enumerateWindows() override { return real_.enumerateWindows(); }
    bool windowExists(WindowHandle w) override { return real_.windowExists(w); }
    void raiseWindow(WindowHandle w) override { real_.raiseWindow(w); }
    WindowHandle foregroundWindow() override { return real_.foregroundWindow(); }
    void setForegroundWindowEx(WindowHandle w) override { real_.setForegroundWindowEx(w); }
    bool keyboardFreeFor(WindowHandle w) override { return real_.keyboardFreeFor(w); }
    std::optional<std::u16string> setClipboardText(const std::u16string& text) override {
        return real_.setClipboardText(text);
    }
    bool clipboardTaken() override { return real_.clipboardTaken(); }
    std::optional<std::uint64_t> clipboardReadCount() override {
        return real_.clipboardReadCount();
    }
    void keyEvent(std::uint8_t key, bool release) override { real_.keyEvent(key, release); }
    void sleep(int milliseconds) override {
        waitedMs += milliseconds;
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
    e2e::WaylandSession wayland;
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
    if (auto why = s.wayland.start("sway"))
        return why;
    const std::string program = targetProgram();
    if (!std::filesystem::exists(program))
        return "target program not found: " + program;
    s.record = std::filesystem::temp_directory_path() /
               ("lumicue-wayland-bench-" + std::to_string(getpid()) + ".txt");
    s.wayland.launch({program, "Lumicue showroom bench", s.record.string()});
    std::string whyNot;
    s.platform = createWaylandPlatform(whyNot);
    if (!s.platform)
        return whyNot;
    e2e::WaylandSession::waitFor(
        [&] {
            for (const TopLevelWindow& w : s.platform->enumerateWindows())
                if (w.title == u"Lumicue showroom bench")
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

const QString line = QStringLiteral("♪① こんにちは〜");

// A clock send (Enter only) with its waits performed; the reported time is the wall time of
// the send minus the waits it specifies (calls_ms: the platform calls alone, per send).
void BM_WaylandSendBeyondWaits(benchmark::State& state) {
    TimedPlatform platform(*session->platform);
    const InjectionHooks hooks = enterOnly();
    int delivered = 0;
    double calls = 0, whole = 0;
    for (auto _ : state) {
        platform.waitedMs = 0;
        platform.sleptSeconds = 0;
        const auto start = std::chrono::steady_clock::now();
        delivered +=
            injectText(platform, session->target, line, kSendTextTimeWaits, hooks).delivered();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() - platform.waitedMs / 1000.0);
        calls += elapsed.count() - platform.sleptSeconds;
        whole += elapsed.count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["calls_ms"] = calls * 1000 / n;
    state.counters["send_ms"] = whole * 1000 / n;
    state.counters["delivered"] = delivered;
    state.counters["sends"] = n;
}
BENCHMARK(BM_WaylandSendBeyondWaits)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// From the release of the paste chord to the target's read of the clipboard.
void BM_WaylandPasteReadAfterChord(benchmark::State& state) {
    Platform& p = *session->platform;
    int read = 0;
    for (auto _ : state) {
        p.setClipboardText(u"♪② 読まれるまで");
        p.setForegroundWindowEx(session->target);
        e2e::WaylandSession::waitFor([&] { return p.keyboardFreeFor(session->target); },
                                     std::chrono::seconds(1));
        const std::uint64_t before = p.clipboardReadCount().value_or(0);
        p.keyEvent(vk::Control, false);
        p.keyEvent(vk::V, false);
        p.keyEvent(vk::V, true);
        p.keyEvent(vk::Control, true);
        const auto start = std::chrono::steady_clock::now();
        const bool got = e2e::WaylandSession::waitFor(
            [&] { return p.clipboardReadCount().value_or(0) > before; }, std::chrono::seconds(2));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        read += got;
        p.keyEvent(vk::Return, false); // submit, so the box is empty for the next round
        p.keyEvent(vk::Return, true);
        p.sleep(50);
    }
    state.counters["read"] = read;
}
BENCHMARK(BM_WaylandPasteReadAfterChord)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_WaylandSetClipboardText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(session->platform->setClipboardText(u"♪① こんにちは"));
}
BENCHMARK(BM_WaylandSetClipboardText)->Unit(benchmark::kMicrosecond);

void BM_WaylandEnumerateWindows(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(session->platform->enumerateWindows());
}
BENCHMARK(BM_WaylandEnumerateWindows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Session s;
    if (auto why = startSession(s)) {
        std::cerr << "wayland_send_bench: no Wayland session: " << *why << '\n';
        return 1;
    }
    session = &s;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.platform.reset();
    std::filesystem::remove(s.record);
    return 0;
}
