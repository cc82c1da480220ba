// When a clock line's Enter reaches the target, against the row's time: the playback clock and
// the one sender on the real X11 backend, delivering into the end-to-end target program in a
// private Xvfb with openbox (never the user's desktop). The target stamps each Enter with the
// system's monotonic clock, the same clock the playback clock reads.
//
// lead:0 plays with "先行送信" at 0: every Enter lands a send's length after its time, which
// this pass measures (the median). lead:1 plays again with the lead set to that measured send
// time: the error is then what the lead cannot take away (timer wake-ups, X round trips, the
// target's own event loop). LUMICUE_SEND_LEAD_MS sets the lead of lead:1 instead.
// BM_EnterAgainstDueAuto plays with 「自動」 ticked and no number, TAB off and on: the lead is the
// sender's own measure of its sends into the target.
// LUMICUE_LEAD_ROWS sets the number of rows (default 16, 1.5 s apart, after a warm-up row).
// delivered counts the comments the target received (rows + 1 when all went out), merged
// those that hold more than one line. LUMICUE_LEAD_DEBUG=1 prints what the target received.

#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "cues/time_text.h"
#include "platform/platform.h"
#include "support/x_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <vector>

using namespace lumicue;

namespace {

constexpr std::int64_t kFirstMs = 1'000; // row 0 only starts playback
// Row 0 warms the target up (its first clipboard read, the window manager's first activation);
// only rows 1.. are measured, so row 1 comes well after it.
constexpr std::int64_t kWarmUpMs = 4'000;
constexpr std::int64_t kGapMs = 1'500;

std::int64_t dueOf(int k) {
    return k == 0 ? kFirstMs : kFirstMs + kWarmUpMs + (k - 1) * kGapMs;
}

struct Session {
    e2e::XSession x;
    std::unique_ptr<platform::Platform> platform;
    platform::WindowHandle target = 0;
    std::filesystem::path record;
};

Session* session = nullptr;
std::optional<std::int64_t> measuredSendMs;

int envInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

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
               ("lumicue-lead-bench-" + std::to_string(getpid()) + ".txt");
    const std::u16string title = u"Lumicue showroom lead bench";
    s.x.launch({program, "Lumicue showroom lead bench", s.record.string(), "--times"});
    s.platform = platform::createNativePlatform();
    e2e::XSession::waitFor(
        [&] {
            for (const platform::TopLevelWindow& w : s.platform->enumerateWindows())
                if (w.title == title)
                    s.target = w.handle;
            return s.target != 0;
        },
        std::chrono::seconds(10));
    if (s.target == 0)
        return "the target window did not appear";
    return std::nullopt;
}

QString rowText(int k) {
    return QStringLiteral("行%1 こんにちは").arg(k);
}

// Submitted comments that hold more than one line (a paste whose Enter never came).
int mergedLines = 0;

// The moment each submitted line reached the target, by row.
std::map<int, std::int64_t> enterMoments(const std::filesystem::path& record) {
    std::map<int, std::int64_t> out;
    mergedLines = 0;
    QFile file(QString::fromStdString(record.string()));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype space = line.indexOf(u' ');
        if (space < 0 || !line.mid(space + 1).startsWith(QStringLiteral("LINE 行")))
            continue;
        const QString text = line.mid(space + 1 + 5);
        mergedLines += text.count(u'行') > 1;
        const int k = text.mid(1, text.indexOf(u' ') - 1).toInt();
        out.emplace(k, line.left(space).toLongLong());
    }
    return out;
}

double percentile(std::vector<std::int64_t> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[std::min(index, values.size() - 1)]);
}

// One show: "開始" on row 0, then rows 1..n each kGapMs apart. Returns Enter minus due per row.
// autoTab: play with 「自動」 and TAB as given instead of the number.
std::vector<std::int64_t> playShow(int rows, int leadMs, int& delivered,
                                   std::optional<bool> autoTab = std::nullopt) {
    lumicue::AppDialogs dialogs;
    CreateForms(*session->platform, dialogs);
    TFormMain& form = *FormMain;
    form.findChild<QCheckBox*>(QStringLiteral("CheckBoxPre"))->setChecked(false);
    form.findChild<QSpinBox*>(QStringLiteral("SpinLead"))->setValue(leadMs);
    form.findChild<QCheckBox*>(QStringLiteral("CheckBoxLeadAuto"))->setChecked(autoTab.has_value());
    if (autoTab) {
        form.findChild<QCheckBox*>(QStringLiteral("CheckBoxTAB"))->setChecked(*autoTab);
        form.findChild<QCheckBox*>(QStringLiteral("CheckBoxEnter"))->setChecked(true);
    }
    form.sender().setTarget(session->target, session->platform->windowIdentity(session->target));
    form.sender().setOutputOn(true);
    std::vector<CueRow> list(static_cast<std::size_t>(rows) + 1);
    for (int k = 0; k <= rows; ++k) {
        list[k].time = ValueToTimeText(dueOf(k));
        list[k].text = rowText(k);
    }
    form.cueList().resetRows(list);
    std::filesystem::resize_file(session->record, 0);

    form.PanelTimeClick();
    form.selectRow(0);
    form.ButtonStartClick();
    const std::int64_t start = form.clock().state().startTime;

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (enterMoments(session->record).size() > static_cast<std::size_t>(rows) ||
            (!form.clock().state().running && !form.sender().busy()))
            loop.quit();
    });
    poll.start(200);
    QTimer::singleShot(static_cast<int>(dueOf(rows) + 3 * kGapMs) + 5'000, &loop,
                       &QEventLoop::quit);
    loop.exec();
    // The target stamps the last Enter a moment after the sender is done with it; the sender
    // lets go of Enter after the target took it (a show ended with Enter down would make the
    // server repeat it into the next one).
    e2e::XSession::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return enterMoments(session->record).size() > static_cast<std::size_t>(rows) &&
                   !form.sender().busy();
        },
        std::chrono::seconds(2));
    if (form.clock().counting())
        form.PanelTimeClick();
    DestroyForms();

    std::vector<std::int64_t> errors;
    const auto moments = enterMoments(session->record);
    if (std::getenv("LUMICUE_LEAD_DEBUG")) {
        QFile f(QString::fromStdString(session->record.string()));
        if (f.open(QIODevice::ReadOnly))
            std::cerr << "start " << start << "\n" << f.readAll().toStdString();
    }
    delivered = static_cast<int>(moments.size());
    for (const auto& [k, at] : moments)
        if (k > 0)
            errors.push_back(at - (start + dueOf(k)));
    return errors;
}

void report(benchmark::State& state, const std::vector<std::int64_t>& errors, int rows,
            int delivered, int leadMs) {
    std::vector<std::int64_t> magnitudes;
    for (std::int64_t e : errors)
        magnitudes.push_back(std::llabs(e));
    state.counters["lead_ms"] = leadMs;
    state.counters["rows"] = rows;
    state.counters["delivered"] = delivered;
    state.counters["merged"] = mergedLines;
    state.counters["err_median_ms"] = percentile(errors, 0.5);
    state.counters["err_min_ms"] =
        errors.empty() ? 0 : static_cast<double>(*std::min_element(errors.begin(), errors.end()));
    state.counters["err_max_ms"] =
        errors.empty() ? 0 : static_cast<double>(*std::max_element(errors.begin(), errors.end()));
    state.counters["abs_err_p90_ms"] = percentile(magnitudes, 0.9);
    state.counters["within_30ms"] = static_cast<double>(std::count_if(
        magnitudes.begin(), magnitudes.end(), [](std::int64_t m) { return m <= 30; }));
}

void BM_EnterAgainstDue(benchmark::State& state) {
    const int rows = std::max(envInt("LUMICUE_LEAD_ROWS", 16), 2);
    const bool withLead = state.range(0) != 0;
    for (auto _ : state) {
        int delivered = 0;
        int leadMs = 0;
        if (withLead) {
            if (const int forced = envInt("LUMICUE_SEND_LEAD_MS", -1); forced >= 0) {
                leadMs = forced;
            } else {
                if (!measuredSendMs) {
                    state.PauseTiming();
                    measuredSendMs =
                        static_cast<std::int64_t>(percentile(playShow(rows, 0, delivered), 0.5));
                    state.ResumeTiming();
                }
                leadMs = static_cast<int>(*measuredSendMs);
            }
        }
        const std::vector<std::int64_t> errors = playShow(rows, leadMs, delivered);
        if (!withLead)
            measuredSendMs = static_cast<std::int64_t>(percentile(errors, 0.5));
        report(state, errors, rows, delivered, leadMs);
    }
}
BENCHMARK(BM_EnterAgainstDue)
    ->ArgName("lead")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_EnterAgainstDueAuto(benchmark::State& state) {
    const int rows = std::max(envInt("LUMICUE_LEAD_ROWS", 16), 2);
    const bool tab = state.range(0) != 0;
    for (auto _ : state) {
        int delivered = 0;
        const std::vector<std::int64_t> errors = playShow(rows, 0, delivered, tab);
        report(state, errors, rows, delivered, -1);
        state.counters["tab"] = tab;
    }
}
BENCHMARK(BM_EnterAgainstDueAuto)
    ->ArgName("tab")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // Lumicue's own windows stay off the server: only the target is on it, as on a stage where
    // the performer watches the display panel.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    Session s;
    if (auto why = startSession(s)) {
        std::cerr << "send_lead_bench: no X session: " << *why << '\n';
        return 1;
    }
    session = &s;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.platform.reset();
    std::filesystem::remove(s.record);
    return 0;
}
