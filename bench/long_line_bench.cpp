// A script file holding one line of 10 million characters (28 MB of UTF-8) between two
// ordinary lines: how long the window takes to read it into the memo (drawn), to import it
// with "準備完了" (list filled, columns fitted, drawn) and to turn the list back into script
// text with "編集" (memo drawn). One run each: every step is a single long action.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "platform/fake/fake_platform.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kLongLineChars = 10'000'000;

// Nine kana (three bytes each in UTF-8) and one ASCII letter in every ten characters.
QByteArray makeFile() {
    QString line;
    line.reserve(kLongLineChars);
    for (qsizetype i = 0; i < kLongLineChars; ++i)
        line +=
            i % 10 == 9 ? QChar(char16_t(u'a' + i / 10 % 26)) : QChar(char16_t(0x3042 + i % 80));
    return QByteArray("[00:01]前の行\n") + line.toUtf8() + "\n[00:02]後の行\n";
}

// Drops and answers every box, keeping the text shown, as a user pressing OK would.
struct RecordingDialogs : lumicue::AppDialogs {
    void showError(QWidget*, const QString& text) override { shown += text; }
    void showInformation(QWidget*, const QString& text) override { shown += text; }
    QStringList shown;
};

class LongLine {
public:
    LongLine() {
        const QByteArray bytes = makeFile();
        path = dir.filePath(QStringLiteral("long-line.txt"));
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        megabytes = static_cast<double>(bytes.size()) / 1e6;
        CreateForms(platform, dialogs);
        FormMain->show();
        memo = FormMain->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        list = FormMain->findChild<QTableView*>(QStringLiteral("ListView1"));
        QCoreApplication::processEvents();
    }
    ~LongLine() { DestroyForms(); }
    // Every step ends once its widget has drawn itself.
    void drawMemo() {
        memo->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    void drawList() {
        list->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QString path;
    bool ok = false;
    double megabytes = 0;
    lumicue::platform::FakePlatform platform;
    RecordingDialogs dialogs;
    QPlainTextEdit* memo = nullptr;
    QTableView* list = nullptr;
};

void report(benchmark::State& state, LongLine& run) {
    state.counters["file_MB"] = run.megabytes;
    state.counters["memo_lines"] = run.memo->document()->blockCount();
    state.counters["rows"] = FormMain->cueList().size();
    state.counters["boxes"] = run.dialogs.shown.size();
}

void BM_LongLineReadIntoMemo(benchmark::State& state) {
    LongLine run;
    if (!run.ok) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        FormMain->loadScriptFile(run.path, 1); // "読込み" with UTF8
        run.drawMemo();
    }
    report(state, run);
}
BENCHMARK(BM_LongLineReadIntoMemo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LongLineImport(benchmark::State& state) {
    LongLine run;
    FormMain->loadScriptFile(run.path, 1);
    run.drawMemo();
    for (auto _ : state) {
        FormMain->Btn_CopyStartClick();
        run.drawList();
    }
    report(state, run);
}
BENCHMARK(BM_LongLineImport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LongLineBackToMemo(benchmark::State& state) {
    LongLine run;
    FormMain->loadScriptFile(run.path, 1);
    FormMain->Btn_CopyStartClick();
    run.drawList();
    for (auto _ : state) {
        FormMain->Btn_EditClick();
        run.drawMemo();
    }
    report(state, run);
}
BENCHMARK(BM_LongLineBackToMemo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
