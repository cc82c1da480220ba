// Import of a 100 000-line script: the "準備完了" handler into the cue list and its view, the
// reading and decoding of the same script as a file in each encoding of the open dialog, and
// the resident memory with that list loaded.
#include "app/app_dialogs.h"
#include "app/form_main.h"
#include "app/forms.h"
#include "cues/script_file.h"
#include "cues/script_format.h"
#include "platform/fake/fake_platform.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {

constexpr int kLines = 100000;

// A concert's worth of lyrics over and over: tagged write lines, display-only lines in
// parentheses, untagged lines, some blank lines, a few past the line limit.
QString makeScript() {
    static const QString phrases[] = {
        QStringLiteral("君の声が聞こえる 遠い空の向こうから"),
        QStringLiteral("きらきらひかる よぞらのほしよ"),
        QStringLiteral("ラララ〜 もう一度 ここで会えたら"),
        QStringLiteral("ｺｰﾙ&ﾚｽﾎﾟﾝｽ ハイ！ハイ！"),
        QStringLiteral("明日へ−走り出そう ①②③"),
        QStringLiteral("Shining star, 夢を追いかけて 止まらない想いを胸に抱いて走り続ける僕ら"),
    };
    QString script;
    script.reserve(kLines * 40);
    for (int i = 0; i < kLines; ++i) {
        const int centis = i * 250;
        const QString time = QStringLiteral("%1:%2.%3")
                                 .arg(centis / 6000 % 100, 2, 10, QChar(u'0'))
                                 .arg(centis / 100 % 60, 2, 10, QChar(u'0'))
                                 .arg(centis % 100, 2, 10, QChar(u'0'));
        switch (i % 10) {
        case 3:
            script += u'(' + time + u')';
            break; // display only
        case 7:
            break; // no time
        case 9:
            script += u'\n';
            continue; // blank line
        default:
            script += u'[' + time + u']';
        }
        script += phrases[i % 6];
        script += u'\n';
    }
    return script;
}

const QString& script() {
    static const QString s = makeScript();
    return s;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

void BM_ImportIntoListAndView(benchmark::State& state) {
    lumicue::platform::FakePlatform platform;
    lumicue::AppDialogs dialogs;
    CreateForms(platform, dialogs);
    FormMain->show();
    FormMain->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(script());
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        FormMain->cueList().clear();
        FormMain->showPreparationView();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        FormMain->Btn_CopyStartClick();
        QCoreApplication::processEvents(); // the one redraw of the list
    }
    if (FormMain->cueList().size() != kLines)
        state.SkipWithError("wrong row count");
    state.counters["rows"] = FormMain->cueList().size();
    state.counters["VmRSS_MB"] = static_cast<double>(residentKiB()) / 1024.0;
    state.SetItemsProcessed(state.iterations() * kLines);
    DestroyForms();
}
BENCHMARK(BM_ImportIntoListAndView)->Unit(benchmark::kMillisecond);

void BM_ImportCoreOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto rows = lumicue::importScript(script(), 45);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ImportCoreOnly)->Unit(benchmark::kMillisecond);

// Reads and decodes the script from a file, as "読込み" does with the chosen encoding.
void BM_ReadFile(benchmark::State& state) {
    const int dialogIndex = static_cast<int>(state.range(0));
    QByteArray bytes;
    switch (dialogIndex) {
    case 0: {
        QStringEncoder enc(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
        bytes = enc.encode(script());
        break;
    }
    case 1:
        bytes = script().toUtf8();
        break;
    case 2: {
        // Code page 932 bytes through the same converter the program reads with.
        QStringEncoder enc("Shift_JIS");
        bytes = enc.encode(QString(script()).replace(u'〜', u'～').replace(u'−', u'－'));
        break;
    }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the script file");
        return;
    }
    file.close();
    const auto encoding = lumicue::encodingFromDialogIndex(dialogIndex);
    qsizetype chars = 0;
    for (auto _ : state) {
        auto result = lumicue::readScriptFile(path, encoding);
        if (!std::holds_alternative<QString>(result)) {
            state.SkipWithError("read failed");
            return;
        }
        chars = std::get<QString>(result).size();
        benchmark::DoNotOptimize(chars);
    }
    if (chars < script().size() * 9 / 10)
        state.SkipWithError("decoded text too short");
    state.counters["MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetLabel(lumicue::kOpenEncodingNames.at(dialogIndex).toStdString());
}
BENCHMARK(BM_ReadFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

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
