// lumicue --action=one-touch: from starting the command to the send's first step in the running
// Lumicue (here this program: the real main window over the fake platform, offscreen, holding
// a private desktop's socket), against the same program's bare start and exit (--version).
// The difference is what the hand-over adds on top of the process start.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "app/single_instance.h"
#include "control/gui_hands_free.h"
#include "platform/fake/fake_platform.h"
#include "settings/session_key.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The first step of a send puts the text on the clipboard.
class TimedPlatform : public lumicue::platform::FakePlatform {
public:
    std::optional<std::u16string> setClipboardText(const std::u16string& text) override {
        if (firstStepNs < 0)
            firstStepNs = clock.nsecsElapsed();
        return FakePlatform::setClipboardText(text);
    }
    QElapsedTimer clock;
    qint64 firstStepNs = -1;
};

QString lumicuePath() {
    const QString fromEnv = qEnvironmentVariable("LUMICUE_BIN");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() + "/../src/lumicue" : fromEnv;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ActionToFirstStep(benchmark::State& state) {
    QTemporaryDir data;
    const QString display =
        QStringLiteral(":bench-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    TimedPlatform platform;
    platform.addWindow(42, u"Live - Browser");
    platform.foreground = 42;
    lumicue::AppDialogs dialogs;
    CreateForms(platform, dialogs);
    const QString folder = data.path() + QStringLiteral("/lumicue");
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    lumicue::SingleInstance instance(
        lumicue::sessionKey(QString::fromStdU16String(lumicue::platform::currentUserName()),
                            display),
        folder);
    if (!instance.claim()) {
        state.SkipWithError("could not hold the private desktop's socket");
        return;
    }
    instance.setActionHandler([](const QString& name) {
        const lumicue::CommandAnswer a = FormMain->handsFree()->pressByName(name);
        return lumicue::ActionAnswer{a.done, a.reason};
    });
    FormMain->sender().setTarget(42);
    // The repeat guard would merge the benchmark's quick presses.
    FormMain->commands().setRepeatGuard(0, nullptr);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), data.path());
    // The running side's folder below: data/lumicue, the runtime folder's place.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), data.path());

    const auto run = [&](const QStringList& args, qint64* firstStep) -> std::optional<double> {
        QProcess process;
        process.setProcessEnvironment(env);
        platform.firstStepNs = -1;
        platform.clock.start();
        process.start(lumicuePath(), args);
        QElapsedTimer wait;
        wait.start();
        // The event loop runs: this program answers the hand-over from it.
        while (process.state() != QProcess::NotRunning && wait.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double totalMs = static_cast<double>(platform.clock.nsecsElapsed()) / 1e6;
        // The answer goes back once the send is queued; its first step may come after.
        while (firstStep && platform.firstStepNs < 0 && FormMain->sender().busy() &&
               wait.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "exit %d status %d: %s\n", process.exitCode(),
                         int(process.exitStatus()), process.readAllStandardError().constData());
            return std::nullopt;
        }
        if (firstStep)
            *firstStep = platform.firstStepNs;
        return totalMs;
    };

    std::vector<double> bareMs, actionMs, firstStepMs;
    for (auto _ : state) {
        // A line to send each time, and nothing left over from the last one.
        std::vector<lumicue::CueRow> rows(1);
        rows[0].text = QStringLiteral("♪ 歌詞の一行");
        FormMain->cueList().resetRows(std::move(rows));
        FormMain->showSendingView();
        FormMain->selectRow(0);
        const auto bare = run({QStringLiteral("--version")}, nullptr);
        qint64 first = -1;
        const auto action = run({QStringLiteral("--action=one-touch")}, &first);
        while (FormMain->sender().busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!bare || !action || first < 0) {
            state.SkipWithError("lumicue --action did not carry the command out");
            break;
        }
        state.SetIterationTime(static_cast<double>(first) / 1e9);
        bareMs.push_back(*bare);
        actionMs.push_back(*action);
        firstStepMs.push_back(static_cast<double>(first) / 1e6);
    }
    state.counters["version_run_ms"] = median(bareMs);
    state.counters["first_step_ms"] = median(firstStepMs);
    state.counters["action_run_ms"] = median(actionMs);
    state.counters["added_ms"] = median(firstStepMs) - median(bareMs);
    DestroyForms();
}
BENCHMARK(BM_ActionToFirstStep)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
