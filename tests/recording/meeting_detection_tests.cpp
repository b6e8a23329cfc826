/*
 * Checks meeting detection against a running audio server: real processes record or play, and
 * snapshotAudioProcesses() has to report them under the right ids. From there resolveMeetingApp()
 * turns the recording ones into apps, which the first test passes on to a MeetingDetectionPolicy.
 * Streams come and go asynchronously, so a test waits until the server shows the expected state
 * before it judges a snapshot.
 */
#include "recording/meeting_app.h"
#include "recording/meeting_detection_policy.h"
#include "recording/microphone_capture.h"

#include "pulse_server.h"
#include "support/test_environment.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesko;
using vesko::testing::PulseServer;
using vesko::testing::waitUntil;
using Event = MeetingDetectionPolicy::Event;

namespace {

bool listsInput(const QString &bundleId)
{
    // Takes a new snapshot on each call, which is what makes this usable as a condition to poll.
    for (const auto &[id, name] : snapshotAudioProcesses().inputs) {
        if (id == bundleId)
            return true;
    }
    return false;
}

// Resolves a snapshot the way a detection pass does with other apps asked about.
std::vector<MeetingApp> candidates(const AudioProcessSnapshot &snapshot)
{
    std::vector<MeetingApp> apps;
    for (const auto &[id, name] : snapshot.inputs) {
        // An input that resolves to no app is left out.
        if (auto app = resolveMeetingApp(id, name))
            apps.push_back(*app);
    }
    return apps;
}

// Gives each test its own PulseServer, and demands a reachable audio server before the test body
// runs.
class MeetingDetectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The audio server");
    }
    PulseServer server;
};

} // namespace

TEST_F(MeetingDetectionTest, FakeMeetingAppStartsAndEndsAMeeting)
{
    MeetingDetectionPolicy policy;
    const QDateTime t0(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    QProcess *app
        = server.startRecorder({ "application.id=us.zoom.xos", "application.name=zoom.us" });
    ASSERT_TRUE(waitUntil([] { return listsInput("us.zoom.xos"); }));

    const MeetingApp zoom { "zoom", "Zoom", MeetingApp::Kind::App };
    // The snapshot is real but the time is not: the later passes claim 19 and 20 s after this one,
    // so the grace runs out without a wait.
    EXPECT_EQ(policy.update(candidates(snapshotAudioProcesses()), {}, t0),
              std::vector { Event::started(zoom) });

    server.stop(app);
    // Stopping the process does not empty the server's list at once. A pass made too early would
    // still see the app and renew the meeting.
    ASSERT_TRUE(waitUntil([] { return !listsInput("us.zoom.xos"); }));
    EXPECT_TRUE(policy.update(candidates(snapshotAudioProcesses()), {}, t0.addSecs(19)).empty());
    EXPECT_EQ(policy.update(candidates(snapshotAudioProcesses()), {}, t0.addSecs(20)),
              std::vector { Event::ended(zoom) });
}

TEST_F(MeetingDetectionTest, BinaryNameIdentifiesAnAppWithoutId)
{
    // A process whose binary is called "zoom" and which sets no identifier of its own.
    QTemporaryDir dir;
    // A copy of parec under another name is a real recording client whose binary is called "zoom";
    // the name has to lead to the same id that the app itself would report.
    const QString zoom = dir.path() + "/zoom";
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("parec"), zoom));
    QFile::setPermissions(zoom, QFile::permissions(zoom) | QFileDevice::ExeOwner);
    server.startRecorder({}, {}, zoom);
    EXPECT_TRUE(waitUntil([] { return listsInput("us.zoom.xos"); }));
}

// A program that speaks PipeWire's own protocol (or ALSA or JACK through PipeWire) names its
// process on the server's client only, not on its streams.
TEST_F(MeetingDetectionTest, APipeWireProgramIsKnownByTheProcessOfItsClient)
{
    if (qEnvironmentVariable("VESKO_TEST_AUDIO_SERVER") != QLatin1String("pipewire"))
        GTEST_SKIP() << "only PipeWire has programs of its own protocol";
    QTemporaryDir dir;
    const QString zoom = dir.path() + "/zoom";
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("pw-cat"), zoom));
    QFile::setPermissions(zoom, QFile::permissions(zoom) | QFileDevice::ExeOwner);
    QProcess recorder;
    recorder.setStandardOutputFile(QProcess::nullDevice());
    // The "-" makes pw-cat write the recorded samples to standard output, which goes to the null
    // device.
    recorder.start(zoom, { "--record", "--rate=48000", "--channels=1", "-" });
    ASSERT_TRUE(recorder.waitForStarted(30000)) << "pw-cat did not start";

    // EXPECT rather than ASSERT, so that the process is still killed below when this fails.
    EXPECT_TRUE(waitUntil([] { return listsInput("us.zoom.xos"); }));
    recorder.kill();
    // Waits for the process to be gone before the directory holding its binary is removed.
    recorder.waitForFinished(3000);
}

TEST_F(MeetingDetectionTest, OtherAppsAreListedWithTheirName)
{
    server.startRecorder(
        { "application.id=com.example.Recorder", "application.name=Recorder Pro" });
    ASSERT_TRUE(waitUntil([] { return listsInput("com.example.Recorder"); }));
    const auto apps = candidates(snapshotAudioProcesses());
    // An id that belongs to no known app gets the prefix "bundle:", keeps the name the stream gave
    // and becomes kind Other.
    EXPECT_NE(std::find(apps.begin(), apps.end(),
                        MeetingApp { "bundle:com.example.Recorder", "Recorder Pro",
                                     MeetingApp::Kind::Other }),
              apps.end());
}

TEST_F(MeetingDetectionTest, PlayingProcessesAreOutputsOnly)
{
    server.playTone(3, 0.1, { "application.id=com.google.Chrome" });
    // Must be seen while the tone of 3 s still plays, as must the checks that follow.
    ASSERT_TRUE(
        waitUntil([] { return snapshotAudioProcesses().outputs.contains("com.google.Chrome"); }));
    EXPECT_FALSE(listsInput("com.google.Chrome"));
    // On PipeWire the test environment's microphone plays a tone as well, under no application's
    // name: an unnamed stream is nobody's, so this one is the only output listed.
    EXPECT_EQ(snapshotAudioProcesses().outputs, QSet<QString> { "com.google.Chrome" });
}

TEST_F(MeetingDetectionTest, OwnStreamsAreNeverListed)
{
    MicrophoneCapture capture;
    capture.queue().sync([&] { capture.start([](const AudioBuffer &, quint64) {}); });
    // Our stream is in the server's table once its event has arrived.
    EXPECT_TRUE(waitUntil([] {
        // Without this wait the loop over the inputs could pass merely because our stream had not
        // reached the server yet.
        for (const AudioClient &client : PulseAudio::shared().audioClients()) {
            if (client.applicationId == "ai.tarnwick.app")
                return true;
        }
        return false;
    })) << "our own stream never showed among the server's clients";
    for (const auto &[id, name] : snapshotAudioProcesses().inputs)
        EXPECT_FALSE(id.startsWith("ai.tarnwick.")) << id.toStdString();
    capture.stop();
}
