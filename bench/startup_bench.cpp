// Start-up to the first painted main window, and resident memory at that moment, for lumicue
// and for a bare Qt 6 window started the same way in the same run: the bare window is the
// toolkit's floor, so the ratio says what lumicue adds whatever the machine's mood.
#include "app/first_paint_probe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

namespace {

struct Launch {
    double ms = 0;
    double rssMb = 0;
};

// Starts a program with the first-paint probe on and waits for its report line.
std::optional<Launch> launch(const QString& program, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMICUE_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(30000);
    const qsizetype at = out.indexOf("rss_kb=");
    if (at < 0)
        return std::nullopt;
    return Launch{ms, out.mid(at + 7).trimmed().toDouble() / 1024.0};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString lumicuePath() {
    const QString fromEnv = qEnvironmentVariable("LUMICUE_BIN");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() + "/../src/lumicue" : fromEnv;
}

// Each iteration starts both, in turns, so drift in the machine's load hits both alike. The
// iteration time is lumicue's; the counters hold the medians and their ratios.
void BM_StartupToFirstPaint(benchmark::State& state) {
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> appMs, bareMs, appRss, bareRss, textMs;
    bool bareFirst = true;
    for (auto _ : state) {
        std::optional<Launch> bare, app;
        if (bareFirst)
            bare = launch(self, {"--bare-window"});
        app = launch(lumicuePath(), {});
        if (!bareFirst)
            bare = launch(self, {"--bare-window"});
        bareFirst = !bareFirst;
        const auto text = launch(self, {"--bare-window", "--japanese-caption"});
        if (!app || !bare || !text) {
            state.SkipWithError("a program did not report its first paint (no display?)");
            return;
        }
        state.SetIterationTime(app->ms / 1000.0);
        appMs.push_back(app->ms);
        bareMs.push_back(bare->ms);
        textMs.push_back(text->ms);
        appRss.push_back(app->rssMb);
        bareRss.push_back(bare->rssMb);
    }
    state.counters["lumicue_ms"] = median(appMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["time_ratio"] = median(appMs) / median(bareMs);
    // A second floor that draws one Japanese caption: what the font system alone costs.
    state.counters["text_floor_ms"] = median(textMs);
    state.counters["time_ratio_text_floor"] = median(appMs) / median(textMs);
    state.counters["lumicue_rss_MB"] = median(appRss);
    state.counters["bare_rss_MB"] = median(bareRss);
    state.counters["rss_ratio"] = median(appRss) / median(bareRss);
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--bare-window") {
        // The floor: a main window of lumicue's minimum size, nothing in it.
        QApplication app(argc, argv);
        QMainWindow window;
        window.resize(620, 400);
        if (argc > 2 && QByteArray(argv[2]) == "--japanese-caption")
            window.setCentralWidget(new QLabel(QStringLiteral("ルミキュー 準備完了"), &window));
        lumicue::exitAfterFirstPaintIfAsked(window);
        window.show();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
