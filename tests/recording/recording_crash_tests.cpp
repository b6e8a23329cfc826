#include "recording/meeting_coordinator.h"
#include "recording/recording_store.h"

#include "../store/store_fixture.h"
#include "platform/pulse_audio.h"
#include "pulse_server.h"
#include "support/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace std::chrono_literals;
using namespace vesko;
using namespace vesko::test;
using vesko::testing::PulseServer;

namespace {

QString fieldOf(const RecordedRequest &request, const QString &name)
{
    const QRegularExpression field("Content-Disposition: form-data; name=\"" + name
                                   + "\"\r\n\r\n([^\r]*)\r\n");
    return field.match(QString::fromUtf8(request.body)).captured(1);
}

// How many kills: a few in the suite, 20 for the figures (VESKO_CRASH_KILLS=20).
int killCount()
{
    const int wanted = qEnvironmentVariableIntValue("VESKO_CRASH_KILLS");
    return wanted > 0 ? wanted : 5;
}

class RecordingCrashTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The audio server");
        service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-1", false));
        service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
            return FakeReply::json(200,
                                   QJsonObject { { "note",
                                                   noteJson(fieldOf(request, "noteId"),
                                                            fieldOf(request, "createdAt")) } });
        });
    }

    QStringList folders() const
    {
        return QDir(path("Recordings")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    PulseServer server;
};

} // namespace

// A recording process killed with SIGKILL at random moments, again and again: every recording is
// found at the next start with at most a second of audio missing, and uploaded exactly once,
// even with two coordinators (two processes' worth) recovering over the same folder at once.
TEST_F(RecordingCrashTest, EveryKilledRecordingIsRecoveredAndUploadedOnce)
{
    const QString root = path("Recordings");
    // Something plays all along, so the system track grows in real time.
    server.playTone(600, 0.3);
    std::mt19937 random(20260311);
    std::uniform_int_distribution<int> delays(300, 4500);

    std::map<QString, double> recordedSeconds;
    for (int kill = 0; kill < killCount(); ++kill) {
        QProcess helper;
        helper.start(VESKO_CRASH_HELPER, { root, "u-1" });
        ASSERT_TRUE(helper.waitForStarted(30000)) << "the helper did not start";
        ASSERT_TRUE(waitUntil([&] { return helper.canReadLine(); }))
            << "the helper never said it records";
        const QByteArray line = helper.readLine().trimmed();
        ASSERT_TRUE(line.startsWith("STARTED ")) << line.toStdString();
        QElapsedTimer elapsed;
        elapsed.start();
        // The kill comes at a random moment once the microphone has delivered, which on a loaded
        // audio server may be later than the shortest delay.
        const QString mic
            = RecordingStore(root).folderPath(QString::fromLatin1(line.mid(8))) + "/mic.pcm";
        ASSERT_TRUE(waitUntil([&] { return RecordingStore::fileSize(mic) > 0; }))
            << "the helper's microphone track stayed empty";
        QThread::msleep(ulong(std::max<qint64>(delays(random) - elapsed.elapsed(), 0)));
        helper.kill(); // SIGKILL
        const double seconds = elapsed.elapsed() / 1000.0;
        helper.waitForFinished(5000);
        recordedSeconds[QString::fromLatin1(line.mid(8))] = seconds;
    }

    RecordingStore onDisk(root);
    const auto pending = onDisk.pendingRecordings("u-1");
    ASSERT_EQ(pending.size(), recordedSeconds.size());
    // Audio lost per kill, every kill counted: what was played before the kill and is not in the
    // system track, which follows real time (the test's microphone renders ahead of it). A kill
    // before the server delivered the first system buffer loses all of that time, whatever the
    // microphone's track holds.
    double worst = 0;
    double total = 0;
    int early = 0;
    std::map<QString, double> longerTrack;
    for (const RecordingManifest &manifest : pending) {
        ASSERT_TRUE(recordedSeconds.count(manifest.id));
        EXPECT_EQ(manifest.state, RecordingManifest::State::Recording);
        const QString folder = onDisk.folderPath(manifest.id);
        const double system = RecordingStore::fileSize(folder + "/system.pcm") / 2 / 24000.0;
        const double mic = RecordingStore::fileSize(folder + "/mic.pcm") / 2 / 24000.0;
        const double wall = recordedSeconds[manifest.id];
        const double lost = std::max(0.0, wall - system);
        std::printf("killed after %.2f s: system track %.2f s, mic track %.2f s, lost %.2f s%s\n",
                    wall, system, mic, lost, system == 0 ? " (before the first buffer)" : "");
        EXPECT_GT(mic, 0) << manifest.id.toStdString();
        longerTrack[manifest.id] = std::max(system, mic);
        worst = std::max(worst, lost);
        total += lost;
        if (system == 0)
            ++early;
        else
            EXPECT_LE(lost, 1.0) << manifest.id.toStdString();
    }
    std::printf("%zu kills (%d before the first system buffer): audio lost per kill %.2f s on "
                "average, %.2f s at worst\n",
                pending.size(), early, total / double(pending.size()), worst);

    // The next start: two coordinators recover side by side, as a second process would.
    makeStore();
    std::vector<std::unique_ptr<MeetingRecorder>> recorders;
    std::vector<std::unique_ptr<MeetingCoordinator>> coordinators;
    for (int i = 0; i < 2; ++i) {
        MeetingCoordinator::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        environment.snapshot = [] { return AudioProcessSnapshot {}; };
        recorders.push_back(
            std::make_unique<MeetingRecorder>(std::make_shared<RecordingStore>(root), &clock));
        coordinators.push_back(
            std::make_unique<MeetingCoordinator>(recorders.back().get(), environment));
        coordinators.back()->attachWorkspace(store.get());
    }
    auto first = coordinators[0]->recoverPendingRecordings();
    auto second = coordinators[1]->recoverPendingRecordings();
    run(std::move(first));
    run(std::move(second));
    ASSERT_TRUE(waitUntil([&] { return folders().isEmpty(); }, 60s));

    const auto uploads = requestsTo(service, "POST", "/api/notes/process");
    QStringList started;
    for (const RecordedRequest &upload : uploads)
        started.append(fieldOf(upload, "createdAt"));
    // Each recording goes up as long as the longer of its tracks: what either captured is kept,
    // however little the other holds.
    QList<int> sent;
    for (const RecordedRequest &upload : uploads)
        sent.append(fieldOf(upload, "duration").toInt());
    std::sort(sent.begin(), sent.end());
    QList<int> expected;
    for (const auto &[id, seconds] : longerTrack)
        expected.append(int(std::llround(seconds)));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent, expected);
    started.removeDuplicates();
    EXPECT_EQ(uploads.size(), qsizetype(recordedSeconds.size()));
    EXPECT_EQ(started.size(), uploads.size()) << "no recording went up twice";
    coordinators.clear();
    recorders.clear();
}
