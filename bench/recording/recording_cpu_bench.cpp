// CPU used while recording the microphone and system audio, from getrusage over a stretch of
// real capture against the audio server (PULSE_SERVER / XDG_RUNTIME_DIR, e.g. under
// scripts/test-env). Something plays into the default output all along. Run by hand:
//
//     scripts/test-env build/bench/recording/recording_cpu_bench
//
// VESKO_BENCH_SECONDS sets the stretch (default 60). Counters: CPU seconds per wall second of
// our process (1.0 = one core), and the same split into user and system time.
#include "platform/clock.h"
#include "platform/pulse_audio.h"
#include "recording/meeting_recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>

#include <sys/resource.h>

using namespace vesko;

namespace {

int stretchSeconds()
{
    const int value = qEnvironmentVariableIntValue("VESKO_BENCH_SECONDS");
    return value > 0 ? value : 60;
}

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

QCoro::Task<bool> start(MeetingRecorder *recorder)
{
    try {
        co_await recorder->start("bench", "default-summary", "Default Summary", std::nullopt);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

void BM_RecordBothSources(benchmark::State &state)
{
    if (!PulseAudio::shared().isAvailable()) {
        state.SkipWithError("no audio server answers");
        return;
    }
    const int stretch = stretchSeconds();
    QTemporaryDir dir;
    // A tone for the whole stretch, played by another process.
    QFile tone(dir.path() + "/tone.raw");
    tone.open(QIODevice::WriteOnly);
    for (int s = 0; s < stretch + 2; ++s) {
        std::vector<float> second(48000 * 2);
        for (int i = 0; i < 48000; ++i)
            second[size_t(2 * i)] = second[size_t(2 * i + 1)]
                = float(0.3 * std::sin(2 * M_PI * 440 * i / 48000.0));
        tone.write(reinterpret_cast<const char *>(second.data()), qint64(second.size() * 4));
    }
    tone.close();
    QProcess player;
    player.start(
        "paplay",
        { "--raw", "--format=float32le", "--rate=48000", "--channels=2", tone.fileName() });

    MeetingRecorder recorder(std::make_shared<RecordingStore>(dir.path() + "/Recordings"));
    double cpu = 0;
    double user = 0;
    double system = 0;
    double wall = 0;
    for (auto _ : state) {
        if (!QCoro::waitFor(start(&recorder))) {
            state.SkipWithError("the recorder did not start");
            break;
        }
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        // An idle event loop, as the application's, with the recorder's meter timer running.
        QEventLoop loop;
        QTimer::singleShot(stretch * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        wall = timer.nsecsElapsed() / 1e9;
        user = seconds(after.ru_utime) - seconds(before.ru_utime);
        system = seconds(after.ru_stime) - seconds(before.ru_stime);
        cpu = user + system;
        QCoro::waitFor(recorder.stop());
        state.SetIterationTime(wall);
    }
    player.kill();
    player.waitForFinished();
    state.counters["cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
    state.counters["user_per_wall"] = wall > 0 ? user / wall : 0;
    state.counters["system_per_wall"] = wall > 0 ? system / wall : 0;
    state.counters["wall_s"] = wall;
}

BENCHMARK(BM_RecordBothSources)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
