// Time per megabyte of an Ask stream of small events should not grow with the stream's length:
// the reader must never rescan or copy what it has already handed out.
//
//   build/bench/service/event_stream_bench --benchmark_counters_tabular=true

#include "platform/clock.h"
#include "service/event_streams.h"
#include "service/sse_line_reader.h"
#include "service/workspace_api.h"
#include "support/fake_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace vesko;

namespace {

constexpr qsizetype kMB = 1024 * 1024;

// `megabytes` of events like the service writes them, cut into pieces of `piece` bytes at
// arbitrary places (mid-line, as the network does).
QList<QByteArray> eventStream(int megabytes, qsizetype piece)
{
    QByteArray all;
    all.reserve(megabytes * kMB + 64);
    int n = 0;
    while (all.size() < megabytes * kMB)
        all += "data: {\"text\":\"word" + QByteArray::number(n++ % 1000) + " \"}\n\n";
    all += "data: [DONE]\n\n";
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < all.size(); at += piece)
        pieces.append(all.mid(at, piece));
    return pieces;
}

void setCounters(benchmark::State &state, int megabytes, qsizetype bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB"] = megabytes;
}

// The reader alone: lines, payloads and event parsing, as the producer runs them.
void BM_ReadAskEvents(benchmark::State &state)
{
    const int megabytes = int(state.range(0));
    const QList<QByteArray> pieces = eventStream(megabytes, 16 * 1024 + 7);
    qsizetype bytes = 0;
    for (const QByteArray &piece : pieces)
        bytes += piece.size();
    for (auto _ : state) {
        SseLineReader reader;
        qsizetype events = 0;
        for (const QByteArray &piece : pieces) {
            reader.feed(piece, [&](QByteArrayView line) {
                if (const auto payload = ssePayload(line)) {
                    if (*payload == "[DONE]")
                        return false;
                    events += parseAskEvents(*payload).size();
                }
                return true;
            });
        }
        benchmark::DoNotOptimize(events);
    }
    setCounters(state, megabytes, bytes);
}
BENCHMARK(BM_ReadAskEvents)->Arg(1)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// The whole way: a loopback service writes the stream, the client reads it as it arrives and the
// consumer takes every text piece.
void BM_AskTextStreamOverLoopback(benchmark::State &state)
{
    const int megabytes = int(state.range(0));
    test::FakeService service;
    service.on("POST", "/api/notes/n1/chat",
               test::FakeReply::events(eventStream(megabytes, 64 * 1024)));
    WorkspaceAPI api(APIConfiguration { service.baseUrl() }, QStringLiteral("t"));
    for (auto _ : state) {
        auto stream = api.askTextStream("n1", {}, std::nullopt);
        qsizetype texts = 0;
        bool done = false;
        const auto drain
            = [](EventStream<QString> *stream, qsizetype &texts, bool &done) -> QCoro::Task<> {
            while (co_await stream->next())
                ++texts;
            done = true;
        };
        drain(stream.get(), texts, done);
        QDeadlineTimer deadline(std::chrono::minutes(5));
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            10);
        if (!done)
            state.SkipWithError("the stream did not end");
        benchmark::DoNotOptimize(texts);
    }
    setCounters(state, megabytes, megabytes * kMB);
}
BENCHMARK(BM_AskTextStreamOverLoopback)
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
