// One tick of the 100 ms playback clock on a 100 000-row list, in the middle of the list: the
// tick that waits (most of them) and the tick that fires a row and advances (no target, so
// nothing is sent; the send's own cost is measured apart).
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "cues/script_format.h"
#include "platform/fake/fake_platform.h"
#include "playback/playback_clock.h"
#include "cues/time_text.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
constexpr int kMiddle = kRows / 2;
constexpr std::int64_t kStepMs = 30; // row i is stamped i * 30 ms

std::vector<lumicue::CueRow> makeRows() {
    QString script;
    for (int i = 0; i < kRows; ++i)
        script +=
            u'[' + lumicue::ValueToTimeText(i * kStepMs) + QStringLiteral("]歌詞 %1\n").arg(i);
    return lumicue::importScript(script, 45);
}

void BM_DecideTick_Core(benchmark::State& state) {
    const auto rows = makeRows();
    const std::int64_t now = 1'000'000;
    for (auto _ : state) {
        lumicue::PlaybackState clock;
        clock.running = true;
        clock.cueIndex = kMiddle;
        clock.startTime = now - kMiddle * kStepMs + (state.range(0) ? 0 : 1000);
        benchmark::DoNotOptimize(lumicue::decideTick(clock, nullptr, now, rows));
    }
}
BENCHMARK(BM_DecideTick_Core)->ArgName("due")->Arg(0)->Arg(1);

// range(0) == 0: the row at CueIndex is a second away; 1: it is due and fires.
void BM_Tick_Window(benchmark::State& state) {
    lumicue::platform::FakePlatform platform;
    lumicue::AppDialogs dialogs;
    CreateForms(platform, dialogs);
    TFormMain& main = *FormMain;
    main.cueList().resetRows(makeRows());
    int row = kMiddle;
    for (auto _ : state) {
        state.PauseTiming();
        main.clock().state().running = true;
        main.clock().state().tempo = 1.0f;
        main.clock().state().tempoTime = 0;
        main.clock().state().cueIndex = row;
        main.clock().state().startTime =
            platform.monotonicMs() - row * kStepMs + (state.range(0) ? 0 : 1000);
        if (state.range(0) && ++row >= kRows - 1)
            row = kMiddle;
        state.ResumeTiming();
        main.Timer1Timer();
    }
    main.clock().stop();
    DestroyForms();
}
BENCHMARK(BM_Tick_Window)->ArgName("due")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
