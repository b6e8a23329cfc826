/*
 * Runs MeetingRecorder through whole recordings against a real audio server and a temporary
 * folder, from start() to stop() or cancel(). Audio flows from the server into one raw file per
 * track, beside a manifest which the tests read back from disk. Two clocks are in play: the
 * ManualClock moves only when a test advances it and drives elapsed time and periodic work, while
 * host time places the audio in the tracks. Permission gates hold a start at its question, so that
 * stop, cancel or a second start can arrive in between.
 */
#include "recording/meeting_recorder.h"
#include "recording/recording_track.h"

#include "audio_file_probe.h"
#include "permission_gate.h"
#include "platform/host_time.h"
#include "platform/pulse_audio.h"
#include "pulse_server.h"
#include "support/test_environment.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;
using namespace vesko;
using vesko::testing::PermissionGate;
using vesko::testing::probeAudioFile;
using vesko::testing::PulseServer;
using vesko::testing::rms;
using vesko::testing::waitUntil;
using Phase = MeetingRecorder::Phase;

namespace {

constexpr quint64 kSecond = 1000000000ULL;

const MeetingApp zoom { "zoom", "Zoom", MeetingApp::Kind::App };

// Reads a track as 16-bit mono samples and scales them to -1 up to just under 1: -32768 becomes
// -1, 16384 becomes 0.5. A file that can't be opened gives an empty vector, so callers check the
// size before they index.
std::vector<float> readTrack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(size_t(bytes.size() / 2));
    const auto *raw = reinterpret_cast<const int16_t *>(bytes.constData());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = raw[i] / 32768.0f;
    return samples;
}

// QCoro::waitFor does not come back from a task that throws, so the error is caught inside.
QCoro::Task<std::optional<MeetingRecorder::RecorderError::Kind>>
startCatching(MeetingRecorder *recorder, std::optional<MeetingApp> meeting)
{
    // No value means that start() came back without an error, not that a recording runs: a start
    // that was cancelled also returns quietly. Only RecorderError is caught here.
    try {
        co_await recorder->start("user-1", "default-summary", "Default Summary", meeting);
    } catch (const MeetingRecorder::RecorderError &error) {
        co_return error.kind();
    }
    co_return std::nullopt;
}

class MeetingRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The audio server");
    }

    std::optional<MeetingRecorder::RecorderError::Kind> start(std::optional<MeetingApp> meeting
                                                              = zoom)
    {
        // Runs the event loop until the start has finished, so a test that wants to act in the
        // middle of one calls recorder.start() itself.
        return QCoro::waitFor(startCatching(&recorder, meeting));
    }

    std::optional<MeetingRecorder::Finished> stop() { return QCoro::waitFor(recorder.stop()); }

    // The recorder writes its manifest on a thread of its own.
    bool manifestShows(qint64 seconds) const
    {
        return waitUntil([&] { return manifestOnDisk().durationSeconds == seconds; });
    }

    QStringList folders() const
    {
        return QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    RecordingManifest manifestOnDisk() const
    {
        // Needs a running recording whose manifest is on disk, since both the recorder's manifest
        // and the one read are dereferenced unchecked. After stop() or cancel() the tests use an
        // id they kept.
        return *recorder.store().readManifest(recorder.manifest()->id);
    }

    // Seconds in a track of the running recording ("mic" or "system") on disk.
    double trackSeconds(const QString &track) const
    {
        const QString path = root.path() + "/" + recorder.manifest()->id + "/" + track + ".pcm";
        // A negative size counts as an empty track, so polling may begin before the file exists. A
        // sample takes 2 bytes: at 24000 samples a second, 48000 bytes are one second.
        return double(std::max<qint64>(RecordingStore::fileSize(path), 0)) / 2
            / RecordingTrack::kSampleRate;
    }

    PulseServer server;
    QTemporaryDir root;
    ManualClock clock;
    // Declared last because it is built from root and clock, and is destroyed first, while the
    // clock, the folder and the server still exist.
    MeetingRecorder recorder { std::make_shared<RecordingStore>(root.path()), &clock };
};

} // namespace

TEST_F(MeetingRecorderTest, RecordsMicrophoneAndSystemAudioAndMixesThem)
{
    start();
    ASSERT_EQ(recorder.phase(), Phase::Recording);
    EXPECT_EQ(recorder.systemAudio(), MeetingRecorder::SystemAudio::Capturing);
    EXPECT_EQ(recorder.meeting(), zoom);
    EXPECT_EQ(recorder.startedAt(), clock.now());
    const QString id = recorder.manifest()->id;
    EXPECT_EQ(id, id.toLower());
    // 36 characters is a UUID with its hyphens and without braces.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(manifestOnDisk().createdAt, "2026-03-02T09:30:00.000Z");
    EXPECT_EQ(manifestOnDisk().meetingName, "Zoom");

    // Half a second into the system track, a tone of amplitude 0.5 plays for a second and a half;
    // the recording goes on for a second past it. The tracks grow once the audio server has
    // started their streams, and the player plays once it has started its own: on a loaded
    // machine a while after they were asked for.
    ASSERT_TRUE(waitUntil([&] { return trackSeconds("system") >= 0.5; }))
        << "the system track never began";
    QProcess *tone = server.playTone(1.5, 0.5);
    ASSERT_TRUE(waitUntil([&] { return tone->state() == QProcess::NotRunning; }))
        << "the tone never finished playing";
    // Read once the player has exited, so one more second on the system track lies past the tone.
    const double played = trackSeconds("system");
    // The microphone needs 2 s because its level is measured below over samples 24000 to 47999.
    ASSERT_TRUE(waitUntil([&] {
        return trackSeconds("system") >= played + 1 && trackSeconds("mic") >= 2;
    })) << "the tracks never held the second after the tone";
    // The meter shows the microphone whenever a buffer came within the last half second.
    EXPECT_TRUE(waitUntil([&] {
        clock.advance(100ms);
        return recorder.micLevel() > 0;
    }));

    const auto finished = stop();
    ASSERT_TRUE(finished);
    EXPECT_EQ(recorder.phase(), Phase::Idle);
    EXPECT_EQ(finished->manifest.state, RecordingManifest::State::Finished);
    // The duration counts what was written: the longer track, whole seconds.
    const QString folder = root.path() + "/" + id;
    const auto system = readTrack(folder + "/system.pcm");
    const auto mic = readTrack(folder + "/mic.pcm");
    // At least 0.5 s before the tone, 1.5 s of tone and 1 s after it.
    EXPECT_GE(finished->manifest.durationSeconds, 3);
    // Half a second is the most that rounding to the nearest whole second can be off: 3.4 s is
    // stored as 3, 3.6 s as 4.
    EXPECT_NEAR(finished->manifest.durationSeconds,
                double(std::max(system.size(), mic.size())) / RecordingTrack::kSampleRate, 0.5);
    EXPECT_EQ(recorder.store().readManifest(id), finished->manifest);
    EXPECT_FALSE(recorder.store().isLive(id));

    ASSERT_GT(system.size(), size_t(2.5 * 24000));
    // The tone's RMS, 0.5 / sqrt(2), somewhere in the middle of the track.
    double loudest = 0;
    // When the tone begins in the track is not known exactly, so a window of half a second slides
    // along in steps of a tenth. The loudest window lies wholly inside the tone and gives 0.5 /
    // sqrt(2), about 0.354; one across its edge would come out lower.
    for (size_t at = 0; at + 12000 < system.size(); at += 2400)
        loudest = std::max(loudest, rms(system.data() + at, 12000));
    EXPECT_NEAR(loudest, 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_GT(rms(mic.data() + 24000, 24000), 0.05);

    const auto mixed = recorder.store().mixRecording(id);
    EXPECT_EQ(mixed.durationSeconds, finished->manifest.durationSeconds);
    const auto info = probeAudioFile(mixed.filePath);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.codecName, "aac");
    EXPECT_EQ(info.sampleRate, 24000);
    EXPECT_EQ(info.channels, 1);
    // The mix is as long as the longer track; the shorter one does not cut it.
    EXPECT_NEAR(info.durationSeconds, double(std::max(system.size(), mic.size())) / 24000, 0.05);
}

TEST_F(MeetingRecorderTest, ManifestShowsTheDurationInStepsOfTenSeconds)
{
    start();
    const QString id = recorder.manifest()->id;
    EXPECT_EQ(manifestOnDisk().durationSeconds, 0);
    clock.advance(9s);
    // Gives the manifest's thread time to write, so that a write made too early would be noticed.
    QThread::msleep(50);
    EXPECT_EQ(manifestOnDisk().durationSeconds, 0);
    clock.advance(1s);
    EXPECT_TRUE(manifestShows(10));
    clock.advance(15s);
    // At 25 s the last full step is 20, while elapsed() keeps the exact time.
    EXPECT_TRUE(manifestShows(20));
    EXPECT_DOUBLE_EQ(recorder.elapsed(), 25);
    stop();
    EXPECT_EQ(recorder.elapsed(), 0);
}

TEST_F(MeetingRecorderTest, DurationComesFromTheAudioWritten)
{
    start();
    const auto longer = [&] { return std::max(trackSeconds("mic"), trackSeconds("system")); };
    ASSERT_TRUE(waitUntil([&] { return longer() >= 0.5; })) << "the tracks never began";
    // The host clock jumps 87 s ahead: the tracks fill the gap with silence, and the next
    // buffers land 87 s later than the wall clock says.
    advanceHostTimeForTesting(87 * kSecond);
    // 89 is 2 s more than the jump itself, so recorded audio has to count along with the silence.
    ASSERT_TRUE(waitUntil([&] { return longer() >= 89; })) << "the tracks never filled the gap";
    const auto finished = stop();
    ASSERT_TRUE(finished);
    // A few seconds of wall time, and the duration of what was written.
    const QString folder = root.path() + "/" + finished->manifest.id;
    const double written = double(std::max(RecordingStore::fileSize(folder + "/mic.pcm"),
                                           RecordingStore::fileSize(folder + "/system.pcm")))
        / 2 / RecordingTrack::kSampleRate;
    // The manual clock never moved in this test, so a duration taken from it would be 0.
    EXPECT_GE(finished->manifest.durationSeconds, 89);
    EXPECT_NEAR(finished->manifest.durationSeconds, written, 0.5);
}

TEST_F(MeetingRecorderTest, SilentSystemAudioLooksBlockedAfterAMinute)
{
    start();
    QSignalSpy blocked(&recorder, &MeetingRecorder::systemAudioLooksBlockedChanged);
    // Both clocks move by the same amount, host time first: the audio's time and the recorder's
    // own have to agree that a minute has passed. 59 s is still too short, 60 s is enough.
    advanceHostTimeForTesting(59 * kSecond);
    clock.advance(59s);
    EXPECT_FALSE(recorder.systemAudioLooksBlocked());
    EXPECT_GT(blocked.count(), 50); // published every second
    advanceHostTimeForTesting(1 * kSecond);
    clock.advance(1s);
    EXPECT_TRUE(recorder.systemAudioLooksBlocked());

    server.playTone(2, 0.3);
    // Sound on the system track takes the warning back. Each poll moves the clock on by a second,
    // so that the recorder looks again.
    EXPECT_TRUE(waitUntil([&] {
        clock.advance(1s);
        return !recorder.systemAudioLooksBlocked();
    }));
    stop();
}

TEST_F(MeetingRecorderTest, SecondStartLeavesTheRecordingAlone)
{
    start();
    const auto manifest = recorder.manifest();
    // Returns without an error and without effect: the running recording keeps its manifest and
    // its meeting, and no second folder appears.
    start(std::nullopt);
    EXPECT_EQ(recorder.manifest(), manifest);
    EXPECT_EQ(recorder.meeting(), zoom);
    EXPECT_EQ(folders().size(), 1);
    stop();
}

TEST_F(MeetingRecorderTest, StopWhileStartingReturnsNothing)
{
    PermissionGate gate;
    recorder.setMicrophoneAccessRequest([&] { return PermissionGate::wait(&gate); });
    // The task runs at once up to the permission question, so the phase is already Starting when
    // this call returns.
    auto starting = recorder.start("user-1", "t", "T", zoom);
    // With nothing recorded yet there is nothing to hand back, and the start goes on undisturbed.
    EXPECT_FALSE(stop());
    EXPECT_EQ(recorder.phase(), Phase::Starting);
    gate.answer(true);
    QCoro::waitFor(starting);
    EXPECT_EQ(recorder.phase(), Phase::Recording);
    EXPECT_TRUE(stop());
}

TEST_F(MeetingRecorderTest, CancelWhileAskingLeavesNothing)
{
    PermissionGate gate;
    recorder.setMicrophoneAccessRequest([&] { return PermissionGate::wait(&gate); });
    auto starting = recorder.start("user-1", "t", "T", zoom);
    // The phase returns to Idle at once, although the start is still suspended at the question.
    recorder.cancel();
    EXPECT_EQ(recorder.phase(), Phase::Idle);
    // Even a granted permission must not revive the cancelled start: it resumes, ends without
    // throwing and creates no folder.
    gate.answer(true);
    EXPECT_NO_THROW(QCoro::waitFor(starting));
    EXPECT_EQ(recorder.phase(), Phase::Idle);
    EXPECT_TRUE(folders().isEmpty());
}

TEST_F(MeetingRecorderTest, CancelThenStartWhileAskingRunsOneStart)
{
    PermissionGate first;
    PermissionGate second;
    int asked = 0;
    recorder.setMicrophoneAccessRequest(
        [&] { return PermissionGate::wait(asked++ == 0 ? &first : &second); });
    auto stale = recorder.start("user-1", "t", "T", zoom);
    recorder.cancel();
    auto current = recorder.start("user-1", "t", "T", std::nullopt);

    first.answer(true);
    QCoro::waitFor(stale);
    // The stale start has run to its end here and must leave the phase of the current one alone.
    EXPECT_EQ(recorder.phase(), Phase::Starting);
    EXPECT_TRUE(folders().isEmpty());
    second.answer(true);
    QCoro::waitFor(current);
    EXPECT_EQ(recorder.phase(), Phase::Recording);
    EXPECT_EQ(recorder.meeting(), std::nullopt);
    EXPECT_EQ(folders().size(), 1);
    stop();
}

TEST_F(MeetingRecorderTest, RefusedPermissionThrowsAndLeavesNothing)
{
    recorder.setMicrophoneAccessRequest([]() -> QCoro::Task<bool> { co_return false; });
    EXPECT_EQ(start(), MeetingRecorder::RecorderError::Kind::PermissionDenied);
    EXPECT_TRUE(
        MeetingRecorder::RecorderError(MeetingRecorder::RecorderError::Kind::PermissionDenied)
            .description()
            .startsWith("Microphone access is blocked."));
    EXPECT_EQ(recorder.phase(), Phase::Idle);
    EXPECT_EQ(recorder.meeting(), std::nullopt);
    EXPECT_TRUE(folders().isEmpty());
}

TEST_F(MeetingRecorderTest, NoMicrophoneThrowsAndRemovesTheFolder)
{
    // A sink's monitor plays back what the computer outputs, so as the default source it does not
    // count as a microphone.
    server.setDefaultSource(server.defaultSink() + ".monitor");
    EXPECT_EQ(start(), MeetingRecorder::RecorderError::Kind::NoDevice);
    EXPECT_EQ(MeetingRecorder::RecorderError(MeetingRecorder::RecorderError::Kind::NoDevice)
                  .description(),
              "No microphone was found. Connect one and try again.");
    EXPECT_EQ(recorder.phase(), Phase::Idle);
    EXPECT_TRUE(folders().isEmpty());
}

TEST_F(MeetingRecorderTest, StorageTroubleThrows)
{
    // A plain file stands where the store expects its root folder, so no recording folder can be
    // created beneath it.
    QFile blocker(root.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    MeetingRecorder blocked(std::make_shared<RecordingStore>(blocker.fileName()), &clock);
    EXPECT_EQ(QCoro::waitFor(startCatching(&blocked, std::nullopt)),
              MeetingRecorder::RecorderError::Kind::Storage);
    EXPECT_EQ(blocked.phase(), Phase::Idle);
}

TEST_F(MeetingRecorderTest, CancelLeavesTheRecordingForRecovery)
{
    start();
    clock.advance(10s);
    const QString id = recorder.manifest()->id;
    // The manifest is written on another thread, so both it and some audio have to be on disk
    // before the cancel for the checks below to hold.
    ASSERT_TRUE(manifestShows(10));
    ASSERT_TRUE(waitUntil([&] { return trackSeconds("mic") > 0; }))
        << "the microphone's track stayed empty";
    recorder.cancel();
    EXPECT_EQ(recorder.phase(), Phase::Idle);

    // Unlike stop(), cancel() leaves the state at Recording, and that is how the recording turns
    // up as pending for the user who started it.
    const auto pending = recorder.store().pendingRecordings("user-1");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, id);
    EXPECT_EQ(pending[0].state, RecordingManifest::State::Recording);
    EXPECT_EQ(pending[0].durationSeconds, 10);
    EXPECT_GT(QFile(root.path() + "/" + id + "/mic.pcm").size(), 0);
}

TEST(MeetingRecorderErrorTest, EachFailureHasItsSentence)
{
    using Kind = MeetingRecorder::RecorderError::Kind;
    // Users read these sentences, so the whole text is compared, down to the curly apostrophes.
    const std::pair<Kind, QString> cases[] = {
        { Kind::PermissionDenied,
          QStringLiteral("Microphone access is blocked. Unmute or allow the microphone in your "
                         "system’s sound settings, then try again.") },
        { Kind::NoDevice, QStringLiteral("No microphone was found. Connect one and try again.") },
        { Kind::Storage,
          QStringLiteral("Vesko couldn’t create the recording on disk. Check that this computer "
                         "has free space, then try again.") },
    };
    for (const auto &[kind, text] : cases)
        EXPECT_EQ(MeetingRecorder::RecorderError(kind).description(), text) << int(kind);
}

TEST_F(MeetingRecorderTest, ElapsedFollowsTheWallClockWhileRecording)
{
    EXPECT_EQ(recorder.elapsed(), 0);
    start();
    clock.advance(2500ms);
    // The fraction is kept, unlike in the manifest's whole seconds; outside a recording the value
    // is 0.
    EXPECT_DOUBLE_EQ(recorder.elapsed(), 2.5);
    stop();
    EXPECT_EQ(recorder.elapsed(), 0);
}
