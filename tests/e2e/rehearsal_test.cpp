// A rehearsal on the real clock, then playback into a real program under Xvfb: "時間セット"
// stamps rows while the clock counts, "開始" plays them back through the X11 backend, and the
// target notes when each line arrived. Lumicue's windows stay offscreen.

#include "app/clickable_panel.h"
#include "cues/time_text.h"
#include "delivery/form_list.h"
#include "delivery/injection.h"
#include "platform/platform.h"
#include "support/lumicue_on_x.h"
#include "ui_form_list.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>
#include <filesystem>

using namespace lumicue;
using namespace lumicue::platform;
using e2e::XSession;
using namespace std::chrono_literals;

namespace {

struct Arrival {
    std::int64_t atMs = 0; // steady clock, as the target read it
    std::string entry;
};

// Entries of a target started with --times: "<ms> <entry>".
std::vector<Arrival> arrivals(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<Arrival> out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            out.push_back({line.left(space).toLongLong(), line.mid(space + 1).toStdString()});
    }
    return out;
}

class Rehearsal : public e2e::LumicueOnX {};

TEST_F(Rehearsal, StampedRowsPlayIntoTheTargetInOrderAndNeverEarly) {
    const std::string record = (dir_ / "target.txt").string();
    const char* title = "Lumicue showroom リハーサル";
    session_.launch({LUMICUE_E2E_TARGET, title, record, "--times"});
    WindowHandle target = 0;
    XSession::waitFor(
        [&] {
            target = windowTitled(QString::fromUtf8(title).toStdU16String());
            return target != 0;
        },
        15s);
    ASSERT_NE(target, 0u);

    // An empty row the stamping walk passes over, and a display-only row that fires unsent.
    ui().Memo1->setPlainText(QStringLiteral("一行目\n\n二行目\n見るだけ\n三行目\n"));
    ui().Btn_CopyStart->click();
    ASSERT_EQ(FormMain->cueList().size(), 5);
    FormMain->selectRow(3);
    FormMain->mnDispModeClick();

    // "画面": the one window the filter offers.
    dialogs_.onModal = [](QDialog&) {
        FormList->controls().ListView1->selectRow(0);
        return int(TFormList::ResultOK);
    };
    ui().Btn_Sel->click();
    ASSERT_EQ(FormMain->sender().target(), target);
    ASSERT_TRUE(FormMain->sender().outputOn());

    // Rehearsal: the clock counts, and a row is stamped about every second.
    FormMain->selectRow(0);
    emit ui().PanelTime->clicked();
    ASSERT_TRUE(FormMain->clock().counting());
    const int stampedRows[] = {0, 2, 3, 4};
    for (int row : stampedRows) {
        ASSERT_EQ(FormMain->selectedRow(), row);
        QTest::qWait(1000);
        ui().ButtonTimeSet->click();
    }
    EXPECT_EQ(FormMain->selectedRow(), 0); // past the last row with text
    emit ui().PanelTime->clicked();
    ASSERT_FALSE(FormMain->clock().counting());

    std::vector<std::int64_t> stamps;
    for (int row : stampedRows) {
        const auto value = TimeTextToValue(FormMain->GetItemLV(row, 4));
        ASSERT_TRUE(value) << "row " << row << ": " << FormMain->GetItemLV(row, 4).toStdString();
        ASSERT_TRUE(stamps.empty() || *value > stamps.back()) << "row " << row;
        stamps.push_back(*value);
    }
    EXPECT_TRUE(FormMain->GetItemLV(1, 4).isEmpty());

    // Playback: the clock counts again, "開始" on the first row.
    emit ui().PanelTime->clicked();
    FormMain->selectRow(0);
    ui().ButtonStart->click();
    ASSERT_TRUE(FormMain->clock().state().running);
    // From here the reading is the steady clock minus StartTime (tempo 1.0, no nudges).
    const std::int64_t startTime = FormMain->clock().state().startTime;

    const std::vector<std::string> lines = {"LINE ♪ 一行目", "LINE ♪ 二行目", "LINE ♪ 三行目"};
    const std::int64_t dueMs[] = {startTime + stamps[0], startTime + stamps[1],
                                  startTime + stamps[3]};
    (void)QTest::qWaitFor(
        [&] {
            return arrivals(record).size() >= lines.size() && !FormMain->clock().state().running;
        },
        15'000);
    QTest::qWait(500); // an unwanted send of the display-only row would land by now

    const std::vector<Arrival> got = arrivals(record);
    std::vector<std::string> entries;
    for (const Arrival& a : got)
        entries.push_back(a.entry);
    ASSERT_EQ(entries, lines);

    // Enter goes down only after the clock send's waits, so a line fired on time arrives no
    // sooner than its time plus those waits; an earlier arrival means it fired early. It may
    // be late by one tick, plus room for a loaded machine.
    constexpr SendWaits w = kSendTextTimeWaits;
    constexpr std::int64_t kBeforeEnterMs =
        w.afterForeground + 3 * w.chordStep + w.beforeEnter; // TAB is off
    constexpr std::int64_t kTickMs = 100, kLoadMs = 500;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::int64_t late = got[i].atMs - dueMs[i] - kBeforeEnterMs;
        std::printf("%s: due %lld ms after \"開始\", late by %lld ms beyond the waits\n",
                    got[i].entry.c_str(), static_cast<long long>(dueMs[i] - dueMs[0]),
                    static_cast<long long>(late));
        RecordProperty("late_ms_" + std::to_string(i + 1), std::to_string(late));
        EXPECT_GE(late, 0) << got[i].entry << " went out before its time";
        EXPECT_LE(late, kTickMs + kLoadMs) << got[i].entry;
    }
    EXPECT_EQ(FormMain->selectedRow(), 0);
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'\n').toStdString();
}

} // namespace
