// The overlay server's cost: a change of the show state while no page is connected (the
// server builds nothing then), and from a row's fire to the message, with 10 pages connected:
// written into the 10 sockets, and received by all 10 pages (WebSocket clients in-process).
#include "show/show_state.h"
#include "overlay/overlay_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using lumicue::OverlayServer;
using lumicue::ShowState;

void fire(ShowState& show, int i) {
    show.setLines(i, QStringLiteral("前の行 %1").arg(i), QStringLiteral("今の行 %1").arg(i),
                  QStringLiteral("次の行 %1").arg(i), true);
}

// range(0): 0 without a server, 1 with a running server and no page.
void BM_ShowChange_NoPage(benchmark::State& state) {
    ShowState show;
    std::unique_ptr<OverlayServer> server;
    if (state.range(0)) {
        server = std::make_unique<OverlayServer>(show, QString());
        if (!server->start(0)) {
            state.SkipWithError("server did not start");
            return;
        }
    }
    int i = 0;
    for (auto _ : state) {
        fire(show, ++i);
        show.setClockMs(i * 100);
    }
}
BENCHMARK(BM_ShowChange_NoPage)->ArgName("server")->Arg(0)->Arg(1);

struct Pages {
    explicit Pages(std::uint16_t port, int count) {
        for (int i = 0; i < count; ++i) {
            auto page = std::make_unique<QWebSocket>();
            QObject::connect(page.get(), &QWebSocket::textMessageReceived, [this] { ++received; });
            page->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
            sockets.push_back(std::move(page));
        }
    }
    // Runs the event loop until `count` more messages came in; false after 5 s.
    bool waitFor(long long count) {
        QElapsedTimer timer;
        timer.start();
        while (received < count && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return received >= count;
    }
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    long long received = 0;
};

// range(0): 0 until the messages are written into the sockets, 1 until all pages have them.
void BM_FireToMessage_10Pages(benchmark::State& state) {
    constexpr int kPages = 10;
    ShowState show;
    OverlayServer server(show, QString());
    if (!server.start(0)) {
        state.SkipWithError("server did not start");
        return;
    }
    Pages pages(server.port(), kPages);
    // Each page gets the whole state once it connects.
    if (!pages.waitFor(kPages) || server.pageCount() != kPages) {
        state.SkipWithError("pages did not connect");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        fire(show, ++i);
        if (state.range(0) && !pages.waitFor(pages.received + kPages)) {
            state.SkipWithError("a page got no message");
            return;
        }
        if (!state.range(0)) {
            state.PauseTiming();
            pages.waitFor(pages.received + kPages);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FireToMessage_10Pages)
    ->ArgName("received")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
