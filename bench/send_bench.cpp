// Time one send takes beyond its fixed waits. The fake platform's sleep only moves virtual
// time, so everything measured here is overhead: the sequence itself, the foreground checks,
// the pumps and, for the window send, reading the check boxes.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "delivery/injection.h"
#include "platform/fake/fake_platform.h"

#include <QApplication>
#include <QCheckBox>
#include <benchmark/benchmark.h>

namespace {

using lumicue::platform::FakePlatform;

constexpr lumicue::platform::WindowHandle kTarget = 42;

void prepare(FakePlatform& fake) {
    fake.addWindow(7, u"Terminal");
    fake.addWindow(kTarget, u"SHOWROOM - browser");
    fake.foreground = 7;
}

void BM_InjectText(benchmark::State& state) {
    FakePlatform fake;
    prepare(fake);
    const bool pump = state.range(0) != 0;
    lumicue::InjectionHooks hooks;
    // The sender returns to the event loop between steps; here the closest stand-in is a pass
    // over pending events before each key check.
    if (pump)
        hooks.closeOwnPopups = [] { QCoreApplication::processEvents(); };
    hooks.tabChecked = [] { return true; };
    hooks.enterChecked = [] { return true; };
    const QString text = QStringLiteral("♪① 今日もありがとう、また来週も会いましょう");
    for (auto _ : state) {
        const auto result =
            lumicue::injectText(fake, kTarget, text, lumicue::kSendTextWaits, hooks);
        benchmark::DoNotOptimize(result.outcome);
        fake.clearCalls();
        fake.foreground = 7;
    }
    state.SetLabel(pump ? "pump=processEvents TAB+Enter" : "pump=none TAB+Enter");
}
BENCHMARK(BM_InjectText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The window's SendText and SendTextTime through the sender, its steps driven on virtual time.
void BM_WindowSend(benchmark::State& state) {
    FakePlatform fake;
    prepare(fake);
    lumicue::AppDialogs dialogs;
    CreateForms(fake, dialogs);
    FormMain->sender().setTarget(kTarget);
    FormMain->sender().setManualStepping(true);
    FormMain->findChild<QCheckBox*>(QStringLiteral("CheckBoxTAB"))->setChecked(true);
    const bool clock = state.range(0) != 0;
    const QString text = QStringLiteral("♪① 今日もありがとう、また来週も会いましょう");
    std::int64_t virtualMs = 0;
    for (auto _ : state) {
        const std::int64_t before = fake.monotonicMs();
        if (clock)
            FormMain->SendTextTime(text);
        else
            FormMain->SendText(text);
        lumicue::Sender& sender = FormMain->sender();
        while (const auto at = sender.nextStepAt()) {
            fake.advance(*at - fake.monotonicMs());
            sender.runNextStep();
        }
        virtualMs = fake.monotonicMs() - before;
        fake.clearCalls();
        fake.foreground = 7;
    }
    state.counters["fixed_waits_ms"] = static_cast<double>(virtualMs);
    state.SetLabel(clock ? "SendTextTime TAB+Enter" : "SendText TAB+Enter");
    DestroyForms();
}
BENCHMARK(BM_WindowSend)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
