// CPU of the dictation audio path for one second of microphone input at 48 kHz stereo (float,
// buffers of 4096 frames as the capture delivers them): conversion to 16 kHz mono, gain, meter
// level and framing into 3200-byte chunks handed to a sink. Run by hand:
//
//     build/bench/dictation/dictation_pipe_bench
//
// Counter core_share: CPU time per second of audio, as a share of one core (printed with SI
// prefixes: 300u is 0.03 %).
#include "dictation/dictation_audio_pipe.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace vesko;

namespace {

void BM_PipeOneSecondOf48kStereo(benchmark::State &state)
{
    constexpr int rate = 48000;
    constexpr int frames = 4096;
    // Speech-like: a tone whose loudness swells and fades.
    std::vector<std::vector<float>> buffers;
    for (qint64 start = 0; start < rate; start += frames) {
        std::vector<float> buffer(frames * 2);
        for (int i = 0; i < frames; ++i) {
            const double t = double(start + i) / rate;
            const float value = float(0.2 * (0.5 + 0.5 * std::sin(2 * M_PI * 3 * t))
                                      * std::sin(2 * M_PI * 220 * t));
            buffer[2 * i] = buffer[2 * i + 1] = value;
        }
        buffers.push_back(std::move(buffer));
    }
    const double seconds = double(buffers.size() * frames) / rate;
    auto pipe = DictationAudioPipe::create();
    qint64 bytes = 0;
    float level = 0;
    pipe->setOnLevel([&level](float value) { level = value; });
    pipe->attach([&bytes](const QByteArray &chunk) { bytes += chunk.size(); });
    for (auto _ : state) {
        for (const std::vector<float> &buffer : buffers)
            pipe->append({ { SampleFormat::Float32, rate, 2 }, buffer.data(), frames });
    }
    benchmark::DoNotOptimize(level);
    // CPU per iteration divided by the audio it carried: the share of one core.
    state.counters["core_share"] = benchmark::Counter(
        seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_out_per_s"] = double(bytes) / (double(state.iterations()) * seconds);
}

} // namespace

BENCHMARK(BM_PipeOneSecondOf48kStereo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
