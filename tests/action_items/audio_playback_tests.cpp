// The hub's player for real: a note's recording (an AAC file of the recorder's own writer) served
// in byte ranges by the loopback fake service, streamed by the media engine into the test audio
// server's null sink.

#include "action_items/action_items_audio_player.h"
#include "action_items/action_items_hub_model.h"
#include "hub_test_support.h"
#include "platform/aac_file_writer.h"
#include "service/api_configuration.h"
#include "service/workspace_api.h"
#include "support/fake_service.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace std::chrono_literals;
using namespace vesko;
using namespace vesko::test;

namespace {

constexpr int kRate = 24000;

QByteArray aacTone(const QString &folder, double seconds)
{
    const QString path = folder + QStringLiteral("/tone.m4a");
    AacFileWriter writer;
    writer.open(path, kRate);
    std::vector<float> samples(size_t(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * float(std::sin(2 * M_PI * 440 * double(i) / kRate));
    writer.write(samples.data(), qint64(samples.size()));
    writer.finish();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The audio server and the loopback service keep their own pace on a loaded machine: the default
// leaves them plenty of time, and costs nothing when they are quick.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 30s)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST(HubPlayback, PlaysAnItemsMomentIntoTheAudioServerAndSeeks)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), { QStringLiteral("info") });
    VESKO_REQUIRE_COMPONENT(!qgetenv("VESKO_TEST_PULSE_SINK").isEmpty()
                                && pactl.waitForFinished(30000) && pactl.exitCode() == 0,
                            "The audio server");
    QTemporaryDir folder;
    const QByteArray audio = aacTone(folder.path(), 30);
    ASSERT_GT(audio.size(), 10000);
    FakeService service;
    service.on("GET", "/api/notes/n1/audio", [&audio](const RecordedRequest &request) {
        return FakeReply::ranged(audio, request, "audio/mp4");
    });
    WorkspaceAPI api(APIConfiguration { service.baseUrl() }, QStringLiteral("tok"));

    // No address of its own: the note's audio path on the service.
    Note note = hubNote("n1", "2026-03-04T10:00:00Z", { hubItem("a", "Send the deck") });
    note.durationSeconds = 30;
    note.audioUrl = QString();
    note.actionItems[0].contextSnippet = QStringLiteral("I'll send the deck");
    note.actionItems[0].sourceTimestamp = 12;
    const EnrichedActionItem item = ActionItemsHubModel::enrichedItems({ note }).at(0);

    ActionItemsAudioPlayer player;
    player.play(item, &api);
    ASSERT_TRUE(waitUntil([&] {
        return player.isPlaying() && !player.isBuffering() && player.clock().time > 12.3;
    })) << "no audio played from the item's moment";
    EXPECT_GE(player.clock().time, 12.0);
    EXPECT_LT(player.clock().time, 16.0);
    EXPECT_NEAR(player.duration(), 30, 0.1);
    ASSERT_FALSE(service.requests().isEmpty());
    for (const RecordedRequest &request : service.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer tok");

    player.seek(player.clock().time - 10);
    ASSERT_TRUE(waitUntil([&] { return !player.clock().isSeeking; }));
    EXPECT_LT(player.clock().time, 7.0);
    ASSERT_TRUE(waitUntil([&] { return player.clock().time > 3.5 && player.clock().time < 8; }))
        << "playback did not go on after the seek";

    player.togglePlayback();
    EXPECT_FALSE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.track().has_value());
}
