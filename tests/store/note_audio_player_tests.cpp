// The note audio player's state machine over a scripted media player, on a manual clock.

#include "platform/clock.h"
#include "service/api_configuration.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"
#include "store/note_audio_players.h"
#include "support/fake_media_engine.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using vesko::test::FakeMediaEngine;
using vesko::test::FakeMediaPlayer;

namespace vesko {
namespace {

using Status = MediaPlayer::TimeControlStatus;

// Delivers posted events, then deferred deletes, which a plain sendPostedEvents() can leave
// queued. The rounds repeat because a delete may post further work. It does not wait on real time
// or sockets, so a test moves on only through the manual clock and the fake media player.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Tests drive two things by hand: the clock, through advance(), and the fake media player, through
// its own calls. A player is a local of the test body, so it goes before the fixture members it
// points to.
class PlayerTest : public ::testing::Test
{
protected:
    PlayerTest()
        : engine(std::make_shared<FakeMediaEngine>())
        , api(APIConfiguration { QUrl(QStringLiteral("https://api.example.com")) },
              QStringLiteral("secret-token"), &clock)
    {
    }

    // The path decides the mode: std::nullopt gives a player that simulates, a path one that loads
    // through the fake engine. The client and the clock are passed as plain pointers and stay
    // owned by the fixture.
    std::unique_ptr<NoteAudioPlayer> makePlayer(std::optional<QString> path
                                                = QStringLiteral("/api/notes/n1/audio"),
                                                double duration = 600)
    {
        auto player = std::make_unique<NoteAudioPlayer>(QStringLiteral("n1"), std::move(path),
                                                        duration, engine, &clock);
        player->api = &api;
        player->onError = [this](std::exception_ptr error) { errors.push_back(error); };
        return player;
    }

    // A prepared player whose item is ready; the media player is returned.
    FakeMediaPlayer *readyPlayer(NoteAudioPlayer &player, std::optional<double> length = 600.0)
    {
        // The media player is made while events are delivered, so last() is read after settle().
        // The second settle() lets the player react to the item being ready. The pointer belongs
        // to this load: after a failure and a reload, tests fetch the new one from the engine.
        player.prepare(0);
        settle();
        FakeMediaPlayer *media = engine->last();
        media->becomeReady(length);
        settle();
        return media;
    }

    void advance(std::chrono::milliseconds by)
    {
        // The clock moves first so that due timers fire, then settle() delivers what they posted.
        // The other order would leave the results of these ticks pending when the test checks
        // them.
        clock.advance(by);
        settle();
    }

    // Declared before the client, which takes its address in the constructor: members are built in
    // this order and destroyed in reverse.
    ManualClock clock;
    std::shared_ptr<FakeMediaEngine> engine;
    WorkspaceAPI api;
    std::vector<std::exception_ptr> errors;
};

template<typename E> bool holds(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The pointer must hold an exception, since rethrowing an empty one is undefined. For any other
// exception type the test is marked failed and still runs on, with invalidResponse as a filler
// value.
VeskoAPIError::Kind apiKind(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        return apiError.kind();
    } catch (...) {
        ADD_FAILURE() << "not a VeskoAPIError";
        return VeskoAPIError::Kind::invalidResponse;
    }
}

// Puts the cause inside a MediaError of kind readFailed, so that the mapping has to look beneath
// the outer error to find what went wrong.
std::exception_ptr readFailure(std::exception_ptr underlying)
{
    return std::make_exception_ptr(
        MediaError(MediaError::Kind::readFailed, QStringLiteral("read"), std::move(underlying)));
}

// --- Simulation -------------------------------------------------------------------------------

TEST_F(PlayerTest, WithoutAudioThePlayerSimulatesAndStopsAtTheEnd)
{
    // No path means simulation from the start, so prepare() asks the engine for nothing. The
    // length of 3 seconds is short enough to tick through to the end.
    auto player = makePlayer(std::nullopt, 3);
    EXPECT_TRUE(player->usesSimulation());
    player->prepare(0);
    EXPECT_TRUE(engine->made.isEmpty());

    player->play();
    // The simulated clock goes in whole steps: at 999 ms it still reads 0, and one more
    // millisecond takes it to 1.
    advance(999ms);
    EXPECT_EQ(player->progress()->time(), 0);
    advance(1ms);
    EXPECT_EQ(player->progress()->time(), 1);
    advance(2000ms);
    EXPECT_EQ(player->progress()->time(), 3);
    EXPECT_TRUE(player->isPlaying());

    // The end costs one tick more than the length. At 3 s the clock reads 3 and still plays; the
    // tick at 4 s stops it and goes back to 0. That return is no seek, so the last field of the
    // clock stays 0, and no timer may be left behind.
    advance(1000ms);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->progress()->clock(), (PlaybackClock { 0, false, 0 }));
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(PlayerTest, SimulatedLengthAndDurationOrder)
{
    // Without audio a length of 0 falls back to the simulated length and 90 is kept. With a path,
    // 0 stays 0, because the real length is still to come.
    EXPECT_EQ(makePlayer(std::nullopt, 0)->duration(), NoteAudioPlayer::kSimulatedLength);
    EXPECT_EQ(makePlayer(std::nullopt, 90)->duration(), 90);
    EXPECT_EQ(makePlayer(QStringLiteral("/a"), 0)->duration(), 0);

    auto player = makePlayer(QStringLiteral("/a"), 90);
    // Once the item is ready its own length wins over the note's 90 seconds, rounded to whole
    // seconds: 120.4 becomes 120.
    readyPlayer(*player, 120.4);
    EXPECT_EQ(player->duration(), 120);
}

TEST_F(PlayerTest, SimulatedTicksFollowTheSpeed)
{
    auto player = makePlayer(std::nullopt, 100);
    player->play();
    advance(1000ms);
    EXPECT_EQ(player->progress()->time(), 1);

    // The speed shortens the wait between ticks, not the step: at 2x a tick comes after 1000 / 2 =
    // 500 ms and still adds one second.
    player->setSpeed(2);
    advance(499ms);
    EXPECT_EQ(player->progress()->time(), 1);
    advance(1ms);
    EXPECT_EQ(player->progress()->time(), 2);

    // 1000 / 0.75 = 1333.3 ms, rounded to the millisecond.
    player->setSpeed(0.75);
    advance(1333ms);
    EXPECT_EQ(player->progress()->time(), 3);

    // Rates at or below zero, or not finite, are refused: the simulation divides by the speed.
    player->setSpeed(0);
    player->setSpeed(-1);
    player->setSpeed(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(player->speed(), 0.75);
}

TEST_F(PlayerTest, AnUnresolvableAddressSimulatesSilently)
{
    // The address is refused before the engine is asked for a player. Playback carries on as a
    // simulation, and unlike undecodable media this leaves no error for the user.
    auto player = makePlayer(QStringLiteral("ftp://files.example.com/a.m4a"));
    player->play();
    settle();
    EXPECT_TRUE(player->usesSimulation());
    EXPECT_FALSE(player->isBuffering());
    EXPECT_TRUE(engine->made.isEmpty());
    EXPECT_TRUE(errors.empty());
    advance(1000ms);
    EXPECT_EQ(player->progress()->time(), 1);
}

// --- Loading ----------------------------------------------------------------------------------

TEST_F(PlayerTest, PreparingNeedsTheClientAndBuildsAStreamingItem)
{
    auto player = makePlayer();
    // A prepare() without the client does nothing, and must not count as the load: the same player
    // has to load normally once the client is set.
    player->api = nullptr;
    player->prepare(0);
    settle();
    EXPECT_TRUE(engine->made.isEmpty());

    player->api = &api;
    // The speed is chosen before there is a media player, so the load has to hand it on: the
    // default rate is 1.5 from the start.
    player->setSpeed(1.5);
    // Two calls before events are delivered still make one media player and one load.
    player->prepare(0);
    player->prepare(0);
    settle();
    ASSERT_EQ(engine->made.size(), 1);
    const FakeMediaPlayer *media = engine->last();
    EXPECT_EQ(media->item.url, QUrl(QStringLiteral("https://api.example.com/api/notes/n1/audio")));
    EXPECT_EQ(media->item.headers.value("Authorization"), "Bearer secret-token");
    EXPECT_FALSE(media->item.preferPreciseDurationAndTiming);
    EXPECT_EQ(media->item.preferredForwardBufferDuration, 20s);
    EXPECT_EQ(media->item.pitchAlgorithm, AudioTimePitchAlgorithm::timeDomain);
    EXPECT_FALSE(media->waitsToMinimize);
    EXPECT_EQ(media->defaultRate(), 1.5f);
    EXPECT_EQ(player->loadCount(), 1);
}

TEST_F(PlayerTest, AudioOfAnotherOriginGoesWithoutTheBearerHeader)
{
    // The path may be a full address. The bearer token belongs to the client's own origin, so for
    // another host the item gets no headers at all.
    auto player = makePlayer(QStringLiteral("https://cdn.example.net/a.m4a"));
    player->prepare(0);
    settle();
    ASSERT_EQ(engine->made.size(), 1);
    EXPECT_TRUE(engine->last()->item.headers.isEmpty());
}

TEST_F(PlayerTest, ItemsBuiltForStreaming)
{
    // The streaming settings come from this function and not from the player: with no headers
    // given, the item has the same buffer and pitch settings as the one a player builds.
    const StreamingPlayerItem bare
        = makeStreamingPlayerItem(QUrl(QStringLiteral("https://a/b")), {});
    EXPECT_TRUE(bare.headers.isEmpty());
    EXPECT_FALSE(bare.preferPreciseDurationAndTiming);
    EXPECT_EQ(bare.preferredForwardBufferDuration, 20s);
    EXPECT_EQ(bare.pitchAlgorithm, AudioTimePitchAlgorithm::timeDomain);
}

TEST_F(PlayerTest, PlayBeforeReadyBuffersThenPlaysWhenReady)
{
    auto player = makePlayer();
    player->play();
    // Buffering shows as soon as play() returns, before any event is delivered, so the user sees a
    // response to the press while the load is still to come.
    EXPECT_TRUE(player->isBuffering());
    settle();
    FakeMediaPlayer *media = engine->last();
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(media->isRunning());

    media->becomeReady(600.0);
    settle();
    EXPECT_TRUE(media->isRunning());
    EXPECT_EQ(player->loadedDuration(), 600.0);
    // Being ready starts the media player, but it is the reported status that says sound is
    // coming; the test expects buffering to be over after that report.
    media->setTimeControl(Status::playing);
    settle();
    EXPECT_FALSE(player->isBuffering());
}

// --- Seeking ----------------------------------------------------------------------------------

struct ClampCase
{
    const char *name;
    double requested;
    double expected;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class SeekClampTest : public PlayerTest, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(SeekClampTest, TargetsAreClampedToTheRecording)
{
    // The player is not prepared, so the 600 seconds of the note are the upper bound. With no
    // media player to wait for, the clock moves at once and the seeking flag stays off.
    auto player = makePlayer(QStringLiteral("/a"), 600);
    player->seek(GetParam().requested, false);
    EXPECT_EQ(player->progress()->time(), GetParam().expected);
    EXPECT_FALSE(player->progress()->isSeeking());
    // Before the item is ready only the clock moves.
    EXPECT_TRUE(engine->made.isEmpty());
}

// Not a number needs its own rule: it compares false with both bounds, so a plain clamp would let
// it through. It is expected at 0, while infinity ends at the length like any target past the end.
INSTANTIATE_TEST_SUITE_P(
    Table, SeekClampTest,
    ::testing::Values(ClampCase { "negative", -5, 0 }, ClampCase { "past_the_end", 900, 600 },
                      ClampCase { "inside", 42.5, 42.5 },
                      ClampCase { "not_a_number", std::numeric_limits<double>::quiet_NaN(), 0 },
                      ClampCase { "infinite", std::numeric_limits<double>::infinity(), 600 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayerTest, ASeekBeforeReadyIsMadeOnceReadyAndPlaysAfterLanding)
{
    auto player = makePlayer();
    player->seek(40, false);
    player->play();
    settle();
    FakeMediaPlayer *media = engine->last();
    media->becomeReady(600.0);
    settle();

    // The position asked for earlier turns into one seek on the media player. With 0 before and
    // 0.5 after, it may land from 40 to 40.5 but not ahead of the target, so nothing before the
    // chosen moment is heard.
    ASSERT_EQ(media->seeks.size(), 1u);
    EXPECT_EQ(media->seeks[0].target, 40);
    EXPECT_EQ(media->seeks[0].toleranceBefore, 0);
    EXPECT_EQ(media->seeks[0].toleranceAfter, 0.5);
    // The clock already shows the target while the seek is under way, and the media player is held
    // back although play() was called: starting now would play from the old position.
    EXPECT_EQ(player->progress()->clock(), (PlaybackClock { 40, true, 1 }));
    EXPECT_FALSE(media->isRunning());

    media->finishSeek(0);
    settle();
    EXPECT_EQ(player->progress()->clock(), (PlaybackClock { 40, false, 1 }));
    EXPECT_TRUE(media->isRunning());
}

TEST_F(PlayerTest, SeekWithPlayStartsAPausedPlayerWhenTheSeekLands)
{
    auto player = makePlayer();
    FakeMediaPlayer *media = readyPlayer(*player);
    // The second argument asks for playback too. The player counts as playing at once, while the
    // media player waits for the seek to land.
    player->seek(30, true);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(media->isRunning());
    media->finishSeek(0);
    settle();
    EXPECT_TRUE(media->isRunning());
}

TEST_F(PlayerTest, OnlyTheLatestSeekClearsTheSeekingFlag)
{
    auto player = makePlayer();
    FakeMediaPlayer *media = readyPlayer(*player);
    player->play();
    // Both seeks are made before any event is delivered, so the first completion arrives when the
    // second seek is already the current one.
    player->seek(10, false);
    player->seek(20, false);
    settle();
    // The second seek cancelled the first, whose completion reports false.
    ASSERT_EQ(media->seeks.size(), 2u);
    EXPECT_TRUE(media->seeks[0].done);
    EXPECT_EQ(player->progress()->clock(), (PlaybackClock { 20, true, 2 }));

    // While seeking, ticks and a paused status leave the clock and the buffering flag alone.
    media->setTimeControl(Status::waitingToPlayAtSpecifiedRate);
    settle();
    EXPECT_TRUE(player->isBuffering());
    // 3 is far from the target of 20, so a tick that got through during the seek would show in the
    // clock.
    media->time = 3;
    advance(100ms);
    media->setTimeControl(Status::paused);
    settle();
    EXPECT_EQ(player->progress()->time(), 20);
    EXPECT_TRUE(player->isBuffering());

    media->time = 20;
    media->finishSeek(1);
    settle();
    EXPECT_EQ(player->progress()->clock(), (PlaybackClock { 20, false, 2 }));
}

TEST_F(PlayerTest, ALateCompletionLeavesTheNewerSeekPending)
{
    // Before the player: tearing the player down assigns the clock once more.
    int spied = 0;
    auto player = makePlayer();
    FakeMediaPlayer *media = readyPlayer(*player);
    QObject::connect(player->progress(), &PlaybackProgress::clockChanged, [&] { ++spied; });
    // The completion is copied out of the list before the second seek is added and cancels the
    // first. Calling the copy with true plays the case where a finish was already on its way when
    // the newer seek was made.
    player->seek(10, false);
    // The engine reports seek 1 as finished after seek 2 was requested.
    const auto firstCompletion = media->seeks[0].completion;
    player->seek(50, false);
    firstCompletion(true);
    settle();
    // The report for seek 1 must change neither the target nor the flag: the clock stays at 50,
    // still seeking, with a count of 2.
    EXPECT_EQ(player->progress()->clock(), (PlaybackClock { 50, true, 2 }));
    EXPECT_GE(spied, 3); // each seek and the stale completion assign the clock
}

TEST_F(PlayerTest, TicksMoveTheClockAndTheLengthOnlyWhenItChanges)
{
    auto player = makePlayer();
    FakeMediaPlayer *media = readyPlayer(*player, 12.5);
    // The length is rounded to whole seconds, so 12.5 becomes 13. The spies are made after this
    // point and count only what playback itself causes.
    EXPECT_EQ(player->loadedDuration(), 13.0);
    QSignalSpy lengths(player.get(), &NoteAudioPlayer::loadedDurationChanged);
    QSignalSpy clocks(player->progress(), &PlaybackProgress::clockChanged);

    player->play();
    media->time = 1.25;
    advance(100ms);
    EXPECT_EQ(player->progress()->time(), 1.25);
    // A media player may have no valid time for a moment. The tick then keeps the last good
    // position of 1.25 instead of passing on a value that no comparison or slider can use.
    media->time = std::numeric_limits<double>::quiet_NaN();
    advance(100ms);
    EXPECT_EQ(player->progress()->time(), 1.25);
    advance(300ms);
    EXPECT_EQ(lengths.count(), 0);
    // 100 + 100 + 300 ms have passed, and at least five assignments mean a tick every 100 ms or
    // faster. The length has not changed, so it notifies nobody.
    EXPECT_GE(clocks.count(), 5);

    player->pause();
    // Counted after pause(), which may assign the clock itself. From here a full second must add
    // nothing: a paused player does not tick.
    const int before = int(clocks.count());
    advance(1000ms);
    EXPECT_EQ(clocks.count(), before);
}

TEST_F(PlayerTest, TheEndStopsAndReturnsToTheStart)
{
    auto player = makePlayer();
    FakeMediaPlayer *media = readyPlayer(*player);
    player->play();
    media->playToEnd();
    settle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isBuffering());
    // The way back to the start is a real seek on the media player, so it is counted, unlike the
    // return at the end of a simulation. Playback is already off when it lands, so landing does
    // not start it again.
    ASSERT_EQ(media->seeks.size(), 1u);
    EXPECT_EQ(media->seeks[0].target, 0);
    media->finishSeek(0);
    settle();
    EXPECT_EQ(player->progress()->clock(), (PlaybackClock { 0, false, 1 }));
    EXPECT_FALSE(media->isRunning());
}

// --- Speed ------------------------------------------------------------------------------------

TEST_F(PlayerTest, SpeedChangesTheRateAtOnce)
{
    auto player = makePlayer();
    FakeMediaPlayer *media = readyPlayer(*player);
    // While paused only the default rate changes and the media player stays still; play() then
    // takes up 1.25. While playing, the running rate changes with no new play(). Both values are
    // exact as float, so they can be compared for equality.
    player->setSpeed(1.25);
    EXPECT_EQ(media->defaultRate(), 1.25f);
    EXPECT_FALSE(media->isRunning());

    player->play();
    EXPECT_EQ(media->rate(), 1.25f);
    player->setSpeed(2);
    EXPECT_EQ(media->rate(), 2.0f);
}

// --- Failures ---------------------------------------------------------------------------------

TEST_F(PlayerTest, FailuresReloadTwiceFromThePositionThenReportOnce)
{
    auto player = makePlayer();
    FakeMediaPlayer *media = readyPlayer(*player);
    player->play();
    // The position reaches the clock through a tick. It has to be there before the failure,
    // because the reload starts from it.
    media->time = 40;
    advance(100ms);
    media->setTimeControl(Status::playing);
    settle();
    ASSERT_EQ(player->progress()->time(), 40);

    const auto lost
        = readFailure(std::make_exception_ptr(TransferError(QNetworkReply::RemoteHostClosedError)));
    media->fail(lost);
    settle();
    // The failed media player is dropped at once, but the player still counts as wanting to play
    // and shows buffering during the wait. The first reload comes after 1 s, the second after 2 s.
    EXPECT_EQ(player->mediaPlayer(), nullptr);
    EXPECT_TRUE(player->isBuffering());
    EXPECT_EQ(player->retry().attempts, 1);
    advance(999ms);
    EXPECT_EQ(engine->made.size(), 1);
    advance(1ms);
    ASSERT_EQ(engine->made.size(), 2);

    // A new load has a new media player, and the old pointer is not used again. Once ready it
    // seeks to 40 before it runs, so playback goes on where it broke off.
    media = engine->last();
    media->becomeReady(600.0);
    settle();
    ASSERT_EQ(media->seeks.size(), 1u);
    EXPECT_EQ(media->seeks[0].target, 40);
    media->finishSeek(0);
    settle();
    EXPECT_TRUE(media->isRunning());

    // The reload ran but did not report the playing status, so the count of attempts was not
    // cleared: this failure is the second and waits 2 s.
    media->fail(lost);
    settle();
    advance(1999ms);
    EXPECT_EQ(engine->made.size(), 2);
    advance(1ms);
    ASSERT_EQ(engine->made.size(), 3);
    engine->last()->fail(lost);
    settle();

    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isBuffering());
    ASSERT_EQ(errors.size(), 1u);
    // The third failure ends the retries. The error is the mapped one, offline, found inside the
    // read failure; the ten seconds that follow show that no further load is waiting.
    EXPECT_EQ(apiKind(errors[0]), VeskoAPIError::Kind::offline);
    advance(10s);
    EXPECT_EQ(engine->made.size(), 3);
}

TEST_F(PlayerTest, PlayingForgetsTheReloads)
{
    auto player = makePlayer();
    FakeMediaPlayer *media = readyPlayer(*player);
    player->play();
    media->fail(nullptr);
    settle();
    advance(1s);
    // Being ready is not yet a success: the count stays at 1 until the media player reports
    // playing. Otherwise a file that opens but breaks at once could be reloaded without end.
    engine->last()->becomeReady(600.0);
    settle();
    EXPECT_EQ(player->retry().attempts, 1);
    engine->last()->setTimeControl(Status::playing);
    settle();
    EXPECT_EQ(player->retry().attempts, 0);
}

TEST_F(PlayerTest, AFailureWithoutAnErrorIsNotReported)
{
    auto player = makePlayer();
    // The player is prepared but not playing, and a failure without an error still uses up the two
    // reloads, after 1 s and 2 s. At the end there is no exception to hand on, so onError is not
    // called.
    readyPlayer(*player)->fail(nullptr);
    settle();
    advance(1s);
    engine->last()->fail(nullptr);
    settle();
    advance(2s);
    engine->last()->fail(nullptr);
    settle();
    EXPECT_EQ(engine->made.size(), 3);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(player->mediaPlayer(), nullptr);
}

TEST_F(PlayerTest, UnsupportedMediaBeforeReadyIsReportedAndSimulated)
{
    auto player = makePlayer();
    player->play();
    settle();
    const auto unsupported = std::make_exception_ptr(
        MediaError(MediaError::Kind::decoderNotFound, QStringLiteral("codec")));
    engine->last()->fail(unsupported);
    settle();
    ASSERT_EQ(errors.size(), 1u);
    // The error is the very exception the engine gave, not a mapped copy. It comes without any
    // reload, since fetching the same bytes again would not make them decodable.
    EXPECT_EQ(errors[0], unsupported);
    EXPECT_TRUE(player->usesSimulation());
    EXPECT_FALSE(player->isBuffering());
    // The simulation takes over the playback that was asked for: one second later the clock reads
    // 1 without another play().
    advance(1s);
    EXPECT_EQ(player->progress()->time(), 1);

    // Once simulated, always simulated.
    player->prepare(0);
    settle();
    EXPECT_EQ(engine->made.size(), 1);
}

TEST_F(PlayerTest, UnsupportedMediaAfterReadyReloads)
{
    auto player = makePlayer();
    // This kind of error would mean simulation before the item was ready. An item that has been
    // ready had a format that could be read, so the failure is treated as passing and loaded again
    // after 1 s.
    readyPlayer(*player)->fail(std::make_exception_ptr(
        MediaError(MediaError::Kind::unrecognizedFormat, QStringLiteral("format"))));
    settle();
    EXPECT_FALSE(player->usesSimulation());
    advance(1s);
    EXPECT_EQ(engine->made.size(), 2);
}

struct ErrorCase
{
    const char *name;
    std::function<std::exception_ptr()> make;
    std::optional<VeskoAPIError::Kind> reported; // nothing: reported as it came
};

// The mapping is a free function, so these cases need no player, clock or engine.
class PlaybackErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(PlaybackErrorTest, MapsTheTransportsFailures)
{
    // Made once and kept. The cases reported as they came compare exception pointers, and a second
    // make() would give another object, which is not equal.
    const std::exception_ptr error = GetParam().make();
    const std::exception_ptr mapped = playbackError(error);
    if (GetParam().reported)
        EXPECT_EQ(apiKind(mapped), *GetParam().reported);
    else
        EXPECT_EQ(mapped, error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaybackErrorTest,
    ::testing::Values(ErrorCase { "connection_lost_inside_a_read_failure",
                                  [] {
                                      return readFailure(std::make_exception_ptr(
                                          TransferError(QNetworkReply::RemoteHostClosedError)));
                                  },
                                  VeskoAPIError::Kind::offline },
                      ErrorCase { "not_connected",
                                  [] {
                                      return std::make_exception_ptr(
                                          TransferError(QNetworkReply::NetworkSessionFailedError));
                                  },
                                  VeskoAPIError::Kind::offline },
                      ErrorCase { "timed_out",
                                  [] {
                                      return readFailure(std::make_exception_ptr(
                                          TransferError(QNetworkReply::TimeoutError)));
                                  },
                                  VeskoAPIError::Kind::timedOut },
                      ErrorCase { "own_idle_time_out",
                                  [] {
                                      // The network code alone says cancelled; the flag set to
                                      // true marks the cancel as the client's own idle time-out,
                                      // and it is reported as timed out.
                                      return readFailure(std::make_exception_ptr(TransferError(
                                          QNetworkReply::OperationCanceledError, true)));
                                  },
                                  VeskoAPIError::Kind::timedOut },
                      ErrorCase { "unauthorized_reaches_the_store",
                                  [] {
                                      // An error that is already the client's own is taken out of
                                      // the read failure with its kind unchanged.
                                      return readFailure(
                                          std::make_exception_ptr(VeskoAPIError::unauthorized()));
                                  },
                                  VeskoAPIError::Kind::unauthorized },
                      ErrorCase { "host_not_found_as_it_came",
                                  [] {
                                      // This transport failure has no mapping, so the result is
                                      // the outer read failure itself and not the cause inside it.
                                      return readFailure(std::make_exception_ptr(
                                          TransferError(QNetworkReply::HostNotFoundError)));
                                  },
                                  std::nullopt },
                      ErrorCase { "decode_failure_as_it_came",
                                  [] {
                                      return std::make_exception_ptr(MediaError(
                                          MediaError::Kind::decodeFailed, QStringLiteral("bad")));
                                  },
                                  std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UnsupportedMediaTest, TellsUndecodableFilesFromTransportFailures)
{
    using Kind = MediaError::Kind;
    const auto media = [](Kind kind, std::exception_ptr inner = nullptr) {
        return std::make_exception_ptr(MediaError(kind, QString(), std::move(inner)));
    };
    EXPECT_FALSE(isUnsupportedMediaError(nullptr));
    EXPECT_TRUE(isUnsupportedMediaError(media(Kind::unrecognizedFormat)));
    EXPECT_TRUE(isUnsupportedMediaError(media(Kind::decoderNotFound)));
    EXPECT_FALSE(isUnsupportedMediaError(media(Kind::decodeFailed)));
    EXPECT_FALSE(isUnsupportedMediaError(media(Kind::readFailed)));
    // A read failure says nothing by itself, as the case before shows; its cause decides. An
    // unknown format inside makes the media unsupported, a time-out inside does not.
    EXPECT_TRUE(isUnsupportedMediaError(media(Kind::readFailed, media(Kind::unrecognizedFormat))));
    EXPECT_FALSE(isUnsupportedMediaError(media(
        Kind::readFailed, std::make_exception_ptr(TransferError(QNetworkReply::TimeoutError)))));
    EXPECT_FALSE(isUnsupportedMediaError(std::make_exception_ptr(VeskoAPIError::offline())));
}

TEST(PlaybackProgressTest, EveryAssignmentNotifies)
{
    PlaybackProgress progress;
    EXPECT_EQ(progress.clock(), (PlaybackClock { 0, false, 0 }));
    QSignalSpy spy(&progress, &PlaybackProgress::clockChanged);
    // The value is the same both times and still notifies. A check for equality, usual in Qt
    // setters, would break those who count on hearing of each assignment.
    progress.setClock(progress.clock());
    progress.setClock(progress.clock());
    EXPECT_EQ(spy.count(), 2);
}

// --- Registry ---------------------------------------------------------------------------------

class RegistryTest : public PlayerTest
{
protected:
    // Built after the base class, so the engine and the clock it is given already exist, and
    // destroyed before them. Tests that load audio set the client on the player by hand.
    NoteAudioPlayers registry { nullptr, engine, &clock };

    // The order matters to the tests: the least recently requested note comes first and is the
    // next to be dropped.
    QStringList ids() const
    {
        QStringList list;
        for (NoteAudioPlayer *player : registry.players())
            list.append(player->noteId());
        return list;
    }
};

TEST_F(RegistryTest, KeepsTheThreeMostRecentlyRequested)
{
    NoteAudioPlayer *a = registry.player("a", QStringLiteral("/a"), 1);
    a->api = &api;
    a->play();
    settle();
    // The first player must really have a media player, or its being dropped would prove nothing
    // about letting go of one.
    ASSERT_NE(a->mediaPlayer(), nullptr);
    // The request for d drops a, and the plain pointer may then dangle. QPointer becomes null when
    // the object is deleted, so the check accepts both outcomes: already gone, or still there but
    // stopped and without media.
    const QPointer<NoteAudioPlayer> weakA(a);
    registry.player("b", QStringLiteral("/b"), 1);
    registry.player("c", QStringLiteral("/c"), 1);
    registry.player("d", QStringLiteral("/d"), 1);
    EXPECT_EQ(ids(), QStringList({ "b", "c", "d" }));
    EXPECT_TRUE(weakA.isNull() || (!weakA->isPlaying() && !weakA->mediaPlayer()));
}

TEST_F(RegistryTest, SameNoteAndPathIsTheSamePlayer)
{
    NoteAudioPlayer *a = registry.player("a", QStringLiteral("/a"), 1);
    registry.player("b", std::nullopt, 1);
    // The note and the path identify a player; the duration does not, so the 99 is ignored and the
    // first value of 1 stays. Asking again also moves the player to the end: a, b becomes b, a.
    EXPECT_EQ(registry.player("a", QStringLiteral("/a"), 99), a);
    EXPECT_EQ(a->noteDuration(), 1);
    EXPECT_EQ(ids(), QStringList({ "b", "a" }));
    // Two absent paths are equal.
    NoteAudioPlayer *b = registry.player("b", std::nullopt, 1);
    EXPECT_EQ(registry.player("b", std::nullopt, 1), b);

    // A new path replaces the player of that note instead of adding a second one. The requests for
    // b above had made the order a, b; the new player goes to the end, giving b, a. The old
    // pointer is only compared here, not followed.
    NoteAudioPlayer *moved = registry.player("a", QStringLiteral("/a2"), 1);
    EXPECT_NE(moved, a);
    EXPECT_EQ(ids(), QStringList({ "b", "a" }));
    EXPECT_EQ(registry.players().last()->audioPath(), QStringLiteral("/a2"));
}

TEST_F(RegistryTest, AViewKeepsADroppedPlayerWorking)
{
    NoteAudioPlayer *a = registry.player("a", QStringLiteral("/a"), 1);
    // The shared pointer taken here keeps the player alive after the registry lets go of it, as a
    // view on the screen would.
    const std::shared_ptr<NoteAudioPlayer> held = a->shared_from_this();
    a->api = &api;
    a->play();
    settle();
    registry.stopAll();
    settle();
    EXPECT_TRUE(registry.players().isEmpty());
    EXPECT_FALSE(held->isPlaying());
    EXPECT_EQ(held->mediaPlayer(), nullptr);

    // Being stopped is not final: the held player loads again on play(), which makes this its
    // second load.
    held->play();
    settle();
    EXPECT_NE(held->mediaPlayer(), nullptr);
    EXPECT_EQ(held->loadCount(), 2);
}

TEST_F(RegistryTest, ViewsPassAnAbsentPathAsNull)
{
    // An invalid QVariant and one holding nullptr are how QML's undefined and null arrive. Both
    // mean no path, so they find the same player; a string is a different path and gets a player
    // of its own.
    NoteAudioPlayer *none = registry.playerForNote("a", QVariant(), 1);
    EXPECT_TRUE(none->usesSimulation());
    EXPECT_EQ(registry.playerForNote("a", QVariant::fromValue(nullptr), 1), none);
    EXPECT_EQ(registry.playerForNote("a", QStringLiteral("/a"), 1)->audioPath(),
              QStringLiteral("/a"));
}

} // namespace
} // namespace vesko
