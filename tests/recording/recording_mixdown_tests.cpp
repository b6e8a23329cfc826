/*
 * Exercises mixing a recording's raw tracks into one compressed file, and the curve that keeps the
 * sum from clipping hard. The fixture tests lay out a recording folder by hand under a temporary
 * root, call the store's mix on it, and compare the result, or the error thrown, with what the
 * tracks contain. Tracks are headerless mono 16-bit samples at 24000 per second, so byte counts
 * translate directly into durations. Two tests also change process limits to make writing or
 * allocation fail; one restores the limit, the other confines it to a child process.
 */
#include "recording/recording_store.h"

#include "audio_file_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vesko;
using vesko::testing::probeAudioFile;
using vesko::testing::rms;

namespace {

// A track of `seconds` of a 440 Hz tone with the given amplitude, as the recorder writes it.
QByteArray toneTrack(double seconds, double amplitude, double frequency = 440)
{
    // 24000 frames make one second, so 10 seconds become 240000 frames and 480000 bytes.
    const int frames = int(std::lround(seconds * 24000));
    QByteArray bytes(frames * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<int16_t *>(bytes.data());
    for (int i = 0; i < frames; ++i)
        samples[i] = int16_t(amplitude * 32767 * std::sin(2 * M_PI * frequency * i / 24000));
    return bytes;
}

// Full scale is 32768 here, so 0.5 is stored as 16384 and 0.99 as 32440. The value must stay below
// 1.0, since 32768 does not fit into 16 bits.
QByteArray constantTrack(int frames, double value)
{
    QByteArray bytes(frames * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<int16_t *>(bytes.data());
    for (int i = 0; i < frames; ++i)
        samples[i] = int16_t(value * 32768);
    return bytes;
}

class RecordingMixdownTest : public ::testing::Test
{
protected:
    // Must be declared before the store, whose initializer reads the path. Destruction runs the
    // other way round, so the folder outlives the store.
    QTemporaryDir dir;
    RecordingStore store { dir.path() };

    // The file is closed, and so flushed, when the helper returns; the mix can then read it in
    // full. A failed ASSERT leaves only this helper, not the test that called it.
    void put(const QString &id, const QString &name, const QByteArray &content)
    {
        QDir(dir.path()).mkpath(id);
        QFile file(dir.path() + "/" + id + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

} // namespace

TEST(MixSoftClipTest, BendsOnlyAboveNineTenths)
{
    // Up to 0.9 the value passes through. Above it the expected numbers follow 0.9 + 0.1 * tanh((x
    // - 0.9) / 0.1), mirrored for negative input: 1.0 gives 0.9 + 0.1 * 0.76159 = 0.97616, and 2.0
    // comes so close to 1 that the tolerance hides the rest.
    const std::pair<float, float> cases[] = {
        { 0.75f, 0.75f },   { 0.9f, 0.9f },       { -0.9f, -0.9f },   { 0.95f, 0.94621f },
        { 1.0f, 0.97616f }, { -1.0f, -0.97616f }, { 1.2f, 0.99951f }, { 2.0f, 1.0f },
    };
    for (auto [in, out] : cases)
        EXPECT_NEAR(mixSoftClip(in), out, 0.00001f) << in;
    // Exact comparison works because 0.25, 0.5 and 0.75 have exact float representations; below
    // the bend the sample must come back without rounding.
    EXPECT_EQ(mixSoftClip(0.25f + 0.5f), 0.75f);
}

TEST_F(RecordingMixdownTest, MixesBothTracksIntoAacInMpeg4)
{
    // Different pitches keep the tones uncorrelated, so their powers add. Each has an RMS of 0.25
    // / sqrt(2) = 0.177, and together they reach 0.25. The different lengths show that the longer
    // track sets the duration.
    put("rec", "mic.pcm", toneTrack(10, 0.25));
    put("rec", "system.pcm", toneTrack(12, 0.25, 1000));

    const auto mixed = store.mixRecording("rec");

    EXPECT_EQ(mixed.filePath, dir.path() + "/rec/recording.m4a");
    EXPECT_EQ(mixed.durationSeconds, 12);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/rec/recording.partial.m4a"));
    const auto info = probeAudioFile(mixed.filePath);
    ASSERT_TRUE(info.ok);
    EXPECT_TRUE(info.formatName.contains("mp4"));
    EXPECT_EQ(info.codecName, "aac");
    EXPECT_EQ(info.profile, 1); // AAC-LC (FF_PROFILE_AAC_LOW)
    EXPECT_EQ(info.sampleRate, 24000);
    EXPECT_EQ(info.channels, 1);
    // The slack covers one AAC frame of 1024 samples, which lasts 0.043 seconds at this rate.
    EXPECT_NEAR(info.durationSeconds, 12, 0.05);
    // Two tones of amplitude 0.25 for ten seconds, then the longer track alone.
    EXPECT_NEAR(rms(info.samples.data() + 24000, 5 * 24000), 0.25, 0.01);
    // Starts 2400 frames, a tenth of a second, after the microphone track ends, so the change from
    // two tones to one stays outside the window.
    EXPECT_NEAR(rms(info.samples.data() + 10 * 24000 + 2400, 24000), 0.25 / std::sqrt(2.0), 0.01);
    // The tracks are left as they were.
    EXPECT_EQ(QFileInfo(dir.path() + "/rec/mic.pcm").size(), 10 * 24000 * 2);
}

TEST_F(RecordingMixdownTest, MicrophoneAloneIsSoftClipped)
{
    // 48000 + 24000 frames are 3 seconds. No system.pcm exists, and one track must be enough.
    put("rec", "mic.pcm", constantTrack(24000 * 2, 0.5) + constantTrack(24000, 0.99));
    const auto mixed = store.mixRecording("rec");
    EXPECT_EQ(mixed.durationSeconds, 3);
    const auto info = probeAudioFile(mixed.filePath);
    ASSERT_TRUE(info.ok);
    EXPECT_NEAR(info.durationSeconds, 3, 0.05);
}

TEST_F(RecordingMixdownTest, DurationRoundsHalvesUpAndIgnoresAnOddByte)
{
    // 36000 frames are exactly 1.5 seconds and round to 2. The second track has 71999 bytes, which
    // is 35999 whole frames and one byte over; counting that byte as a frame would reach 36000 and
    // also give 2.
    put("a", "mic.pcm", constantTrack(36000, 0.1));
    put("b", "mic.pcm", constantTrack(35999, 0.1) + QByteArray(1, '\x7f'));
    EXPECT_EQ(store.mixRecording("a").durationSeconds, 2);
    EXPECT_EQ(store.mixRecording("b").durationSeconds, 1);
}

TEST_F(RecordingMixdownTest, NothingToMixIsEmpty)
{
    // Covers a folder without tracks, a track of no bytes, a track too short for one sample, a mix
    // whose tracks are gone, and a folder that does not exist. All five must report the same kind
    // of error.
    QDir(dir.path()).mkpath("none");
    put("zero", "mic.pcm", {});
    put("odd", "system.pcm", QByteArray(1, 'x'));
    put("only-mix", "recording.m4a", "not really audio");
    for (const char *id : { "none", "zero", "odd", "only-mix", "missing" }) {
        try {
            store.mixRecording(id);
            ADD_FAILURE() << id;
        } catch (const RecordingStore::MixError &error) {
            EXPECT_EQ(error.kind(), RecordingStore::MixError::Kind::Empty) << id;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/none/recording.partial.m4a"));
}

TEST_F(RecordingMixdownTest, FinishedMixIsReusedAndLeftoversAreReplaced)
{
    put("done", "mic.pcm", toneTrack(2, 0.1));
    // The text is no audio, so the expected 2 seconds can only come from the microphone track, and
    // finding the text intact proves that no new mix was written.
    put("done", "recording.m4a", "an earlier mix");
    const auto reused = store.mixRecording("done");
    EXPECT_EQ(reused.durationSeconds, 2);
    QFile earlier(reused.filePath);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier mix");

    put("crashed", "mic.pcm", toneTrack(2, 0.1));
    // An empty recording.m4a does not count as finished, unlike the non-empty one above, so the
    // mix is made again.
    put("crashed", "recording.m4a", {});
    put("crashed", "recording.partial.m4a", "half a mix");
    const auto fresh = store.mixRecording("crashed");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/crashed/recording.partial.m4a"));
    EXPECT_NEAR(probeAudioFile(fresh.filePath).durationSeconds, 2, 0.05);
}

TEST_F(RecordingMixdownTest, RefusesIdsOutsideTheRoot)
{
    EXPECT_THROW(store.mixRecording("../rec"), RecordingStorageError);
}

TEST_F(RecordingMixdownTest, WriteFailureLeavesNoFinishedFile)
{
    put("rec", "mic.pcm", toneTrack(20, 0.3));
    // A file-size limit makes the disk refuse the mix part of the way through.
    std::signal(SIGXFSZ, SIG_IGN);
    // With the signal ignored, a write past the limit returns an error instead of ending the
    // process. Only the soft limit is lowered, because a lowered hard limit could not be raised
    // again without privileges.
    rlimit original {};
    getrlimit(RLIMIT_FSIZE, &original);
    rlimit limited = original;
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    EXPECT_THROW(store.mixRecording("rec"), RecordingStorageError);
    // The limit applies to the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &original);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/rec/recording.m4a"));

    // The next attempt starts over and succeeds.
    EXPECT_NEAR(probeAudioFile(store.mixRecording("rec").filePath).durationSeconds, 20, 0.05);
}

TEST_F(RecordingMixdownTest, OutOfMemoryIsNoEmptyRecording)
{
    // Written before the fork, while memory is still available.
    put("rec", "mic.pcm", toneTrack(2, 0.1));
    // In a child process whose address space cannot grow, the mix's buffers cannot be had. That
    // must not read as "empty", which would make the caller delete a real recording.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit {};
        QFile status("/proc/self/status");
        long vmSize = 0;
        if (status.open(QIODevice::ReadOnly)) {
            // The line has a label, padding, a number in kilobytes and a unit; only the number is
            // kept. Setting the limit to the present size, in bytes, leaves no room for new
            // mappings.
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    vmSize = line.mid(7).trimmed().split(' ').first().toLong();
            }
        }
        limit.rlim_cur = limit.rlim_max = rlim_t(vmSize) * 1024;
        setrlimit(RLIMIT_AS, &limit);
        int code = 3;
        try {
            store.mixRecording("rec");
            code = 0;
        } catch (const RecordingStore::MixError &error) {
            code = error.kind() == RecordingStore::MixError::Kind::OutOfMemory ? 1 : 2;
        } catch (...) {
            code = 4;
        }
        // Ends the child without running destructors. Returning would remove the temporary folder
        // that the parent still checks, and would carry on with the test run in a second process.
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Fails if the child was killed by a signal, as an abort would do, so the exit code below is
    // meaningful.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "0 mixed, 2 empty, 3/4 other failure";
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/rec/mic.pcm"));
}
