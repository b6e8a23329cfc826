// Real playback: an AAC file from the project's own writer, served with byte ranges by the
// loopback fake service, played by the streaming engine into the test audio server's null sink.

#include "platform/aac_file_writer.h"
#include "platform/clock.h"
#include "platform/streaming_media_engine.h"
#include "service/api_configuration.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"
#include "store/note_audio_players.h"
#include "support/fake_service.h"
#include "support/test_environment.h"

#include "../recording/pulse_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace std::chrono_literals;
using vesko::test::FakeReply;
using vesko::test::FakeService;
using vesko::test::RecordedRequest;
using vesko::testing::audioServerPid;
using vesko::testing::StoppedServer;

namespace vesko {
namespace {

constexpr int kRate = 24000;

// Mono AAC-LC in an .m4a, a 440 Hz tone, written by the recorder's own writer.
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
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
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

// Media seconds the player's clock advances over `wall` of real time: measured over about that
// long and scaled to the time that really passed, since on a loaded machine the wait can overrun.
double advanceOver(NoteAudioPlayer &player, std::chrono::milliseconds wall)
{
    const double from = player.progress()->time();
    QElapsedTimer timer;
    timer.start();
    waitUntil([&] { return timer.elapsed() >= wall.count(); }, wall + 1s);
    const double moved = player.progress()->time() - from;
    return moved * double(wall.count()) / double(std::max<qint64>(timer.elapsed(), 1));
}

// Media seconds the player's clock advances per second of real time: the middle of five windows
// of a second each. On a loaded machine playback is held up now and then, and the audio server
// takes a burst of it at once to catch up; a window with either does not decide.
double rateOf(NoteAudioPlayer &player)
{
    std::vector<double> rates;
    for (int window = 0; window < 5; ++window)
        rates.push_back(advanceOver(player, 1000ms));
    std::nth_element(rates.begin(), rates.begin() + 2, rates.end());
    return rates[2];
}

QString pactlList(const QString &what)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("short"), what });
    pactl.waitForFinished(30000);
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

// The streams playing into the test environment's output. The environment's microphone has a
// player of its own, into a sink of its own, which does not count.
QStringList sinkInputs()
{
    const QString sinkName = qEnvironmentVariable("VESKO_TEST_PULSE_SINK");
    QString sink;
    for (const QString &line : pactlList(QStringLiteral("sinks")).split('\n')) {
        const QStringList columns = line.split('\t');
        if (columns.size() > 1 && columns[1] == sinkName)
            sink = columns[0];
    }
    QStringList inputs;
    for (const QString &line : pactlList(QStringLiteral("sink-inputs")).split('\n')) {
        const QStringList columns = line.split('\t');
        if (!sink.isEmpty() && columns.size() > 1 && columns[1] == sink)
            inputs.append(line);
    }
    return inputs;
}

class PlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The audio server of the test environment: without it the engine has nowhere to play.
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), { QStringLiteral("info") });
        VESKO_REQUIRE_COMPONENT(!qgetenv("VESKO_TEST_PULSE_SINK").isEmpty()
                                    && pactl.waitForFinished(30000) && pactl.exitCode() == 0,
                                "The audio server");
    }

    std::unique_ptr<NoteAudioPlayer> playerFor(FakeService &origin, const QByteArray &file)
    {
        audio = file;
        origin.on("GET", "/api/notes/n1/audio", [this](const RecordedRequest &request) {
            return FakeReply::ranged(audio, request, "audio/mp4");
        });
        api = std::make_unique<WorkspaceAPI>(APIConfiguration { origin.baseUrl() },
                                             QStringLiteral("tok"));
        auto player = std::make_unique<NoteAudioPlayer>(QStringLiteral("n1"),
                                                        QStringLiteral("/api/notes/n1/audio"), 0);
        player->api = api.get();
        player->onError = [this](std::exception_ptr error) { errors.push_back(error); };
        return player;
    }

    bool playing(NoteAudioPlayer &player)
    {
        return waitUntil([&] {
            return player.isPlaying() && !player.isBuffering() && player.progress()->time() > 0.3;
        });
    }

    QTemporaryDir folder;
    FakeService service;
    QByteArray audio;
    std::unique_ptr<WorkspaceAPI> api;
    std::vector<std::exception_ptr> errors;
};

TEST_F(PlaybackTest, PlaysSeeksAndRunsTwiceAsFastAtTwiceTheSpeed)
{
    auto player = playerFor(service, aacTone(folder.path(), 40));
    ASSERT_GT(audio.size(), 10000);
    player->prepare(0);
    player->play();
    ASSERT_TRUE(playing(*player)) << "no audio played";
    EXPECT_EQ(player->loadedDuration(), 40.0);
    EXPECT_FALSE(sinkInputs().isEmpty()) << "nothing plays into the audio server";

    // Every request for the audio is ranged and carries the bearer header of the service's
    // own origin; the first asks only for a small window.
    EXPECT_EQ(service.requests().first().header("Range"), "bytes=0-65535");
    for (const RecordedRequest &request : service.requests()) {
        EXPECT_EQ(request.header("Authorization"), "Bearer tok");
        EXPECT_TRUE(request.header("Range").startsWith("bytes="));
    }

    // An audio server starved by a loaded machine falls behind real time for a while, and the
    // player's clock, which follows it, with it: that says nothing of the player, one that never
    // keeps the pace asked for does. So each pace has three tries of five seconds.
    double normal = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        normal = rateOf(*player);
        if (normal > 0.75 && normal < 1.25)
            break;
    }
    EXPECT_GT(normal, 0.75);
    EXPECT_LT(normal, 1.25);

    player->seek(25, false);
    ASSERT_TRUE(waitUntil([&] { return !player->progress()->isSeeking(); }));
    EXPECT_GE(player->progress()->time(), 25.0);
    EXPECT_LE(player->progress()->time(), 25.5);
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(waitUntil([&] { return player->progress()->time() > 25.3; }));

    player->setSpeed(2);
    double fast = rateOf(*player);
    for (int attempt = 1; attempt < 3 && (fast / normal <= 1.6 || fast / normal >= 2.4);
         ++attempt) {
        // Five seconds at twice the speed take ten of the forty: back where enough is left.
        player->seek(20, false);
        ASSERT_TRUE(waitUntil([&] {
            return !player->progress()->isSeeking() && player->progress()->time() > 20.3
                && player->progress()->time() < 25;
        })) << "the seek back for another try never played";
        fast = rateOf(*player);
    }
    EXPECT_GT(fast / normal, 1.6) << normal << " s a second at 1x, " << fast << " at 2x";
    EXPECT_LT(fast / normal, 2.4) << normal << " s a second at 1x, " << fast << " at 2x";

    player->pause();
    const double paused = advanceOver(*player, 500ms);
    EXPECT_LT(std::abs(paused), 0.25);
    EXPECT_TRUE(errors.empty());
}

// The audio server stops answering (it restarts, a headset switches) while a recording plays:
// a seek and the teardown that follows (a fourth transcript opened, a sign-out, a quit) never
// wait on it, and the window answers at once.
TEST_F(PlaybackTest, ASilentAudioServerNeverHoldsTheWindow)
{
    auto player = playerFor(service, aacTone(folder.path(), 30));
    player->prepare(0);
    player->play();
    ASSERT_TRUE(playing(*player)) << "no audio played";
    const pid_t server = audioServerPid();
    ASSERT_GT(server, 0);

    std::optional<StoppedServer> stopped(std::in_place, server, 6000ms);
    player->seek(12, false);
    // Long enough for the output to have asked the stopped server for anything a seek needs.
    waitUntil([] { return false; }, 300ms);
    QElapsedTimer teardown;
    teardown.start();
    player.reset();
    const qint64 tookMs = teardown.elapsed();
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    QElapsedTimer answer;
    answer.start();
    waitUntil([&] { return answered; }, 3000ms);
    const qint64 answeredMs = answer.elapsed();
    stopped.reset();

    EXPECT_LT(tookMs, 100) << "the teardown waited on the audio server";
    EXPECT_LT(answeredMs, 100);
    // The threads end by themselves once the server answers again.
    waitUntil([] { return false; }, 1000ms);
}

TEST_F(PlaybackTest, TheEndOfTheRecordingStopsAtTheStart)
{
    auto player = playerFor(service, aacTone(folder.path(), 2));
    player->prepare(0);
    player->play();
    ASSERT_TRUE(playing(*player));
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }))
        << "playback never reached the end";
    ASSERT_TRUE(waitUntil([&] { return !player->progress()->isSeeking(); }));
    EXPECT_EQ(player->progress()->time(), 0);
}

// A note left while its recording plays: the output is stopped at once and its audio stream
// deleted once the server has had its grace, exactly once (Qt 6.4 gave the stream the sink's
// parent, which went first and took the stream with it; the later delete then crashed).
TEST_F(PlaybackTest, ALeftRecordingLetsGoOfItsAudioStreamOnce)
{
    setStoppedSinkGrace(200ms);
    // A stream an earlier test stopped may still be within its own grace: only this one counts.
    const QStringList before = sinkInputs();
    auto player = playerFor(service, aacTone(folder.path(), 20));
    player->prepare(0);
    player->play();
    ASSERT_TRUE(playing(*player)) << "no audio played";
    const auto ours = [&before] {
        QStringList inputs = sinkInputs();
        for (const QString &input : before)
            inputs.removeAll(input);
        return inputs;
    };
    ASSERT_FALSE(ours().isEmpty());
    player.reset();
    EXPECT_TRUE(waitUntil([&] { return ours().isEmpty(); }))
        << "the stopped stream stayed with the audio server";
    // Past the grace: the stopped output is deleted on its own thread while this one spins.
    waitUntil([] { return false; }, 1500ms);
    setStoppedSinkGrace(30s);
}

TEST_F(PlaybackTest, ARedirectToAnotherOriginNeverCarriesTheBearerHeader)
{
    FakeService elsewhere;
    const QByteArray file = aacTone(folder.path(), 10);
    elsewhere.on("GET", "/files/tone.m4a", [&file](const RecordedRequest &request) {
        return FakeReply::ranged(file, request, "audio/mp4");
    });
    service.on("GET", "/api/notes/n1/audio", [&elsewhere](const RecordedRequest &) {
        return FakeReply::empty(302).withHeader(
            "Location", elsewhere.baseUrl().toEncoded() + "/files/tone.m4a");
    });
    api = std::make_unique<WorkspaceAPI>(APIConfiguration { service.baseUrl() },
                                         QStringLiteral("tok"));
    NoteAudioPlayer player(QStringLiteral("n1"), QStringLiteral("/api/notes/n1/audio"), 0);
    player.api = api.get();
    player.prepare(0);
    player.play();
    ASSERT_TRUE(playing(player));

    ASSERT_FALSE(elsewhere.requests().isEmpty());
    for (const RecordedRequest &request : elsewhere.requests())
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.target.constData();
    for (const RecordedRequest &request : service.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer tok");
}

TEST_F(PlaybackTest, ARejectedSessionIsReportedAsUnauthorized)
{
    service.on("GET", "/api/notes/n1/audio", FakeReply::json(401, QJsonObject()));
    api = std::make_unique<WorkspaceAPI>(APIConfiguration { service.baseUrl() },
                                         QStringLiteral("tok"));
    NoteAudioPlayer player(QStringLiteral("n1"), QStringLiteral("/api/notes/n1/audio"), 0);
    player.api = api.get();
    player.onError = [this](std::exception_ptr error) { errors.push_back(error); };
    player.play();
    // Two reloads, 1 s and 2 s apart, then the report.
    ASSERT_TRUE(waitUntil([&] { return !errors.empty(); })) << "no error was reported";
    try {
        std::rethrow_exception(errors.front());
    } catch (const VeskoAPIError &error) {
        EXPECT_EQ(error.kind(), VeskoAPIError::Kind::unauthorized);
    } catch (...) {
        ADD_FAILURE() << "not the client's error";
    }
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(service.requests().size(), 3);
}

TEST_F(PlaybackTest, BytesThatAreNoAudioAreSimulated)
{
    QByteArray junk(64 * 1024, 'x');
    auto player = playerFor(service, junk);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->usesSimulation(); }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(isUnsupportedMediaError(errors.front()));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->duration(), NoteAudioPlayer::kSimulatedLength);
}

} // namespace
} // namespace vesko
