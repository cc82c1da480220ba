// How late the playback clock fires rows on the real Qt timer: a row every 0.5 s for a minute
// (LUMICUE_TIMING_SECONDS to change), on a platform whose clock is real and whose sends are
// instant. Reports lateness (median, p99, max) and the drift of the reading at the end.
// due_timer:0 leaves only the 100 ms tick (the tick armed for the due moment is switched off),
// due_timer:1 is the program as it runs.

#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "cues/time_text.h"
#include "platform/fake/fake_platform.h"
#include "playback/playback_clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

class RealClockPlatform : public lumicue::platform::FakePlatform {
public:
    std::int64_t monotonicMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleep(int) override {} // sends take no time
};

int secondsToRun() {
    const char* text = std::getenv("LUMICUE_TIMING_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 60;
}

double percentile(std::vector<std::int64_t> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[std::min(index, values.size() - 1)]);
}

void BM_RowLatenessOnTheRealTimer(benchmark::State& state) {
    const int seconds = secondsToRun();
    const int rowCount = seconds * 2;
    for (auto _ : state) {
        RealClockPlatform platform;
        lumicue::AppDialogs dialogs;
        CreateForms(platform, dialogs);
        TFormMain& form = *FormMain;
        platform.addWindow(42, u"SHOWROOM");
        form.sender().setTarget(42);
        form.sender().setOutputOn(true);
        form.findChild<QCheckBox*>(QStringLiteral("CheckBoxPre"))->setChecked(false);
        const bool dueTimer = state.range(0) != 0;
        if (!dueTimer)
            QObject::disconnect(&form.clock().dueTimer(), nullptr, &form.clock(), nullptr);

        // Row 0 at 00:00.00 starts playback; row k is due k * 0.5 s later.
        std::vector<lumicue::CueRow> rows(static_cast<std::size_t>(rowCount) + 1);
        for (int k = 0; k <= rowCount; ++k) {
            rows[k].time = lumicue::ValueToTimeText(k * 500);
            rows[k].text = QStringLiteral("line %1").arg(k);
        }
        form.cueList().resetRows(rows);

        std::vector<std::int64_t> lateness;
        std::int64_t ticks = 0;
        std::int64_t lastTickAt = 0;
        QObject::connect(&form.clock().tickTimer(), &QTimer::timeout, [&] {
            ++ticks;
            lastTickAt = platform.monotonicMs();
        });
        QObject::connect(form.findChild<QLineEdit*>(QStringLiteral("LECopy")),
                         &QLineEdit::textChanged, [&](const QString& text) {
                             if (!text.startsWith(QStringLiteral("line ")))
                                 return;
                             // Row 0 only starts playback: it fires on the first tick by design.
                             const int k = text.mid(5).toInt();
                             if (k > 0)
                                 lateness.push_back(
                                     platform.monotonicMs() -
                                     (form.clock().state().startTime + std::int64_t{k} * 500));
                         });

        form.PanelTimeClick();
        form.selectRow(0);
        form.ButtonStartClick();
        const std::int64_t start = form.clock().state().startTime;

        QEventLoop loop;
        QTimer::singleShot(seconds * 1000 + 1000, &loop, &QEventLoop::quit);
        loop.exec();

        // At the last tick: the reading the clock derives against the monotonic time elapsed,
        // and what a clock summing 100 ms per tick would read instead.
        const std::int64_t now = lastTickAt;
        const lumicue::PlaybackState clock = form.clock().state();
        const std::int64_t elapsed = now - start;
        state.counters["rows_fired"] = static_cast<double>(lateness.size());
        state.counters["rows_due"] = rowCount;
        state.counters["late_median_ms"] = percentile(lateness, 0.5);
        state.counters["late_p99_ms"] = percentile(lateness, 0.99);
        state.counters["late_max_ms"] =
            lateness.empty()
                ? 0
                : static_cast<double>(*std::max_element(lateness.begin(), lateness.end()));
        state.counters["early_rows"] = static_cast<double>(
            std::count_if(lateness.begin(), lateness.end(), [](auto l) { return l < 0; }));
        state.counters["reading_drift_ms"] =
            static_cast<double>(std::llabs(lumicue::rawClockReading(clock, now) - elapsed));
        state.counters["tick_sum_drift_ms"] = static_cast<double>(elapsed - ticks * 100);
        state.counters["ticks"] = static_cast<double>(ticks);
        DestroyForms();
    }
}

BENCHMARK(BM_RowLatenessOnTheRealTimer)
    ->ArgName("due_timer")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
