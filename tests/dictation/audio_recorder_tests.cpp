#include "dictation/audio_recorder.h"
#include "dictation_fixture.h"
#include "recording/meeting_recorder.h"
#include "support/test_environment.h"

#include "audio_file_probe.h"
#include "platform/audio_duration.h"
#include "platform/pulse_audio.h"
#include "pulse_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace vesko;
using namespace vesko::test;
using vesko::testing::probeAudioFile;
using vesko::testing::PulseServer;
using Code = AudioRecorder::RecorderError::Code;

namespace {

QCoro::Task<bool> answer(bool allowed)
{
    co_return allowed;
}

// Starts the recorder on the event loop; the error it threw, if any.
std::optional<Code> startRecorder(AudioRecorder &recorder)
{
    std::optional<Code> failure;
    bool done = false;
    const auto runner
        = [](AudioRecorder *recorder, std::optional<Code> &failure, bool &done) -> QCoro::Task<> {
        try {
            QCoro::Task<> starting = recorder->start();
            co_await starting;
        } catch (const AudioRecorder::RecorderError &error) {
            failure = error.code();
        }
        done = true;
    };
    runner(&recorder, failure, done);
    EXPECT_TRUE(spinUntil([&] { return done; }));
    return failure;
}

class AudioRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setRootsForTesting(m_dir.filePath("support"), m_dir.filePath("tmp"));
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The test audio server");
    }

    QStringList files() const
    {
        return QDir(AppPaths::temporary()).entryList({ "vesko-recording-*" }, QDir::Files);
    }

    QTemporaryDir m_dir;
    ManualClock clock;
    PulseServer server;
};

} // namespace

TEST(AudioRecorderLevels, PowerToLevel)
{
    EXPECT_EQ(AudioRecorder::levelForPower(-160), 0.0);
    EXPECT_EQ(AudioRecorder::levelForPower(-60), 0.0);
    EXPECT_DOUBLE_EQ(AudioRecorder::levelForPower(-37.5), 0.5);
    EXPECT_EQ(AudioRecorder::levelForPower(-15), 1.0);
    EXPECT_EQ(AudioRecorder::levelForPower(0), 1.0);
    EXPECT_EQ(AudioRecorder::RecorderError(Code::failedToStart).description(),
              QString::fromUtf8("Your microphone couldn’t be started. Please try again."));
    EXPECT_EQ(AudioRecorder::RecorderError(Code::noDevice).description(),
              "No microphone was found. Connect one and try again.");
}

// A blocked microphone is one situation whether a meeting or a dictation asked for it, so the
// user reads one text, and it points at what a Linux desktop has: its sound settings.
TEST(AudioRecorderErrors, ABlockedMicrophoneReadsAsInTheMeetingRecorder)
{
    const QString blocked = QString::fromUtf8("Microphone access is blocked. Unmute or allow the "
                                              "microphone in your system’s sound settings, then "
                                              "try again.");
    EXPECT_EQ(AudioRecorder::RecorderError(Code::permissionDenied).description(), blocked);
    EXPECT_EQ(MeetingRecorder::RecorderError(MeetingRecorder::RecorderError::Kind::PermissionDenied)
                  .description(),
              blocked);
}

TEST_F(AudioRecorderTest, RecordsTheMicrophoneIntoATemporaryAacFile)
{
    AudioRecorder recorder(&clock);
    QSignalSpy levels(&recorder, &AudioRecorder::levelChanged);
    QElapsedTimer wall;
    wall.start();
    EXPECT_EQ(startRecorder(recorder), std::nullopt);
    EXPECT_TRUE(recorder.isRecording());
    ASSERT_TRUE(recorder.filePath());
    const QString name = QFileInfo(*recorder.filePath()).fileName();
    EXPECT_TRUE(
        QRegularExpression("^vesko-recording-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.m4a$")
            .match(name)
            .hasMatch())
        << name.toStdString();
    EXPECT_EQ(QFileInfo(*recorder.filePath()).absolutePath(),
              QDir(AppPaths::temporary()).absolutePath());

    // The length is what the recorder hands to its file. On a loaded machine the first buffers
    // come late, and a server that missed its periods fills them with silence, so the test waits
    // for a second of audio, meter step by meter step, and takes the loudest step. The test's sine
    // source hands over up to two seconds ahead of time when it starts, and never more.
    double loudest = 0;
    ASSERT_TRUE(spinUntil(
        [&] {
            clock.advance(70ms);
            loudest = std::max(loudest, recorder.level());
            return recorder.elapsed() >= 1.0;
        },
        30s))
        << "level " << recorder.level() << ", elapsed " << recorder.elapsed();
    EXPECT_GT(loudest, 0.5); // the sine microphone is loud
    EXPECT_LE(recorder.elapsed(), double(wall.elapsed()) / 1000 + 2.5);
    EXPECT_GE(levels.count(), 1);

    const auto recording = recorder.stop();
    ASSERT_TRUE(recording);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.level(), 0.0);
    EXPECT_GT(recorder.elapsed(), 0.0); // keeps its last value
    EXPECT_EQ(recording->path, *recorder.filePath());
    const auto info = probeAudioFile(recording->path);
    ASSERT_TRUE(info.ok);
    EXPECT_TRUE(info.formatName.contains("mp4")) << info.formatName.toStdString();
    EXPECT_EQ(info.codecName, "aac");
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 1);
    // The reported length is the file's, in whole seconds.
    EXPECT_GE(info.durationSeconds, recorder.elapsed() - 0.05);
    EXPECT_NEAR(double(recording->duration), info.durationSeconds, 0.6);
    EXPECT_EQ(readAudioDurationSeconds(recording->path), std::llround(info.durationSeconds));

    // Stopping twice: nothing the second time; the file stays for the caller.
    EXPECT_FALSE(recorder.stop());
    EXPECT_TRUE(QFileInfo::exists(recording->path));
    // A meter step after the stop changes nothing.
    clock.advance(70ms);
    EXPECT_EQ(recorder.level(), 0.0);
}

TEST_F(AudioRecorderTest, CancelDeletesTheRecording)
{
    AudioRecorder recorder(&clock);
    ASSERT_EQ(startRecorder(recorder), std::nullopt);
    ASSERT_EQ(files().size(), 1);
    recorder.cancel();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(recorder.filePath());
    EXPECT_EQ(recorder.elapsed(), 0.0);
    EXPECT_FALSE(recorder.isRecording());
    recorder.cancel(); // while idle: only clears

    // A recorder that goes while it records takes its file along.
    {
        AudioRecorder dropped(&clock);
        ASSERT_EQ(startRecorder(dropped), std::nullopt);
    }
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(AudioRecorderTest, StartFailures)
{
    AudioRecorder refused(&clock);
    refused.setMicrophoneAccessRequest([] { return answer(false); });
    EXPECT_EQ(startRecorder(refused), Code::permissionDenied);
    EXPECT_FALSE(refused.isRecording());
    EXPECT_TRUE(files().isEmpty());

    // A monitor of an output is no microphone.
    const QString microphone = server.defaultSource();
    server.setDefaultSource(server.defaultSink() + ".monitor");
    AudioRecorder monitor(&clock);
    EXPECT_EQ(startRecorder(monitor), Code::noDevice);
    EXPECT_TRUE(files().isEmpty());

    // The temporary folder cannot be written.
    server.setDefaultSource(microphone);
    AppPaths::setRootsForTesting(m_dir.filePath("support"), "/proc/vesko-no-such-folder");
    AudioRecorder unwritable(&clock);
    EXPECT_EQ(startRecorder(unwritable), Code::failedToStart);
    EXPECT_FALSE(unwritable.isRecording());
}
