#include "act/mascot_playback.h"

#include "platform/clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesko;
using namespace std::chrono_literals;

namespace {

using State = MascotState;

class MascotPlaybackTest : public ::testing::Test
{
protected:
    // A configured player on screen, showing `state`.
    void showing(State state, bool reduceMotion = false)
    {
        playback.setVisibleForPlayback(true);
        playback.update(state, reduceMotion);
    }
    bool playing(State state) const { return playback.clip(state).playing; }
    bool shown(State state) const { return playback.clip(state).shown; }
    int restarts(State state) const { return playback.clip(state).restarts; }

    ManualClock clock;
    MascotPlayback playback { &clock };
};

TEST_F(MascotPlaybackTest, OnlyTheShownClipPlays)
{
    playback.update(State::thinking, false);
    EXPECT_TRUE(playback.isConfigured());
    EXPECT_FALSE(playing(State::thinking)); // not on screen yet
    EXPECT_EQ(restarts(State::thinking), 0); // the first update shows, it does not restart

    playback.setVisibleForPlayback(true);
    EXPECT_TRUE(playing(State::thinking));
    EXPECT_TRUE(shown(State::thinking));
    EXPECT_FALSE(shown(State::idle));
    EXPECT_FALSE(playing(State::idle));
    EXPECT_EQ(playback.fadeDuration(), 0ms); // visibility never fades
}

TEST_F(MascotPlaybackTest, ASwitchCrossFadesAndPausesTheOldClipLater)
{
    showing(State::thinking);
    playback.update(State::working, false);
    EXPECT_EQ(playback.fadeDuration(), 400ms);
    EXPECT_TRUE(shown(State::working));
    EXPECT_TRUE(playing(State::working));
    EXPECT_EQ(restarts(State::working), 1);
    // The old clip goes on while it fades out, and stops half a second later.
    EXPECT_TRUE(playing(State::thinking));
    EXPECT_TRUE(playback.clip(State::thinking).pausePending);
    clock.advance(499ms);
    EXPECT_TRUE(playing(State::thinking));
    clock.advance(1ms);
    EXPECT_FALSE(playing(State::thinking));
    EXPECT_FALSE(playback.clip(State::thinking).pausePending);
}

TEST_F(MascotPlaybackTest, SwitchingBackWithinTheFadeKeepsTheClipGoing)
{
    showing(State::thinking);
    playback.update(State::working, false);
    clock.advance(300ms);
    playback.update(State::thinking, false);
    EXPECT_FALSE(playback.clip(State::thinking).pausePending);
    EXPECT_EQ(restarts(State::thinking), 1); // from its beginning again
    clock.advance(1000ms);
    EXPECT_TRUE(playing(State::thinking));
    EXPECT_FALSE(playing(State::working));
}

TEST_F(MascotPlaybackTest, TheIdleClipGoesOnWhereItWas)
{
    showing(State::working);
    playback.update(State::idle, false);
    EXPECT_EQ(restarts(State::idle), 0);
    EXPECT_TRUE(playing(State::idle));
    playback.update(State::idle, false); // nothing changed: nothing happens
    EXPECT_EQ(restarts(State::idle), 0);
}

TEST_F(MascotPlaybackTest, ReducedMotionShowsPostersOnly)
{
    showing(State::thinking);
    playback.update(State::thinking, true);
    EXPECT_TRUE(playback.videosHidden());
    for (State state : allMascotStates)
        EXPECT_FALSE(playing(state));
    playback.update(State::working, true);
    EXPECT_EQ(playback.fadeDuration(), 0ms);
    EXPECT_TRUE(shown(State::working));
    EXPECT_FALSE(playing(State::working));
    EXPECT_EQ(restarts(State::working), 0);
    EXPECT_FALSE(playback.clip(State::thinking).pausePending);

    // Motion allowed again: the shown clip plays, with the fade of a change.
    playback.update(State::working, false);
    EXPECT_FALSE(playback.videosHidden());
    EXPECT_TRUE(playing(State::working));
}

TEST_F(MascotPlaybackTest, VisibilityStartsAndStopsWithoutAFade)
{
    struct Case
    {
        const char *name;
        bool visible;
        bool playing;
    };
    showing(State::thinking);
    const Case cases[] = { { "minimised", false, false },
                           { "restored", true, true },
                           { "hidden", false, false },
                           { "shown again", true, true } };
    for (const Case &c : cases) {
        playback.setVisibleForPlayback(c.visible);
        EXPECT_EQ(playing(State::thinking), c.playing) << c.name;
        EXPECT_EQ(playback.fadeDuration(), 0ms) << c.name;
        EXPECT_EQ(restarts(State::thinking), 0) << c.name;
    }
}

TEST_F(MascotPlaybackTest, AStateWithoutItsVideoStillFades)
{
    playback.setHasVideo(State::working, false);
    showing(State::thinking);
    playback.update(State::working, false);
    EXPECT_TRUE(shown(State::working));
    EXPECT_FALSE(playing(State::working));
    EXPECT_EQ(restarts(State::working), 0);
    EXPECT_EQ(playback.fadeDuration(), 400ms);
}

TEST_F(MascotPlaybackTest, TeardownStopsEverythingForGood)
{
    showing(State::thinking);
    playback.update(State::working, false);
    playback.teardown();
    EXPECT_FALSE(playing(State::thinking));
    EXPECT_FALSE(playing(State::working));
    EXPECT_EQ(clock.activeTimerCount(), 0);
    playback.update(State::idle, false);
    EXPECT_FALSE(playing(State::idle));
}

} // namespace
