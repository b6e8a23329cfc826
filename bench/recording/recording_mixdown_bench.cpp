// Mixdown of a long recording, side by side with the ffmpeg command line mixing and
// AAC-encoding the same two raw tracks. Run by hand:
//
//     build/bench/recording/recording_mixdown_bench [--benchmark_filter=...]
//
// VESKO_BENCH_MINUTES sets the length of the recording (default 60). Each mix runs in a child
// process, so its peak resident memory is its own (wait4's ru_maxrss). Counters: wall seconds,
// peak MB, and the ratio of our wall time to ffmpeg's.
#include "recording/recording_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vesko;

namespace {

int minutes()
{
    const int value = qEnvironmentVariableIntValue("VESKO_BENCH_MINUTES");
    return value > 0 ? value : 60;
}

// Speech-like test signal: a few tones with a slow envelope and a little noise, written a
// second at a time.
void writeTrack(const QString &path, int seconds, double frequency, unsigned seed)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 0.01f);
    std::vector<int16_t> second(24000);
    for (int s = 0; s < seconds; ++s) {
        for (int i = 0; i < 24000; ++i) {
            const double t = (s * 24000 + i) / 24000.0;
            const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 0.3 * t);
            const double v = 0.3 * envelope * std::sin(2 * M_PI * frequency * t)
                + 0.1 * std::sin(2 * M_PI * frequency * 2.5 * t) + noise(random);
            second[size_t(i)] = int16_t(std::clamp(v, -1.0, 1.0) * 32767);
        }
        file.write(reinterpret_cast<const char *>(second.data()), qint64(second.size() * 2));
    }
}

struct Run
{
    double seconds = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

template<typename Child> Run inChild(Child child)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(child());
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

class Tracks
{
public:
    static Tracks &shared()
    {
        static Tracks tracks;
        return tracks;
    }
    QString root() const { return m_dir.path(); }
    QString folder() const { return m_dir.path() + "/rec"; }

private:
    Tracks()
    {
        QDir(m_dir.path()).mkpath("rec");
        writeTrack(folder() + "/mic.pcm", minutes() * 60, 220, 1);
        writeTrack(folder() + "/system.pcm", minutes() * 60, 330, 2);
    }
    QTemporaryDir m_dir;
};

Run ourMix()
{
    Tracks &tracks = Tracks::shared();
    QFile::remove(tracks.folder() + "/recording.m4a");
    return inChild([&] {
        RecordingStore store(tracks.root());
        try {
            store.mixRecording("rec");
        } catch (...) {
            return 1;
        }
        return 0;
    });
}

Run ffmpegMix()
{
    Tracks &tracks = Tracks::shared();
    const QByteArray mic = (tracks.folder() + "/mic.pcm").toLocal8Bit();
    const QByteArray system = (tracks.folder() + "/system.pcm").toLocal8Bit();
    const QByteArray out = (tracks.folder() + "/ffmpeg.m4a").toLocal8Bit();
    return inChild([&] {
        execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "s16le", "-ar",
               "24000", "-ac", "1", "-i", mic.constData(), "-f", "s16le", "-ar", "24000", "-ac",
               "1", "-i", system.constData(), "-filter_complex",
               "amix=inputs=2:duration=longest:normalize=0", "-c:a", "aac", "-b:a", "64k",
               out.constData(), static_cast<char *>(nullptr));
        return 127;
    });
}

void report(benchmark::State &state, const Run &run)
{
    state.counters["wall_s"] = run.seconds;
    state.counters["peak_MB"] = run.peakMegabytes;
    state.counters["audio_min"] = minutes();
    if (!run.ok)
        state.SkipWithError("the mix failed");
}

void BM_VeskoMixdown(benchmark::State &state)
{
    Run run;
    for (auto _ : state) {
        run = ourMix();
        state.SetIterationTime(run.seconds);
    }
    report(state, run);
}

void BM_FfmpegMixAndEncode(benchmark::State &state)
{
    Run run;
    for (auto _ : state) {
        run = ffmpegMix();
        state.SetIterationTime(run.seconds);
    }
    report(state, run);
}

void BM_MixdownRatio(benchmark::State &state)
{
    Run ours;
    Run theirs;
    for (auto _ : state) {
        ours = ourMix();
        theirs = ffmpegMix();
        state.SetIterationTime(ours.seconds);
    }
    state.counters["ours_over_ffmpeg"] = ours.seconds / theirs.seconds;
    state.counters["ours_peak_MB"] = ours.peakMegabytes;
    state.counters["ffmpeg_peak_MB"] = theirs.peakMegabytes;
}

BENCHMARK(BM_VeskoMixdown)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegMixAndEncode)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MixdownRatio)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
