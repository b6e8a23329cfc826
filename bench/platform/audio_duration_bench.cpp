// How long the duration of a one-hour audio file takes to read, and how many bytes of the file
// are read for it (from the process's read counter): the headers, not the file. The files are
// made once with the ffmpeg tool in VESKO_BENCH_DIR (default: a temporary folder). Run by hand:
//
//     build/bench/platform/audio_duration_bench
//
// Counters: bytes_read per call, and the file's size for comparison.
#include "platform/audio_duration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vesko;

namespace {

QString folder()
{
    static std::unique_ptr<QTemporaryDir> temporary;
    const QString chosen = qEnvironmentVariable("VESKO_BENCH_DIR");
    if (!chosen.isEmpty()) {
        QDir().mkpath(chosen);
        return chosen;
    }
    if (!temporary)
        temporary = std::make_unique<QTemporaryDir>();
    return temporary->path();
}

// One hour of a 440 Hz tone, mono 44.1 kHz.
QString oneHour(const QString &name, const QStringList &codec)
{
    const QString path = QDir(folder()).filePath(name);
    if (QFileInfo::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 QStringList { "-v", "error", "-y", "-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=44100:duration=3600" }
                     + codec + QStringList { path });
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}

// Bytes this process has read through read(2) and friends so far.
qint64 bytesRead()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

void measure(benchmark::State &state, const QString &path)
{
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    qint64 bytes = 0;
    qint64 calls = 0;
    for (auto _ : state) {
        const qint64 before = bytesRead();
        benchmark::DoNotOptimize(readAudioDurationSeconds(path));
        bytes += bytesRead() - before;
        ++calls;
    }
    state.counters["bytes_read"] = double(bytes) / double(calls);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
    if (readAudioDurationSeconds(path) != 3600)
        state.SkipWithError("the duration read is not one hour");
}

void BM_OneHourMp3(benchmark::State &state)
{
    measure(state, oneHour("one-hour.mp3", { "-c:a", "libmp3lame", "-b:a", "64k" }));
}

void BM_OneHourWav(benchmark::State &state)
{
    measure(state, oneHour("one-hour.wav", { "-c:a", "pcm_s16le" }));
}

void BM_OneHourM4a(benchmark::State &state)
{
    measure(state, oneHour("one-hour.m4a", { "-c:a", "aac", "-b:a", "64k" }));
}

} // namespace

BENCHMARK(BM_OneHourMp3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneHourWav)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneHourM4a)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
