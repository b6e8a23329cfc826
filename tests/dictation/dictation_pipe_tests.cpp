/*
 * Feeds synthetic audio through the stages of dictation capture and checks the numbers that come
 * out. The gain stage rewrites 16-bit chunks in place, the pipe turns captured buffers into 16 kHz
 * chunks that it queues or hands to an attached sink, and the meter smooths levels for display.
 * Expected values are worked out from time constants and decibel limits, so a changed constant in
 * those stages shows up here as a failed comparison. The sink and level callbacks run inside the
 * pipe's own calls, so counts are read right after them; only the meter's cross-thread push needs
 * posted events delivered.
 */
#include "dictation/dictation_audio_pipe.h"
#include "dictation/dictation_gain.h"
#include "dictation/dictation_meter.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace vesko;

namespace {

// Values are narrowed to 16 bits, so callers must stay within -32768 to 32767 or the sample wraps.
// The byte order is written explicitly, which keeps the bytes the same on a big-endian host.
QByteArray samples16(const std::vector<int> &values)
{
    QByteArray bytes(qsizetype(values.size() * 2), Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<qint16>(qint16(values[i]), bytes.data() + 2 * i);
    return bytes;
}

// The index counts samples, not bytes, and is not checked: index 1599 reads bytes 3198 and 3199,
// so the chunk must hold at least 3200.
int sample16(const QByteArray &bytes, qsizetype index)
{
    return qFromLittleEndian<qint16>(bytes.constData() + 2 * index);
}

// A chunk of `n` samples alternating +a/-a: its RMS is a / 32768.
QByteArray square(int amplitude, int n = 1600)
{
    // The default 1600 samples last 0.1 s at 16 kHz, which is the 0.1 in the exponentials of the
    // gain tests.
    std::vector<int> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        values[size_t(i)] = i % 2 ? -amplitude : amplitude;
    return samples16(values);
}

// Interleaved float audio and the buffer that views it.
struct FloatAudio
{
    std::vector<float> samples;
    // The buffer borrows the vector's memory, so the audio must outlive it and must not be resized
    // meanwhile. Frames are samples divided by channels: 9600 stereo samples make 4800 frames.
    AudioBuffer buffer(int rate, int channels) const
    {
        return AudioBuffer { { SampleFormat::Float32, rate, channels },
                             samples.data(),
                             qint64(samples.size() / size_t(channels)) };
    }
};

// The offset is the number of frames already produced. Passing it on keeps the phase continuous
// from one buffer to the next; restarting at 0 could put a jump at the boundary.
FloatAudio sine(int frames, int rate, int channels, double amplitude, double frequency,
                qint64 offset = 0)
{
    FloatAudio audio;
    audio.samples.resize(size_t(frames * channels));
    for (int i = 0; i < frames; ++i) {
        const float value
            = float(amplitude * std::sin(2 * M_PI * frequency * double(offset + i) / rate));
        for (int c = 0; c < channels; ++c)
            audio.samples[size_t(i * channels + c)] = value;
    }
    return audio;
}

} // namespace

TEST(DictationGain, QuietInputKeepsTheGainAndLowersTheNoiseFloor)
{
    DictationGain gain;
    QByteArray chunk = square(33); // 0.001 RMS
    gain.process(chunk);
    const float rms = 33.0f / 32768.0f;
    // The floor starts at 0.002 and covers 1 - exp(-0.4), about 0.33, of the way to the input in
    // one chunk: from 0.002 toward 0.001007 gives about 0.00167.
    const float expectedNoise = 0.002f + (1 - std::exp(-0.1f / 0.25f)) * (rms - 0.002f);
    EXPECT_FLOAT_EQ(gain.noise, expectedNoise);
    for (int i = 0; i < 30; ++i) {
        // The chunk is rebuilt for each pass because process() writes the amplified samples back
        // into it; reusing it would feed in audio already tripled.
        chunk = square(33);
        gain.process(chunk);
    }
    EXPECT_FLOAT_EQ(gain.gain, 3.0f);
    EXPECT_EQ(gain.speechSeconds, 0.0f);
    // After 31 chunks the remaining distance has shrunk by exp(-12.4), so the floor is far closer
    // to the input than the tolerance.
    EXPECT_NEAR(gain.noise, rms, 1e-6);
    // Three times the input, rounded on the output scale.
    EXPECT_EQ(sample16(chunk, 0), int(std::lround(33 / 32768.0 * 3 * 32767)));
}

TEST(DictationGain, SpeechSteersTowardTheTarget)
{
    DictationGain gain;
    const int amplitude = 655; // 0.02 RMS
    const float rms = amplitude / 32768.0f;
    QByteArray chunk = square(amplitude);
    gain.process(chunk);
    EXPECT_NEAR(gain.speech, rms, 1e-6);
    // The target level is 0.1 RMS, so an input of 0.02 asks for a gain of about 5. The first chunk
    // covers 1 - exp(-1.25), about 0.71, of the way from 3 and lands near 4.43.
    const float desired = 0.1f / rms;
    EXPECT_NEAR(gain.gain, 3.0f + (1 - std::exp(-0.1f / 0.08f)) * (desired - 3.0f), 1e-4);
    EXPECT_FLOAT_EQ(gain.speechSeconds, 0.1f);
    // The ramp: the first sample is barely above 3x, the last is at the new gain.
    const float first = std::fabs(sample16(chunk, 0)) / 32767.0f / rms;
    // Odd samples are negative, hence the absolute value. Rounding to 16 bits shifts the ratio by
    // less than 0.001 at this amplitude, well inside the tolerance of 0.01.
    const float last = std::fabs(sample16(chunk, 1599)) / 32767.0f / rms;
    EXPECT_NEAR(first, 3.0f, 0.01);
    EXPECT_NEAR(last, gain.gain, 0.01);

    // After the first half second the gain rises slowly (0.5 s), toward 5.
    for (int i = 0; i < 4; ++i) {
        // Four more chunks bring the speech time to 0.5 s. The next one then covers only 1 -
        // exp(-0.2), about 0.18, of the remaining distance instead of 0.71.
        chunk = square(amplitude);
        gain.process(chunk);
    }
    const float before = gain.gain;
    chunk = square(amplitude);
    gain.process(chunk);
    EXPECT_NEAR(gain.gain, before + (1 - std::exp(-0.1f / 0.5f)) * (desired - before), 1e-4);

    // A loud burst pulls the gain down fast.
    const float steady = gain.gain;
    // At 0.49 RMS the target would ask for a gain of about 0.2, so the lower bound below checks
    // that loud speech is never attenuated under 1.
    chunk = square(16000);
    gain.process(chunk);
    EXPECT_LT(gain.gain, steady);
    EXPECT_GE(gain.gain, 1.0f);
}

TEST(DictationGain, SteadyToneStopsCountingAsSpeechWhenTheFloorCatchesUp)
{
    DictationGain gain;
    // Stays at -1 if the tone still counts as speech after 150 chunks, or 15 s, and the comparison
    // with 8 s then fails.
    double stoppedAt = -1;
    for (int i = 0; i < 150 && stoppedAt < 0; ++i) {
        const float speechBefore = gain.speechSeconds;
        QByteArray chunk = square(655);
        gain.process(chunk);
        // Exact comparison is intended: a chunk that counts adds 0.1 s, and one that doesn't
        // leaves the total untouched.
        if (gain.speechSeconds == speechBefore)
            stoppedAt = i * 0.1;
    }
    EXPECT_NEAR(stoppedAt, 8.0, 0.6);
    // Speech has to stand above 2.5 times the noise floor. For this tone of 0.02 RMS, counting
    // ends once the floor has climbed to about 0.008.
    EXPECT_GE(2.5f * gain.noise, 655.0f / 32768.0f);
}

TEST(DictationGain, SoftClipAtConstantGain)
{
    // Three loud samples in two seconds of silence: a quiet chunk, so the gain stays at 3.
    std::vector<int> values(32000, 0);
    // Over 32000 samples these peaks give an RMS of about 163, or 0.00497, just below 2.5 times
    // the starting floor of 0.002. Larger or more numerous peaks could make the chunk count as
    // speech and move the gain.
    values[0] = 5000;
    values[1] = 10000;
    values[2] = 25000;
    values[3] = -10000;
    QByteArray chunk = samples16(values);
    DictationGain gain;
    gain.process(chunk);
    EXPECT_FLOAT_EQ(gain.gain, 3.0f);
    EXPECT_EQ(sample16(chunk, 0), 15000);
    // Tripled, 10000 would be 30000, but the soft clip bends it down to 28992, while 15000 passes
    // unbent. 75000 would overflow 16 bits and ends at the maximum. The negative peak must mirror
    // the positive one.
    EXPECT_EQ(sample16(chunk, 1), 28992);
    EXPECT_EQ(sample16(chunk, 2), 32767);
    EXPECT_EQ(sample16(chunk, 3), -28992);
    EXPECT_EQ(sample16(chunk, 4), 0);
}

TEST(DictationGain, DegenerateBuffers)
{
    DictationGain gain;
    // A single byte holds no whole sample, so it is left as it is and the level is 0.
    QByteArray one("\x7f", 1);
    EXPECT_EQ(gain.process(one), 0.0f);
    EXPECT_EQ(one, QByteArray("\x7f", 1));
    QByteArray odd = samples16({ 1000, 1000 }) + QByteArray("\x01", 1);
    gain.process(odd);
    EXPECT_EQ(odd.size(), 4); // the trailing byte is dropped
    QByteArray silence(3200, '\0');
    EXPECT_EQ(gain.process(silence), 0.0f);
}

TEST(DictationAudioPipe, Levels)
{
    EXPECT_EQ(DictationAudioPipe::processedLevel(0), 0.0f);
    EXPECT_EQ(DictationAudioPipe::processedLevel(-1), 0.0f);
    EXPECT_NEAR(DictationAudioPipe::processedLevel(std::pow(10.0f, -55.0f / 20)), 0.0f, 1e-5);
    // The scale is linear in decibels from -55 dB to -12 dB. The midpoint, -33.5 dB, is 21.5 of 43
    // dB up and gives 0.5. Zero and negative levels have no logarithm and must give 0.
    EXPECT_NEAR(DictationAudioPipe::processedLevel(std::pow(10.0f, -12.0f / 20)), 1.0f, 1e-5);
    EXPECT_NEAR(DictationAudioPipe::processedLevel(std::pow(10.0f, -33.5f / 20)), 0.5f, 1e-5);
    EXPECT_EQ(DictationAudioPipe::processedLevel(1.0f), 1.0f);

    // A sine's RMS is its amplitude divided by the square root of 2, so the factor makes the RMS
    // exactly -10 dB. The input scale tops out there rather than at -12 dB, which moves its
    // midpoint to -32.5 dB.
    const FloatAudio loud = sine(4800, 48000, 2, std::sqrt(2.0) * std::pow(10.0, -10.0 / 20), 440);
    EXPECT_NEAR(DictationAudioPipe::inputLevel(loud.buffer(48000, 2)), 1.0f, 1e-3);
    const FloatAudio half = sine(4800, 48000, 1, std::sqrt(2.0) * std::pow(10.0, -32.5 / 20), 440);
    EXPECT_NEAR(DictationAudioPipe::inputLevel(half.buffer(48000, 1)), 0.5f, 1e-3);
    FloatAudio silence;
    silence.samples.assign(4800, 0.0f);
    EXPECT_EQ(DictationAudioPipe::inputLevel(silence.buffer(48000, 1)), 0.0f);
    // Integer input reads as level 0 even though its samples are not silent.
    std::vector<qint16> ints(100, 1000);
    EXPECT_EQ(
        DictationAudioPipe::inputLevel({ { SampleFormat::Int16, 16000, 1 }, ints.data(), 100 }),
        0.0f);
}

TEST(DictationAudioPipe, FortyEightKilohertzStereoChunksAsItGoes)
{
    auto pipe = DictationAudioPipe::create();
    std::vector<int> chunksPerAppend;
    int sent = 0;
    std::vector<float> levels;
    pipe->setOnLevel([&](float level) { levels.push_back(level); });
    pipe->attach([&](const QByteArray &chunk) {
        EXPECT_EQ(chunk.size(), DictationAudioPipe::kChunkBytes);
        ++sent;
    });
    qint64 offset = 0;
    for (int i = 0; i < 40; ++i) {
        // 4096 frames at 48 kHz become about 1365 samples at 16 kHz, less than the 1600 of a
        // chunk, so an append completes one chunk or none.
        const FloatAudio audio = sine(4096, 48000, 2, 0.1, 440, offset);
        offset += 4096;
        const int before = sent;
        pipe->append(audio.buffer(48000, 2));
        chunksPerAppend.push_back(sent - before);
    }
    // 40 x 4096 frames at 48 kHz are 3.41 s: about 109 220 bytes at 16 kHz.
    EXPECT_NEAR(sent, 34, 1);
    // Some 34 chunks over 40 appends leave about six appends that send nothing. Counts bunched
    // into a few appends would mean the pipe holds audio back.
    EXPECT_GT(std::count(chunksPerAppend.begin(), chunksPerAppend.end(), 1), 25);
    EXPECT_GT(std::count(chunksPerAppend.begin(), chunksPerAppend.end(), 0), 0);
    EXPECT_EQ(levels.size(), 40u);
    EXPECT_TRUE(pipe->anyAudio());
}

TEST(DictationAudioPipe, QueueKeepsTheNewestHundredAndAttachSendsThemFirst)
{
    // The same audio through a pipe that streams from the start gives the reference chunks.
    std::vector<QByteArray> reference;
    {
        auto streaming = DictationAudioPipe::create();
        streaming->attach([&](const QByteArray &chunk) { reference.push_back(chunk); });
        for (int i = 0; i < 101; ++i) {
            // At 300 Hz, 1600 frames are exactly 30 periods, so successive chunks would be
            // identical but for the rising amplitude. That step lets the comparison below tell
            // which chunk was dropped.
            const FloatAudio audio = sine(1600, 16000, 1, 0.05 + 0.001 * i, 300, i * 1600);
            streaming->append(audio.buffer(16000, 1));
        }
    }
    ASSERT_EQ(reference.size(), 101u);

    auto pipe = DictationAudioPipe::create();
    for (int i = 0; i < 101; ++i) {
        const FloatAudio audio = sine(1600, 16000, 1, 0.05 + 0.001 * i, 300, i * 1600);
        pipe->append(audio.buffer(16000, 1));
    }
    EXPECT_EQ(pipe->queuedCount(), 100);
    std::vector<QByteArray> sent;
    // Attaching hands over the backlog, oldest first, before it returns. Sent chunk 0 must equal
    // reference chunk 1, since chunk 0 was pushed out by the 101st.
    pipe->attach([&](const QByteArray &chunk) { sent.push_back(chunk); });
    EXPECT_EQ(pipe->queuedCount(), 0);
    ASSERT_EQ(sent.size(), 100u);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(sent[i], reference[i + 1]) << i;
    const FloatAudio more = sine(1600, 16000, 1, 0.2, 300, 101 * 1600);
    pipe->append(more.buffer(16000, 1));
    EXPECT_EQ(sent.size(), 101u);
}

TEST(DictationAudioPipe, ClosePadsTheRemainder)
{
    struct Case
    {
        int frames;
        // Counted in bytes, like the expected size: 500 frames leave 1000 bytes, and padding to
        // 1600 adds 600 zero bytes.
        int padTo;
        int expectedSize; // -1: nothing sent
    };
    for (const Case c : { Case { 500, 1600, 1600 }, Case { 500, 0, 1000 }, Case { 0, 1600, -1 },
                          Case { 1600, 1600, -1 } }) {
        auto pipe = DictationAudioPipe::create();
        std::vector<QByteArray> sent;
        pipe->attach([&](const QByteArray &chunk) { sent.push_back(chunk); });
        if (c.frames > 0) {
            const FloatAudio audio = sine(c.frames, 16000, 1, 0.3, 500);
            pipe->append(audio.buffer(16000, 1));
        }
        const size_t before = sent.size();
        pipe->close(c.padTo);
        // With no audio, or with exactly one full chunk already sent by append, there is no
        // remainder, and close must not send a chunk of pure padding.
        if (c.expectedSize < 0) {
            EXPECT_EQ(sent.size(), before) << c.frames;
            continue;
        }
        ASSERT_EQ(sent.size(), before + 1) << c.frames;
        const QByteArray &last = sent.back();
        EXPECT_EQ(last.size(), c.expectedSize);
        EXPECT_NE(last.left(1000), QByteArray(1000, '\0'));
        // With no padding both sides are empty and the check holds trivially.
        EXPECT_EQ(last.mid(1000), QByteArray(last.size() - 1000, '\0'));
    }
}

TEST(DictationAudioPipe, ClosedPipeMetersButSendsNothing)
{
    auto pipe = DictationAudioPipe::create();
    int sent = 0;
    int levels = 0;
    pipe->setOnLevel([&](float) { ++levels; });
    pipe->attach([&](const QByteArray &) { ++sent; });
    const FloatAudio audio = sine(1000, 16000, 1, 0.3, 500);
    // 1000 frames are 2000 bytes, short of a full chunk, so the only send comes from close. They
    // already exceed 1600 bytes, so nothing is padded.
    pipe->append(audio.buffer(16000, 1));
    pipe->close(1600);
    EXPECT_EQ(sent, 1);
    pipe->close(1600);
    EXPECT_EQ(sent, 1);
    const FloatAudio later = sine(8000, 16000, 1, 0.3, 500);
    pipe->append(later.buffer(16000, 1));
    EXPECT_EQ(sent, 1);
    // One level per append, including the one after close.
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(pipe->queuedCount(), 0);

    // Chunks that never reached a sink are dropped on close.
    auto waiting = DictationAudioPipe::create();
    waiting->append(later.buffer(16000, 1));
    EXPECT_EQ(waiting->queuedCount(), 5);
    waiting->close(0);
    EXPECT_EQ(waiting->queuedCount(), 0);
}

TEST(DictationAudioPipe, DigitalSilenceIsNoAudio)
{
    auto pipe = DictationAudioPipe::create();
    FloatAudio silence;
    silence.samples.assign(4096, 0.0f);
    for (int i = 0; i < 10; ++i)
        pipe->append(silence.buffer(48000, 1));
    EXPECT_FALSE(pipe->anyAudio());
    FloatAudio blip = silence;
    // One faint sample among 4096 is enough, so the test is for nonzero input, not for loudness.
    blip.samples[100] = 0.01f;
    pipe->append(blip.buffer(48000, 1));
    EXPECT_TRUE(pipe->anyAudio());
}

TEST(DictationMeter, SmoothingAndHistory)
{
    ManualClock clock;
    DictationMeter meter(&clock);
    for (int i = 0; i < 10; ++i)
        meter.update(1.0f, 100 + i * 0.01);
    // A rise covers 0.6 of the distance, leaving 0.4 to the tenth power after ten updates. A fall
    // is slower and keeps 0.75 of the level per update.
    EXPECT_NEAR(meter.level(), 1 - std::pow(0.4, 10), 1e-6);
    EXPECT_EQ(meter.latest(), 1.0f);
    meter.update(0.0f, 100.1);
    EXPECT_NEAR(meter.level(), (1 - std::pow(0.4, 10)) * 0.75, 1e-6);
    // Input above 1 is clamped before it is stored.
    meter.update(7.0f, 100.11);
    EXPECT_EQ(meter.latest(), 1.0f);

    meter.reset();
    EXPECT_EQ(meter.level(), 0.0f);
    EXPECT_TRUE(meter.history().isEmpty());
    EXPECT_EQ(meter.lastTick(), 0.0);

    // The first update after a reset only sets the time base; samples are added for time elapsed
    // since then.
    meter.update(0.5f, 200.0);
    EXPECT_TRUE(meter.history().isEmpty());
    meter.update(0.5f, 200.1); // two ticks of 0.045 s
    EXPECT_EQ(meter.history().size(), 2);
    meter.update(0.5f, 202.1); // after a 2 s pause the history restarts from now
    EXPECT_EQ(meter.history().size(), 2);
    EXPECT_DOUBLE_EQ(meter.lastTick(), 202.1);
    // 0.9 s would be 20 ticks of 0.045 s, but the cap of 8 takes the history from 2 to 10.
    meter.update(0.5f, 203.0); // 0.9 s late: at most 8 samples at once
    EXPECT_EQ(meter.history().size(), 10);
    for (int i = 0; i < 100; ++i)
        meter.update(0.5f, 203.0 + i * 0.05);
    EXPECT_EQ(meter.history().size(), DictationMeter::kHistoryLimit);
}

TEST(DictationMeter, PushFromAnotherThreadLandsOnTheMainThread)
{
    ManualClock clock;
    DictationMeter meter(&clock);
    std::thread audio([&] { meter.push(0.8f); });
    audio.join();
    // The push has returned by now, yet the value waits as an event posted to the meter, so the
    // meter's state changes only on its own thread.
    EXPECT_EQ(meter.latest(), 0.0f);
    QCoreApplication::sendPostedEvents(&meter);
    EXPECT_EQ(meter.latest(), 0.8f);
}
