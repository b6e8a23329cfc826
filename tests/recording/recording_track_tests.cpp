/*
 * Exercises the writer that turns timed audio buffers into one continuous 24 kHz mono 16-bit
 * track. A buffer's host time, measured from the track's origin, gives its position in the file;
 * larger gaps are filled with silence, and small or negative offsets are ignored. File work goes
 * through the track's write queue, so tests close or drain the track there before looking at the
 * file. The level meter and the buffer times are read directly from the track.
 */
#include "recording/recording_track.h"

#include "platform/host_time.h"
#include "recording/recording_store.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

#include <sys/resource.h>

using namespace vesko;

namespace {

// Host times count nanoseconds.
constexpr quint64 kSecond = 1000000000ULL;
// The host time of frame 0. A buffer at kOrigin + kSecond / 2 belongs at frame 12000.
constexpr quint64 kOrigin = 1000 * kSecond;

// Returns nothing if the file cannot be opened, and leaves out an odd last byte.
std::vector<int16_t> readTrack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<int16_t> samples(size_t(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Closes on the write queue, behind the writes already waiting there, and returns the number of
// frames in the track. Waiting for the job makes it fine to capture the local by reference.
qint64 closeTrack(RecordingTrack &track)
{
    qint64 frames = 0;
    track.writeQueue().sync([&] { frames = track.close(); });
    return frames;
}

// An empty job that is waited for: once it has run, the writes queued before it are done and the
// file can be inspected.
void drain(RecordingTrack &track)
{
    track.writeQueue().sync([] {});
}

std::vector<float> constant(size_t count, float value)
{
    return std::vector<float>(count, value);
}

// A sine of the given RMS, so the meter's arithmetic can be checked against known levels.
std::vector<float> sineWithRms(size_t count, double rms)
{
    std::vector<float> samples(count);
    // A sine's peak is sqrt(2) times its RMS, so an RMS of 0.5 needs a peak of 0.707.
    for (size_t i = 0; i < count; ++i)
        samples[i] = float(rms * std::sqrt(2.0) * std::sin(2 * M_PI * 1000 * double(i) / 24000));
    return samples;
}

// Linux reports this in kilobytes. It is the peak so far and never falls, so a difference between
// two readings shows growth beyond the earlier peak.
long maxResidentKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class RecordingTrackTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.path() + "/mic.pcm";
};

} // namespace

TEST_F(RecordingTrackTest, LateFirstBufferIsPrecededBySilence)
{
    RecordingTrack track(path, kOrigin, "mic");
    // Half a second late is 12000 frames of silence, followed by the 100 real ones. Scaling 0.5 by
    // 32767 gives 16383.5, which is cut to 16383.
    track.appendConverted(constant(100, 0.5f), kOrigin + kSecond / 2);

    EXPECT_EQ(closeTrack(track), 12100);
    const auto samples = readTrack(path);
    ASSERT_EQ(samples.size(), 12100u);
    EXPECT_EQ(samples[11999], 0);
    EXPECT_EQ(samples[12000], 16383);
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
}

TEST_F(RecordingTrackTest, JitterUpToATenthOfASecondIsNoGap)
{
    RecordingTrack track(path, kOrigin, "mic");
    track.appendConverted(constant(2400, 0.1f), kOrigin);
    // Position 4800 is 2400 frames beyond the 2400 written: written right after.
    track.appendConverted(constant(10, 0.2f), kOrigin + kSecond / 5);
    // Earlier than what is written already: nothing is cut.
    track.appendConverted(constant(10, 0.3f), kOrigin);

    // 2400 + 10 + 10 frames: neither the late nor the early buffer added silence or removed
    // anything.
    EXPECT_EQ(closeTrack(track), 2420);
}

TEST_F(RecordingTrackTest, SilenceIsCappedAtAnHourAndWrittenInSmallBlocks)
{
    RecordingTrack track(path, kOrigin, "mic");
    const long before = maxResidentKilobytes();
    // Two hours would be 172800000 frames of silence. The cap leaves 3600 * 24000 = 86400000, plus
    // the 10 frames of the buffer.
    track.appendConverted(constant(10, 0.5f), kOrigin + 2 * 3600 * kSecond);

    EXPECT_EQ(closeTrack(track), 86400010);
    EXPECT_EQ(QFileInfo(path).size(), 2 * 86400010LL);
    // One block of the whole hour would be 170 MB.
    EXPECT_LT(maxResidentKilobytes() - before, 20 * 1024);
}

TEST_F(RecordingTrackTest, SamplesAreClippedToSixteenBits)
{
    RecordingTrack track(path, kOrigin, "mic");
    // Finite values are limited to the range -1 to 1 and scaled by 32767, while NaN and both
    // infinities become silence instead of full scale. The last value scales to -0.66 and is cut
    // to 0.
    track.appendConverted({ 1.5f, -1.5f, NAN, INFINITY, -INFINITY, 1.0f, -1.0f, 0.5f, -0.00002f },
                          kOrigin);
    closeTrack(track);
    EXPECT_EQ(readTrack(path),
              (std::vector<int16_t> { 32767, -32767, 0, 0, 0, 32767, -32767, 16383, 0 }));
}

TEST_F(RecordingTrackTest, EmptyBuffersChangeNothing)
{
    RecordingTrack track(path, kOrigin, "mic");
    const float none = 0;
    track.append(AudioBuffer { AudioFormat { SampleFormat::Float32, 48000, 2 }, &none, 0 },
                 kOrigin);
    track.appendConverted({}, kOrigin);

    // An empty buffer must not count as a sign of life from the device, so its host time is not
    // recorded either.
    EXPECT_EQ(track.level(), 0);
    EXPECT_EQ(track.lastBufferHostTime(), 0u);
    EXPECT_EQ(closeTrack(track), 0);
}

TEST_F(RecordingTrackTest, ConvertsAnyDeviceFormatAndFollowsFormatChanges)
{
    RecordingTrack track(path, kOrigin, "mic");
    // One second of a 1 kHz stereo tone at 48 kHz: the same tone on both sides keeps its level.
    std::vector<float> stereo(48000 * 2);
    for (size_t i = 0; i < 48000; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = float(0.5 * std::sin(2 * M_PI * 1000 * i / 48000.0));
    track.append(
        AudioBuffer { AudioFormat { SampleFormat::Float32, 48000, 2 }, stereo.data(), 48000 },
        kOrigin);
    // Then a mono 16-bit device at 16 kHz, one second later.
    std::vector<int16_t> mono(16000, 8192);
    // 16000 frames at 16 kHz last one second, and 8192 / 32768 is a level of 0.25.
    track.append(AudioBuffer { AudioFormat { SampleFormat::Int16, 16000, 1 }, mono.data(), 16000 },
                 kOrigin + kSecond);

    const qint64 frames = closeTrack(track);
    // Two seconds at 24 kHz; the tolerance leaves room for frames gained or lost in rate
    // conversion.
    EXPECT_NEAR(double(frames), 48000, 200);
    const auto samples = readTrack(path);
    double sumSquares = 0;
    // Stays inside the first second and clear of both its ends, where conversion and the format
    // change could disturb the level.
    for (size_t i = 2000; i < 22000; ++i)
        sumSquares += double(samples[i]) * samples[i];
    EXPECT_NEAR(std::sqrt(sumSquares / 20000) / 32767, 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(samples[size_t(frames) - 1000] / 32767.0, 0.25, 0.01);
}

TEST_F(RecordingTrackTest, LevelFollowsTheLastBuffer)
{
    struct Case
    {
        std::vector<float> samples;
        double level;
        bool audible;
    };
    // The expected levels follow (dB + 60) / 45, limited to 0 to 1. An RMS of 0.01 is -40 dB and
    // gives 20 / 45, 0.178 is about -15 dB and gives 1, and 0.001 is -60 dB and gives 0. That last
    // one still counts as audible; pure silence does not.
    const Case cases[] = {
        { constant(2400, 0), 0, false },       { sineWithRms(2400, 0.178), 1, true },
        { sineWithRms(2400, 0.5), 1, true },   { sineWithRms(2400, 0.01), 20.0 / 45.0, true },
        { sineWithRms(2400, 0.001), 0, true },
    };
    for (const Case &c : cases) {
        RecordingTrack track(path, kOrigin, "mic");
        // The present time is needed because the level drops to zero once the last buffer is half
        // a second old.
        const quint64 now = hostTimeNow();
        track.appendConverted(c.samples, now);
        EXPECT_NEAR(track.level(), c.level, 0.005);
        EXPECT_EQ(track.lastBufferHostTime(), now);
        EXPECT_EQ(track.lastAudibleHostTime(), c.audible ? now : 0u);
        closeTrack(track);
    }
}

TEST_F(RecordingTrackTest, LevelFallsToZeroHalfASecondAfterTheLastBuffer)
{
    RecordingTrack track(path, kOrigin, "mic");
    track.appendConverted(sineWithRms(2400, 0.5), hostTimeNow());
    EXPECT_EQ(track.level(), 1);
    // Moves the clock instead of sleeping, which keeps the test quick and independent of
    // scheduling.
    advanceHostTimeForTesting(kSecond / 2);
    EXPECT_EQ(track.level(), 0);
}

TEST_F(RecordingTrackTest, NothingReachesTheFileAfterClose)
{
    RecordingTrack track(path, kOrigin, "mic");
    track.appendConverted(constant(100, 0.5f), kOrigin);
    EXPECT_EQ(closeTrack(track), 100);
    // A late buffer is dropped without an error: the file stays at 100 frames of 2 bytes, and
    // closing again returns the same count.
    track.appendConverted(constant(100, 0.5f), kOrigin + kSecond);
    drain(track);
    EXPECT_EQ(QFileInfo(path).size(), 200);
    EXPECT_EQ(closeTrack(track), 100);
}

TEST_F(RecordingTrackTest, AppendsToAnExistingFile)
{
    {
        // The inner scope closes the file, so its 1000 bytes are on disk before the track opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
    }
    RecordingTrack track(path, kOrigin, "mic");
    track.appendConverted(constant(100, 0), kOrigin + kSecond);

    // Positions and the returned count cover this track's own frames, 24000 of silence and 100 of
    // audio, not the bytes that were there before.
    EXPECT_EQ(closeTrack(track), 24100);
    EXPECT_EQ(QFileInfo(path).size(), 1000 + 2 * 24100);
}

TEST_F(RecordingTrackTest, FailedWriteDoesNotShiftLaterBuffers)
{
    // The file-size limit makes writes past 1 s of audio fail for real, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original {};
    getrlimit(RLIMIT_FSIZE, &original);

    RecordingTrack track(path, kOrigin, "mic");
    track.appendConverted(constant(24000, 0.25f), kOrigin);
    // The first second has to be written before the limit drops, or it might be refused as well.
    drain(track);
    rlimit limited = original;
    // Leaves room for 100 bytes after the first second, so the next write gets started and then
    // fails.
    limited.rlim_cur = 2 * 24000 + 100;
    setrlimit(RLIMIT_FSIZE, &limited);
    // Two seconds of silence and a second of audio: partly written, then refused.
    track.appendConverted(constant(24000, 0.5f), kOrigin + 3 * kSecond);
    // The refused write must happen while the limit is in force, so the queue is emptied before
    // the limit is lifted.
    drain(track);
    setrlimit(RLIMIT_FSIZE, &original);
    // The partly written bytes are gone again, and the file ends at the last complete write.
    EXPECT_EQ(QFileInfo(path).size(), 2 * 24000);

    track.appendConverted(constant(24000, 0.75f), kOrigin + 5 * kSecond);
    // The file holds one second when this buffer arrives for second 5, so four seconds of silence
    // fill the space, including where the lost buffer belonged. The audio then starts at frame
    // 120000 and the track ends at 144000.
    EXPECT_EQ(closeTrack(track), 6 * 24000);
    const auto samples = readTrack(path);
    ASSERT_EQ(samples.size(), size_t(6 * 24000));
    EXPECT_EQ(samples[0], 8191);
    EXPECT_EQ(samples[24000], 0);
    EXPECT_EQ(samples[5 * 24000 - 1], 0);
    EXPECT_EQ(samples[5 * 24000], 24575);
}

TEST_F(RecordingTrackTest, CreationFailsWhenTheFileCannotBeOpened)
{
    // The parent folder does not exist, and the constructor reports that at once instead of
    // leaving it to the first write.
    EXPECT_THROW(RecordingTrack(dir.path() + "/missing/mic.pcm", kOrigin, "mic"),
                 RecordingStorageError);
}
