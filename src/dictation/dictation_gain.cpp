/*
 * Applies automatic gain to 16-bit audio, one chunk per call. A first pass measures the chunk's
 * RMS, which updates the noise estimate and, for chunks above the noise, the speech estimate and
 * the gain. A second pass writes the amplified samples. The estimates persist between calls, so
 * each stream needs its own instance and its chunks in order.
 */
#include "dictation/dictation_gain.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace vesko {

float DictationGain::process(QByteArray &samples)
{
    const qsizetype bytes = samples.size();
    if (bytes < 2)
        return 0.0f;
    const qsizetype n = bytes / 2;
    const auto *input = reinterpret_cast<const uchar *>(samples.constData());

    float sumSquares = 0.0f;
    for (qsizetype i = 0; i < n; ++i) {
        const float x = float(qFromLittleEndian<qint16>(input + 2 * i)) / 32768.0f;
        sumSquares += x * x;
    }
    const float rms = std::sqrt(sumSquares / float(n));
    const float dt = float(n) / sampleRate;

    // With noise at 0.002 a chunk counts as quiet up to 0.005; when noise is below 0.0006 the
    // 0.0015 floor decides. Quiet chunks leave gain and speech alone.
    const bool quiet = rms <= std::max(2.5f * noise, 0.0015f);
    const float noiseTau = noise > rms ? 0.25f : (quiet ? 4.0f : 20.0f);
    noise = noise + (1.0f - std::exp(-dt / noiseTau)) * (rms - noise);

    const float g0 = gain;
    if (!quiet) {
        if (speech == 0.0f)
            speech = rms;
        else
            speech = speech + (1.0f - std::exp(-dt / 0.4f)) * (rms - speech);
        // With the default target, speech at 0.05 asks for 2x; at 0.005 the 20x is held to 12x.
        const float desired = std::min(maxGain, std::max(1.0f, target / speech));
        float tau;
        if (g0 > desired)
            tau = 0.03f;
        else
            tau = speechSeconds < 0.5f ? 0.08f : 0.5f;
        gain = g0 + (1.0f - std::exp(-dt / tau)) * (desired - g0);
        speechSeconds += dt;
    }
    const float g1 = gain;

    QByteArray output(n * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(output.data());
    float outSquares = 0.0f;
    const float step = (g1 - g0) / float(n);
    for (qsizetype i = 0; i < n; ++i) {
        const float x = float(qFromLittleEndian<qint16>(input + 2 * i)) / 32768.0f;
        // The ramp ends on g1, where the next chunk starts, so the gain does not jump between
        // chunks.
        float y = x * (g0 + float(i + 1) * step);
        const float magnitude = std::fabs(y);
        // A magnitude of 1.0 becomes about 0.93.
        if (magnitude > 0.7f)
            y = std::copysign(0.7f + 0.3f * std::tanh((magnitude - 0.7f) / 0.3f), y);
        outSquares += y * y;
        const long rounded = std::lround(y * 32767.0f);
        qToLittleEndian<qint16>(qint16(std::clamp<long>(rounded, -32768, 32767)), out + 2 * i);
    }
    samples = output;
    return std::sqrt(outSquares / float(n));
}

} // namespace vesko
