#include "recording/recording_store.h"

#include "platform/pulse_audio.h"
#include "pulse_server.h"
#include "support/test_environment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

using namespace vesko;
using vesko::testing::PulseServer;
using vesko::testing::waitUntil;

// A recording process killed with SIGKILL at several moments: the next start finds every
// recording, and at most the last second of audio is missing from the tracks.
TEST(RecordingCrashTest, KilledRecordingsAreRecoveredWithAtMostASecondLost)
{
    PulseServer server;
    VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                            "The audio server");
    QTemporaryDir root;
    // Something plays all along, so the system track grows in real time.
    server.playTone(30, 0.3);

    const int killAfterMs[] = { 400, 1700, 3300, 6100 };
    std::map<QString, double> recordedSeconds;
    for (int delay : killAfterMs) {
        QProcess helper;
        helper.start(VESKO_CRASH_HELPER, { root.path(), "user-1" });
        ASSERT_TRUE(helper.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return helper.canReadLine(); }, 10000));
        const QByteArray line = helper.readLine().trimmed();
        ASSERT_TRUE(line.startsWith("STARTED ")) << line.toStdString();
        QElapsedTimer elapsed;
        elapsed.start();
        QThread::msleep(delay);
        helper.kill(); // SIGKILL
        const double seconds = elapsed.elapsed() / 1000.0;
        helper.waitForFinished(5000);
        recordedSeconds[QString::fromLatin1(line.mid(8))] = seconds;
    }

    RecordingStore store(root.path());
    const auto pending = store.pendingRecordings("user-1");
    ASSERT_EQ(pending.size(), std::size(killAfterMs));
    for (const RecordingManifest &manifest : pending) {
        ASSERT_TRUE(recordedSeconds.count(manifest.id));
        EXPECT_EQ(manifest.state, RecordingManifest::State::Recording);
        const QString folder = store.folderPath(manifest.id);
        const double system = RecordingStore::fileSize(folder + "/system.pcm") / 2 / 24000.0;
        const double mic = RecordingStore::fileSize(folder + "/mic.pcm") / 2 / 24000.0;
        const double wall = recordedSeconds[manifest.id];
        std::printf("killed after %.2f s: system track %.2f s (lost %.2f s), mic track %.2f s\n",
                    wall, system, wall - system, mic);
        EXPECT_LE(wall - system, 1.0) << manifest.id.toStdString();
        const auto mixed = store.mixRecording(manifest.id);
        EXPECT_GE(mixed.durationSeconds, qint64(wall - 1.0));
    }
}
