// Recompute of every row after the line limit changed ("リセット"), on a 100 000-row list:
// the core loop alone and the main window's handler with its model and view.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "cues/script_format.h"
#include "platform/fake/fake_platform.h"
#include "cues/time_text.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;

// Timed lyrics with kana, every tenth row untimed, a few longer than the default limit.
QString makeScript(int rows) {
    QString script;
    script.reserve(rows * 48);
    for (int i = 0; i < rows; ++i) {
        if (i % 10 != 9)
            script += u'[' + lumicue::ValueToTimeText(i * 30LL) + u']';
        script += QStringLiteral("きらきらひかる よぞらのほしよ line %1").arg(i);
        if (i % 7 == 0)
            script += QStringLiteral(" まばたきしては みんなをみてる");
        script += u'\n';
    }
    return script;
}

void BM_RecomputeAllRows_Core(benchmark::State& state) {
    std::vector<lumicue::CueRow> rows = lumicue::importScript(makeScript(kRows), 45);
    int limit = 45;
    for (auto _ : state) {
        limit = limit == 45 ? 20 : 45;
        int countIndex = 1;
        for (auto& row : rows)
            lumicue::recomputeRow(row, limit, countIndex);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecomputeAllRows_Core)->Unit(benchmark::kMillisecond);

void BM_RecomputeAllRows_Window(benchmark::State& state) {
    lumicue::platform::FakePlatform platform;
    lumicue::AppDialogs dialogs;
    CreateForms(platform, dialogs);
    FormMain->cueList().resetRows(lumicue::importScript(makeScript(kRows), 45));
    auto* limitBox = FormMain->findChild<QLineEdit*>(QStringLiteral("LEMax"));
    bool wide = true;
    for (auto _ : state) {
        wide = !wide;
        limitBox->setText(wide ? QStringLiteral("45") : QStringLiteral("20"));
        FormMain->ButtonCountClick();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    DestroyForms();
}
BENCHMARK(BM_RecomputeAllRows_Window)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
