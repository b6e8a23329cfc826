// The hub's player over a scripted media player, on a manual clock.

#include "action_items/action_items_audio_player.h"
#include "action_items/action_items_hub_model.h"
#include "hub_test_support.h"
#include "platform/clock.h"
#include "service/api_configuration.h"
#include "service/workspace_api.h"
#include "support/fake_media_engine.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using namespace vesko;
using namespace vesko::test;

namespace {

using Control = MediaPlayer::TimeControlStatus;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class HubPlayerTest : public ::testing::Test
{
protected:
    HubPlayerTest()
        : engine(std::make_shared<FakeMediaEngine>())
        , api(APIConfiguration { QUrl(QStringLiteral("https://api.example.com")) },
              QStringLiteral("secret-token"), &clock)
    {
        player.setEngine(engine);
        player.setClock(&clock);
        Note first = hubNote("n 1", "2026-03-04T10:00:00Z",
                             { moment("a", 42), moment("b", 300), moment("nan", std::nan("")),
                               moment("negative", -5), moment("late", 9999) });
        Note second = hubNote("n2", "2026-03-04T11:00:00Z", { moment("c", 12) });
        items = ActionItemsHubModel::enrichedItems({ first, second });
    }

    static ActionItem moment(const QString &id, double seconds)
    {
        ActionItem item = hubItem(id, "Item " + id);
        item.contextSnippet = QStringLiteral("said");
        item.sourceTimestamp = seconds;
        return item;
    }

    const EnrichedActionItem &item(const QString &itemId) const
    {
        for (const EnrichedActionItem &each : items) {
            if (each.item.id == itemId)
                return each;
        }
        std::abort();
    }

    // Plays the item and makes its recording ready; returns its media player.
    FakeMediaPlayer *playing(const QString &itemId, std::optional<double> length = 600.0)
    {
        player.play(item(itemId), &api);
        settle();
        FakeMediaPlayer *media = engine->last();
        media->becomeReady(length);
        settle();
        media->finishSeek(media->seeks.size() - 1);
        settle();
        return media;
    }

    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        settle();
    }

    ManualClock clock;
    std::shared_ptr<FakeMediaEngine> engine;
    WorkspaceAPI api;
    ActionItemsAudioPlayer player;
    QList<EnrichedActionItem> items;
};

} // namespace

TEST_F(HubPlayerTest, PlaysAnItemsMomentStreamedWithTheAccountsToken)
{
    player.play(item("a"), &api);
    ASSERT_TRUE(player.track().has_value());
    EXPECT_EQ(player.track()->itemKey, item("a").id());
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.isBuffering());
    EXPECT_EQ(player.clock().time, 42);
    EXPECT_EQ(player.duration(), 600);
    settle();

    FakeMediaPlayer *media = engine->last();
    ASSERT_TRUE(media);
    EXPECT_EQ(media->item.url.toEncoded(), "https://api.example.com/api/notes/n%201/audio");
    EXPECT_EQ(media->item.headers.value("Authorization"), "Bearer secret-token");
    EXPECT_EQ(media->item.preferredForwardBufferDuration, 20s);
    media->becomeReady(612.5);
    settle();
    EXPECT_EQ(player.duration(), 612.5);
    ASSERT_EQ(media->seeks.size(), 1u);
    EXPECT_EQ(media->seeks.at(0).target, 42);
    EXPECT_TRUE(player.clock().isSeeking);
    media->finishSeek(0);
    settle();
    EXPECT_FALSE(player.clock().isSeeking);
    EXPECT_EQ(media->rates.constLast(), 1.0f);
    media->setTimeControl(Control::playing);
    settle();
    EXPECT_FALSE(player.isBuffering());
    EXPECT_TRUE(player.isPlayingItem(item("a").id()));
}

TEST_F(HubPlayerTest, AStoredMomentIsKeptWithinTheRecording)
{
    // A moment from the service may be no number, negative or past the end of the recording.
    struct Case
    {
        const char *itemId;
        double expected;
    };
    for (const Case &c : { Case { "nan", 0 }, Case { "negative", 0 }, Case { "late", 600 } }) {
        player.stop();
        player.play(item(c.itemId), &api);
        EXPECT_EQ(player.clock().time, c.expected) << c.itemId;
        settle();
        engine->last()->becomeReady(600.0);
        settle();
        EXPECT_EQ(engine->last()->seeks.at(0).target, c.expected) << c.itemId;
    }

    // The same holds for an item of the recording already loaded, and for a preload.
    player.play(item("a"), &api);
    settle();
    player.play(item("late"), &api);
    EXPECT_EQ(player.clock().time, 600);
    player.stop();
    player.preload(item("negative"), &api);
    advance(ActionItemsAudioPlayer::kPreloadDelay);
    engine->last()->becomeReady(600.0);
    settle();
    EXPECT_EQ(engine->last()->seeks.at(0).target, 0);
}

TEST_F(HubPlayerTest, TheSameItemPausesAndResumesAnotherOfTheNoteOnlySeeks)
{
    FakeMediaPlayer *media = playing("a");
    player.play(item("a"), &api);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(media->rates.constLast(), 0.0f);
    player.play(item("a"), &api);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(media->rates.constLast(), 1.0f) << "ready: resumes at once";

    player.play(item("b"), &api);
    settle();
    EXPECT_EQ(engine->made.size(), 1) << "no new load for the same recording";
    EXPECT_EQ(media->seeks.back().target, 300);
    EXPECT_EQ(player.track()->itemKey, item("b").id());
    media->finishSeek(media->seeks.size() - 1);
    settle();
    EXPECT_EQ(media->rates.constLast(), 1.0f);
}

TEST_F(HubPlayerTest, AnotherNotesItemAbandonsTheRunningLoad)
{
    player.play(item("a"), &api);
    player.play(item("c"), &api);
    settle();
    ASSERT_EQ(engine->made.size(), 1);
    EXPECT_TRUE(engine->last()->item.url.path().endsWith("/n2/audio"));
    EXPECT_EQ(player.loadedNoteId(), QString("n2"));
    EXPECT_EQ(player.clock().time, 12);
}

TEST_F(HubPlayerTest, PausingWhileLoadingLeavesItPausedAtItsMoment)
{
    player.play(item("b"), &api);
    settle();
    player.togglePlayback();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isBuffering());
    FakeMediaPlayer *media = engine->last();
    media->becomeReady(600.0);
    settle();
    ASSERT_EQ(media->seeks.size(), 1u);
    EXPECT_EQ(media->seeks.at(0).target, 300);
    media->finishSeek(0);
    settle();
    EXPECT_TRUE(media->rates.isEmpty() || media->rates.constLast() == 0.0f);

    // Play again while still not ready goes through the pending seek.
    player.stop();
    player.play(item("b"), &api);
    player.togglePlayback();
    player.togglePlayback();
    EXPECT_TRUE(player.isBuffering());
}

TEST_F(HubPlayerTest, SkipsAreKeptWithinTheRecording)
{
    FakeMediaPlayer *media = playing("a", 100.0);
    struct Case
    {
        double target;
        double expected;
    };
    for (const Case &c : { Case { 42 - 10, 32 }, Case { 3 - 10, 0 }, Case { 95 + 10, 100 },
                           Case { std::nan(""), 0 } }) {
        player.seek(c.target);
        EXPECT_EQ(media->seeks.back().target, c.expected) << c.target;
    }

    // Without a known length only the lower bound holds.
    player.stop();
    Note silent = hubNote("n3", "2026-03-04T12:00:00Z", { moment("d", 5) });
    silent.durationSeconds = 0;
    const EnrichedActionItem unknown = ActionItemsHubModel::enrichedItems({ silent }).at(0);
    player.play(unknown, &api);
    settle();
    engine->last()->becomeReady(std::nullopt);
    settle();
    player.seek(5000);
    EXPECT_EQ(engine->last()->seeks.back().target, 5000);
    player.seek(-1);
    EXPECT_EQ(engine->last()->seeks.back().target, 0);
}

TEST_F(HubPlayerTest, ASeekInFlightHoldsTheClockAndTheBuffering)
{
    FakeMediaPlayer *media = playing("a");
    media->setTimeControl(Control::waitingToPlayAtSpecifiedRate);
    settle();
    EXPECT_TRUE(player.isBuffering());
    player.seek(200);
    media->time = 55;
    advance(ActionItemsAudioPlayer::kClockInterval);
    EXPECT_EQ(player.clock().time, 200) << "a tick during a seek does not move the clock";
    media->setTimeControl(Control::paused);
    settle();
    EXPECT_TRUE(player.isBuffering()) << "a pause while seeking is no end of buffering";

    // An older seek's completion changes nothing; only the newest one ends the seeking.
    player.seek(250);
    media->finishSeek(media->seeks.size() - 2);
    settle();
    EXPECT_TRUE(player.clock().isSeeking);
    media->finishSeek(media->seeks.size() - 1);
    settle();
    EXPECT_FALSE(player.clock().isSeeking);
    media->time = 251;
    media->setTimeControl(Control::playing);
    advance(ActionItemsAudioPlayer::kClockInterval);
    EXPECT_EQ(player.clock().time, 251);
}

TEST_F(HubPlayerTest, TheEndLeavesTheDockAndPlayStartsAgain)
{
    FakeMediaPlayer *media = playing("a");
    media->playToEnd();
    settle();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.track().has_value());
    player.togglePlayback();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(media->rates.constLast(), 1.0f);

    player.close();
    EXPECT_FALSE(player.track().has_value());
    EXPECT_EQ(player.loadedNoteId(), QString("n 1")) << "the recording stays loaded";
    player.play(item("b"), &api);
    EXPECT_EQ(engine->made.size(), 1);
}

TEST_F(HubPlayerTest, ARecordingThatCannotLoadClosesTheDockAndCountsEachTime)
{
    Note odd = hubNote("n4", "2026-03-04T12:00:00Z", { moment("e", 5) });
    odd.audioUrl = QStringLiteral("ftp://files.example.com/n4.m4a");
    const EnrichedActionItem unreachable = ActionItemsHubModel::enrichedItems({ odd }).at(0);
    QSignalSpy failures(&player, &ActionItemsAudioPlayer::failuresChanged);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        player.play(unreachable, &api);
        settle();
        EXPECT_FALSE(player.track().has_value());
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(player.failures(), attempt);
    }
    EXPECT_TRUE(engine->made.isEmpty());

    player.play(item("a"), &api);
    settle();
    engine->last()->fail(std::make_exception_ptr(std::runtime_error("gone")));
    settle();
    EXPECT_EQ(player.failures(), 3);
    EXPECT_FALSE(player.track().has_value());
    EXPECT_EQ(failures.count(), 3);
}

TEST_F(HubPlayerTest, APreloadWaitsForTheRestingPointerAndNeverPlays)
{
    player.preload(item("a"), &api);
    advance(100ms);
    player.cancelPreload();
    advance(1s);
    EXPECT_TRUE(engine->made.isEmpty()) << "passing over a chip loads nothing";

    player.preload(item("a"), &api);
    advance(ActionItemsAudioPlayer::kPreloadDelay);
    ASSERT_EQ(engine->made.size(), 1);
    EXPECT_FALSE(player.track().has_value());
    engine->last()->becomeReady(600.0);
    settle();
    EXPECT_EQ(engine->last()->seeks.at(0).target, 42);
    engine->last()->finishSeek(0);
    settle();
    EXPECT_TRUE(engine->last()->rates.isEmpty());
    EXPECT_FALSE(player.isPlaying());

    player.preload(item("b"), &api); // the same recording: nothing to do
    advance(1s);
    player.play(item("b"), &api);
    EXPECT_EQ(engine->made.size(), 1);
    EXPECT_FALSE(player.isBuffering());

    // A preload that fails clears quietly.
    player.stop();
    player.preload(item("c"), &api);
    advance(ActionItemsAudioPlayer::kPreloadDelay);
    engine->last()->fail(std::make_exception_ptr(std::runtime_error("gone")));
    settle();
    EXPECT_EQ(player.failures(), 0);
    EXPECT_FALSE(player.loadedNoteId().has_value());
}

TEST_F(HubPlayerTest, StopDropsEverything)
{
    playing("a");
    player.preload(item("c"), &api);
    player.stop();
    advance(1s);
    EXPECT_FALSE(player.track().has_value());
    EXPECT_FALSE(player.loadedNoteId().has_value());
    EXPECT_EQ(player.mediaPlayer(), nullptr);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    EXPECT_EQ(engine->made.size(), 1);
}
