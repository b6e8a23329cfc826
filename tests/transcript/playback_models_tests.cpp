// The logic behind the transcript and the player bar: the pure functions as tables, the models
// over a real store and players on a scripted engine.

#include "playback_fixture.h"
#include "transcript/audio_wave_player_model.h"
#include "transcript/player_timeline.h"
#include "transcript/speaker_colors.h"
#include "transcript/transcript_follower.h"
#include "transcript/transcript_model.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace vesko {
namespace {

// Special values that ordinary comparisons handle badly: each comparison with NaN is false, so a
// plain min/max clamp can let it through. The height and lookup tables feed them in for that
// reason.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Delivers the events already posted to objects, queued signal calls among them, without running
// an event loop. Real timers do not fire here, so time in these tests moves only when a test moves
// it.
void settle()
{
    // Several rounds, so that work posted while one round is handled is delivered too before the
    // test looks at the result.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// --- Waveform bars and the strip --------------------------------------------------------------

TEST(WaveformBarsTest, FewValuesGiveTheTwoHumpShape)
{
    // The fallback bars in whole points. Each bar is scaled by 16 and rounded: 0.304 gives 4.86
    // and so 5, 0.94 gives 15.04 and so 15.
    const QList<int> expected { 5, 6, 7, 9,  11, 12, 14, 15, 15, 15, 14, 12, 11, 9, 7, 6,
                                7, 8, 9, 11, 12, 13, 14, 14, 14, 13, 12, 11, 9,  8, 7, 6 };
    // No values, and 31 values, which is one short of the 32 bars. Both must give the same fixed
    // shape, so the 0.5 values may not show through.
    for (const QList<double> &waveform : { QList<double> {}, QList<double>(31, 0.5) }) {
        const QList<double> bars = waveformBars(waveform);
        ASSERT_EQ(bars.size(), 32);
        QList<int> heights;
        for (const double bar : bars)
            heights.append(waveformBarHeight(bar));
        EXPECT_EQ(heights, expected);
        EXPECT_NEAR(bars[0], 0.304, 0.001);
        EXPECT_DOUBLE_EQ(bars[8], 0.94);
        EXPECT_NEAR(bars[15], 0.370, 0.001);
        EXPECT_NEAR(bars[23], 0.884, 0.001);
        EXPECT_NEAR(bars[31], 0.356, 0.001);
    }
}

// From 32 values on, the bars are picked out of the waveform and neither averaged nor clamped;
// limiting the height is left to waveformBarHeight.
TEST(WaveformBarsTest, EnoughValuesAreSampledAsTheyAre)
{
    QList<double> exact;
    for (int i = 0; i < 32; ++i)
        exact.append(i * 0.5 - 3); // negative and large values pass unchanged
    EXPECT_EQ(waveformBars(exact), exact);

    QList<double> fortyEight;
    for (int i = 0; i < 48; ++i)
        fortyEight.append(i);
    // Bar i takes the value at i * 48 / 32, rounded down: bar 2 takes value 3, bar 3 takes 4 (from
    // 4.5) and bar 31 takes 46 (from 46.5). The very last value, 47, is therefore not used.
    const QList<double> bars = waveformBars(fortyEight);
    EXPECT_EQ(bars.mid(0, 6), (QList<double> { 0, 1, 3, 4, 6, 7 }));
    EXPECT_EQ(bars.last(), 46);
}

// One row of the height table: a raw bar value and the whole points it must be drawn with.
struct HeightCase
{
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores only.
    const char *name;
    double value;
    int points;
};

class BarHeightTest : public ::testing::TestWithParam<HeightCase>
{
};

TEST_P(BarHeightTest, HeightsStayInsideTheStrip)
{
    EXPECT_EQ(waveformBarHeight(GetParam().value), GetParam().points);
}

// The rows pin a scale of 16, rounding, and a range of 4 to 20 points. 0.1 scales to 1.6 and is
// raised to 4, 0.59375 scales to exactly 9.5 and rounds up to 10, and 37 would be 592 but stops at
// 20. A huge finite value goes to the top, while NaN and infinity fall to the minimum.
INSTANTIATE_TEST_SUITE_P(
    Table, BarHeightTest,
    ::testing::Values(HeightCase { "tiny_value_raised_to_four", 0.1, 4 },
                      HeightCase { "full", 1.0, 16 }, HeightCase { "half_rounds_up", 0.59375, 10 },
                      HeightCase { "peak", 0.94, 15 }, HeightCase { "unscaled_large", 37, 20 },
                      HeightCase { "huge", 1e300, 20 }, HeightCase { "negative", -2, 4 },
                      HeightCase { "not_a_number", kNaN, 4 },
                      HeightCase { "infinite", kInfinity, 4 }),
    [](const auto &info) { return std::string(info.param.name); });

// The strip is 126 points wide whatever the note's length. A time is x / 126 * duration, so 63 of
// 200 s is 100 s. Points outside the strip clamp to its ends, and a negative duration counts as
// zero.
TEST(StripMappingTest, PointsMapOntoTheFixedWidth)
{
    EXPECT_DOUBLE_EQ(timelineTime(63, 200), 100);
    EXPECT_DOUBLE_EQ(timelineTime(-40, 200), 0);
    EXPECT_DOUBLE_EQ(timelineTime(500, 200), 200);
    EXPECT_DOUBLE_EQ(timelineTime(63, -5), 0);
    EXPECT_DOUBLE_EQ(timelineTime(13, 126), 13);
    // Bar indices run from 0 to 31. The right edge itself, 126, must still give the last bar and
    // not an index of 32, and points left of the strip give the first.
    EXPECT_EQ(hoveredBarIndex(125), 31);
    EXPECT_EQ(hoveredBarIndex(126), 31);
    EXPECT_EQ(hoveredBarIndex(0), 0);
    EXPECT_EQ(hoveredBarIndex(-3), 0);
    EXPECT_EQ(hoveredBarIndex(4), 1);

    // At 100 s each of the 32 bars covers 3.125 s, and the bar the clock is in counts as played.
    // So one bar is filled even at 0 s, and the end gives 32 and not 33.
    EXPECT_EQ(playedBarCount(0, 100), 1);
    EXPECT_EQ(playedBarCount(3, 100), 1); // 3 < 3.125
    EXPECT_EQ(playedBarCount(4, 100), 2);
    EXPECT_EQ(playedBarCount(100, 100), 32);
    // Without a length there is no fraction to compute; the strip then counts as fully played,
    // which also avoids dividing by zero.
    EXPECT_EQ(playedBarCount(0, 0), 32);
}

// A timeline over a player that has no audio, so seeks act on the player's own clock and no media
// has to be scripted.
class TimelineModelTest : public ::testing::Test
{
protected:
    // Declared before the timeline, which is given its plain address: members are destroyed in
    // reverse order, so the player outlives the model that points to it.
    NoteAudioPlayer player { QStringLiteral("n"), std::nullopt, 200 };
    PlayerTimelineModel timeline;

    void SetUp() override
    {
        timeline.setPlayer(&player);
        // The timeline takes its length separately from the player. Tests may therefore change one
        // alone, as those with a duration of 0 or 100 do.
        timeline.setDuration(200);
    }
};

// Moving one point after the press is still a click. The seek goes to where the pointer was
// released, 64, and not to where it was pressed, 63; afterwards no pointer position is kept.
TEST_F(TimelineModelTest, APressWithoutMovementSeeksToThePoint)
{
    timeline.press(63);
    timeline.drag(64);
    EXPECT_FALSE(timeline.isScrubbing());
    timeline.release(64);
    EXPECT_DOUBLE_EQ(player.progress()->time(), 64.0 / 126 * 200);
    EXPECT_FALSE(timeline.pointerX().has_value());
}

TEST_F(TimelineModelTest, ADragScrubsAndSeeksOnceOnRelease)
{
    // clockChanged stands for the seeks here: the player is paused, so nothing else moves its
    // clock during the drag.
    QSignalSpy seeks(player.progress(), &PlaybackProgress::clockChanged);
    timeline.press(10);
    // Two points from the press is still no scrub, and the bar under the pointer stays
    // highlighted. The third point, at 13, starts the scrub, and the highlight gives way to the
    // scrub time.
    timeline.drag(12);
    EXPECT_FALSE(timeline.isScrubbing());
    EXPECT_EQ(timeline.hoveredIndex(), hoveredBarIndex(12));
    timeline.drag(13);
    EXPECT_TRUE(timeline.isScrubbing());
    EXPECT_DOUBLE_EQ(*timeline.scrubTime(), 13.0 / 126 * 200);
    EXPECT_EQ(timeline.hoveredIndex(), -1);
    // Once scrubbing, it follows the pointer also back within 2 pt of the press.
    timeline.drag(11);
    EXPECT_DOUBLE_EQ(*timeline.scrubTime(), 11.0 / 126 * 200);

    // The label shows the scrub time; the clock keeps its own until the release.
    timeline.drag(63);
    // 63 is the middle of the strip, so the scrub time is 100 of 200 s. The clock must still read
    // 0, because a drag only previews the position.
    EXPECT_EQ(timeline.timeLabel(), QStringLiteral("1:40 / 3:20"));
    EXPECT_EQ(timeline.accessibleValue(), QStringLiteral("1:40 of 3:20"));
    EXPECT_EQ(player.progress()->time(), 0);
    EXPECT_EQ(seeks.count(), 0);

    // Leaving the strip mid-drag keeps the tooltip, clamped to the leading edge.
    timeline.drag(-30);
    timeline.leave();
    EXPECT_TRUE(timeline.tooltipVisible());
    EXPECT_EQ(timeline.tooltipX(), 0);
    EXPECT_EQ(timeline.tooltipText(), QStringLiteral("0:00"));

    timeline.release(-30);
    // The release clamps to 0 s, where the clock already stood. The signal is still sent for a
    // seek to the same time, so the count proves the seek and the time alone would not.
    EXPECT_EQ(seeks.count(), 1);
    EXPECT_EQ(player.progress()->time(), 0);
    EXPECT_FALSE(timeline.tooltipVisible());
}

TEST_F(TimelineModelTest, HoverHighlightsAndTellsTheTime)
{
    timeline.hover(125);
    EXPECT_EQ(timeline.hoveredIndex(), 31);
    EXPECT_DOUBLE_EQ(timeline.tooltipX(), 125);
    // 125 / 126 * 200 is 198.4 s, which is cut to whole seconds: 3:18.
    EXPECT_EQ(timeline.tooltipText(), QStringLiteral("3:18"));
    timeline.leave();
    EXPECT_EQ(timeline.hoveredIndex(), -1);

    // With no length a hover has no time to tell, so the tooltip stays hidden even though the
    // pointer is over the strip.
    timeline.setDuration(0);
    timeline.hover(40);
    EXPECT_FALSE(timeline.tooltipVisible());
    EXPECT_EQ(timeline.playedCount(), 32);
}

// The first argument of step is the direction, forward when true, and the second picks the large
// step of 30 s over the small one of 5 s. Increment and decrement use the small step. Each starts
// from the current clock, and 198 + 5 stops at the length, 200.
TEST_F(TimelineModelTest, KeysAndAdjustmentsStepFromTheClock)
{
    player.seek(50, false);
    timeline.step(true, true);
    EXPECT_EQ(player.progress()->time(), 80);
    timeline.step(false, false);
    timeline.step(false, false);
    EXPECT_EQ(player.progress()->time(), 70);
    timeline.increment();
    EXPECT_EQ(player.progress()->time(), 75);
    timeline.decrement();
    EXPECT_EQ(player.progress()->time(), 70);
    player.seek(198, false);
    timeline.step(true, false);
    EXPECT_EQ(player.progress()->time(), 200);
}

TEST_F(TimelineModelTest, OnlyWholeSecondsRedraw)
{
    timeline.setDuration(100);
    // Created after setDuration, so that only the changes caused by the seeks are counted.
    QSignalSpy shown(&timeline, &PlayerTimelineModel::shownChanged);
    player.seek(3.9, false);
    // The count uses the whole second: 3 lies in the first bar of 3.125 s, whereas 3.9 would
    // already fill a second one. Going to 3.95 stays in the same second and sends nothing, which
    // leaves two signals: one for second 3 and one for second 4.
    EXPECT_EQ(timeline.playedCount(), 1);
    player.seek(3.95, false);
    player.seek(4, false);
    EXPECT_EQ(timeline.playedCount(), 2);
    EXPECT_EQ(shown.count(), 2);
}

// --- Player bar -------------------------------------------------------------------------------

TEST(PlayerBarTest, LabelsOfTheSpeedsAndButtons)
{
    QStringList labels;
    for (const double speed : playbackSpeeds())
        labels.append(speedLabel(speed));
    EXPECT_EQ(labels, QStringList({ "0.75x", "1x", "1.25x", "1.5x", "1.75x", "2x" }));
    // A speed outside the menu is written with six significant digits, without trailing zeros.
    EXPECT_EQ(speedLabel(1.333333333), QStringLiteral("1.33333x"));
    EXPECT_EQ(skipLabel(-15), QStringLiteral("Back 15 seconds"));
    // Fractions of a second are cut off and not rounded: 15.7 reads as 15. The sign only chooses
    // between Back and Forward.
    EXPECT_EQ(skipLabel(15.7), QStringLiteral("Forward 15 seconds"));
    // The first argument is playing, the second loading. Loading wins when both are true.
    EXPECT_EQ(playButtonAccessibleName(true, true), QStringLiteral("Loading recording"));
    EXPECT_EQ(playButtonAccessibleName(true, false), QStringLiteral("Pause recording"));
    EXPECT_EQ(playButtonAccessibleName(false, false), QStringLiteral("Play recording"));
}

// 10 - 15 stops at 0 and 90 + 15 at the length, 100. A skip moves the clock of a paused player and
// leaves it paused.
TEST(PlayerBarTest, SkipsClampAndDoNotStartPlayback)
{
    NoteAudioPlayer player(QStringLiteral("n"), std::nullopt, 100);
    AudioWavePlayerModel bar;
    bar.setPlayer(&player);
    player.seek(10, false);
    bar.skip(-15);
    EXPECT_EQ(player.progress()->time(), 0);
    player.seek(90, false);
    bar.skip(15);
    EXPECT_EQ(player.progress()->time(), 100);
    EXPECT_FALSE(player.isPlaying());
}

// The bar keeps no speed of its own to compare with: choosing one in the menu sets it on the
// player, and the text, the tooltip and the changed mark follow from there. 1x counts as
// unchanged.
TEST(PlayerBarTest, TheSpeedMenuSetsTheSpeedAndCloses)
{
    NoteAudioPlayer player(QStringLiteral("n"), std::nullopt, 100);
    AudioWavePlayerModel bar;
    bar.setPlayer(&player);
    EXPECT_EQ(bar.speedText(), QStringLiteral("1x"));
    EXPECT_FALSE(bar.isSpeedChanged());
    bar.toggleSpeedMenu();
    EXPECT_TRUE(bar.isSpeedMenuOpen());
    bar.selectSpeed(1.25);
    EXPECT_FALSE(bar.isSpeedMenuOpen());
    EXPECT_EQ(player.speed(), 1.25);
    EXPECT_EQ(bar.speedText(), QStringLiteral("1.25x"));
    EXPECT_TRUE(bar.isSpeedChanged());
    EXPECT_EQ(bar.speedToolTip(), QStringLiteral("Playback speed: 1.25x"));

    // The bar redraws with the player's state, never with its clock.
    QSignalSpy state(&bar, &AudioWavePlayerModel::stateChanged);
    player.seek(30, false);
    EXPECT_EQ(state.count(), 0);
    bar.togglePlayback();
    EXPECT_TRUE(player.isPlaying());
    // At least one signal, not exactly one: starting playback may change more than one part of the
    // player's state.
    EXPECT_GE(state.count(), 1);
    EXPECT_EQ(bar.playToolTip(), QStringLiteral("Pause (Space)"));
    // Playback is stopped before the test ends, so that no simulated clock is left running while
    // the bar and the player are taken down.
    player.pause();
}

// --- Transcript timeline and follower ---------------------------------------------------------

QList<TranscriptSegment>
segments(std::initializer_list<std::pair<double, std::optional<double>>> turns)
{
    QList<TranscriptSegment> list;
    for (const auto &[start, end] : turns)
        list.append(TranscriptSegment { QStringLiteral("s"), start, end, QString() });
    return list;
}

// One row of the lookup table: a transcript, a position in seconds and the turn that must be
// active there.
struct LookupCase
{
    const char *name;
    QList<TranscriptSegment> transcript;
    double time;
    // Empty when no turn is active, which differs from 0, the first turn.
    std::optional<int> index;
};

class TimelineLookupTest : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(TimelineLookupTest, FindsTheTurnUnderThePosition)
{
    EXPECT_EQ(TranscriptTimeline::fromSegments(GetParam().transcript).activeIndex(GetParam().time),
              GetParam().index);
}

// A turn is active from its start, inclusive, until the next one starts, so 10 s in the gap
// between 8 and 12 still belongs to the turn before. Only the last turn is over at its own end,
// exclusive. If that end is absent or zero, it lasts 10 s: from 12 up to but not including 22. Of
// turns with the same start the last wins.
INSTANTIATE_TEST_SUITE_P(
    Table, TimelineLookupTest,
    ::testing::Values(
        LookupCase { "empty", {}, 3, std::nullopt },
        LookupCase { "before_the_first", segments({ { 2, 4 }, { 5, 9 } }), 1.9, std::nullopt },
        LookupCase { "at_a_start", segments({ { 2, 4 }, { 5, 9 } }), 2, 0 },
        LookupCase { "just_before_a_start", segments({ { 0, 4 }, { 5, 8 }, { 12, 20 } }), 4.9, 0 },
        LookupCase { "second", segments({ { 0, 4 }, { 5, 8 }, { 12, 20 } }), 5, 1 },
        LookupCase { "gap_keeps_the_earlier", segments({ { 0, 4 }, { 5, 8 }, { 12, 20 } }), 10, 1 },
        LookupCase { "last_until_its_end", segments({ { 0, 4 }, { 5, 8 }, { 12, 20 } }), 19.99, 2 },
        LookupCase { "over_at_the_end", segments({ { 0, 4 }, { 5, 8 }, { 12, 20 } }), 20,
                     std::nullopt },
        LookupCase { "open_end_lasts_ten", segments({ { 0, 4 }, { 12, std::nullopt } }), 21.9, 1 },
        LookupCase { "open_end_over", segments({ { 0, 4 }, { 12, std::nullopt } }), 22,
                     std::nullopt },
        LookupCase { "zero_end_lasts_ten", segments({ { 0, 4 }, { 12, 0 } }), 21.9, 1 },
        LookupCase { "shared_start_takes_the_last", segments({ { 0, 4 }, { 3, 5 }, { 3, 9 } }), 3,
                     2 },
        LookupCase { "not_a_number", segments({ { 0, 4 } }), kNaN, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TranscriptFollowerTest, PublishesOnlyWhenTheTurnChanges)
{
    PlaybackProgress progress;
    progress.setClock({ 6, false, 0 });
    TranscriptFollower follower;
    QSignalSpy changes(&follower, &TranscriptFollower::activeIndexChanged);
    // Attaching looks up the current position at once, without waiting for the next clock change:
    // 6 s lies in the turn from 5 to 8, which gives the first signal.
    follower.attach(&progress, segments({ { 0, 4 }, { 5, 8 }, { 12, 20 } }));
    EXPECT_EQ(follower.activeIndex(), 1);
    EXPECT_EQ(changes.count(), 1);

    // All four times belong to turn 1, those after its end at 8 s as well, because the gap lasts
    // until 12.
    for (const double time : { 6.1, 7.0, 9.5, 11.9 })
        progress.setClock({ time, false, 0 });
    EXPECT_EQ(changes.count(), 1);
    progress.setClock({ 12, true, 3 });
    EXPECT_EQ(follower.activeIndex(), 2);
    EXPECT_EQ(changes.count(), 2);

    // The transcript loses its last turn: the stored position gives the new turn at once.
    follower.timeline = TranscriptTimeline::fromSegments(segments({ { 0, 4 }, { 5, 8 } }));
    // Replacing the timeline does not by itself look anything up. The update with the last known
    // time does, which matters while paused, when no clock change would come to correct the index.
    follower.update(follower.time);
    EXPECT_EQ(follower.activeIndex(), std::nullopt); // 12 s is past the new last turn's end
    EXPECT_EQ(changes.count(), 3);
}

// The end used for display is the first of these that lies after the turn's start: its own end,
// the next turn's start, the note's length. If none does, the end equals the start, so a range
// never runs backwards. This is a different rule from the follower's, which gives an open last
// turn 10 s.
TEST(TurnEndTest, EndsFromTheTurnTheNextOrTheNote)
{
    const auto transcript = segments({ { 0, 4 }, { 5, 5 }, { 12, std::nullopt }, { 12, 0 } });
    EXPECT_EQ(turnEndSeconds(transcript, 0, 100), 4);
    EXPECT_EQ(turnEndSeconds(transcript, 1, 100), 12); // an end not after the start
    EXPECT_EQ(turnEndSeconds(transcript, 2, 100), 100); // the next starts at the same second
    EXPECT_EQ(turnEndSeconds(transcript, 3, 100), 100);
    EXPECT_EQ(turnEndSeconds(transcript, 3, 5), 12); // the note is shorter than the turn's start
}

// speakerColor goes by the speaker's place in the note, with a fixed colour for the owner. The
// owner still takes up a place, so later speakers keep their colours. speakerPaletteColor ignores
// the owner mark and gives the plain palette entry.
TEST(SpeakerColorTest, ColoursFollowThePositionInTheNote)
{
    Note note;
    for (int i = 0; i < 7; ++i)
        note.speakers.append(
            Speaker { QStringLiteral("s%1").arg(i), QStringLiteral("P"), std::nullopt });
    note.speakers[2].isOwner = true;
    const auto &palette = speakerPalette();
    EXPECT_EQ(speakerColor(QStringLiteral("s0"), note), palette[0]);
    EXPECT_EQ(speakerColor(QStringLiteral("s1"), note), palette[1]);
    EXPECT_EQ(speakerColor(QStringLiteral("s2"), note), ownerSpeakerColor);
    EXPECT_EQ(speakerPaletteColor(QStringLiteral("s2"), note), palette[2]);
    // The seventh speaker is past the end of the palette and starts again at its first colour.
    EXPECT_EQ(speakerColor(QStringLiteral("s6"), note), palette[0]);
    // The two functions answer differently for an id without a record: the first palette entry
    // here, the second one from speakerPaletteColor.
    EXPECT_EQ(speakerColor(QStringLiteral("nobody"), note), palette[0]);
    EXPECT_EQ(speakerPaletteColor(QStringLiteral("nobody"), note), palette[1]);

    const QColor blue = colorToken(palette[0]).resolve(Appearance::light);
    EXPECT_EQ(blue, QColor(0x2F, 0x6B, 0xFF));
    EXPECT_EQ(colorToken(palette[0]).resolve(Appearance::dark), QColor(0x6B, 0x95, 0xFF));
    EXPECT_EQ(colorToken(ownerSpeakerColor).resolve(Appearance::light), QColor(0xD9, 0x93, 0x3B));
}

// One key press as the transcript sees it, with the action it must lead to.
struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    // True while a text input has the focus; the space then belongs to the text.
    bool typing;
    TranscriptKeyAction action;
};

class TranscriptKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(TranscriptKeyTest, TheSpaceBarAloneTogglesOncePerPress)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(transcriptKeyAction(c.key, c.modifiers, c.autoRepeat, c.typing), c.action);
}

// Swallow and passOn both leave playback alone but differ for the rest of the view: a held space
// is consumed so that its repeats do nothing elsewhere, while passOn leaves the key to others. The
// keypad flag only says where the key sits and does not count as a modifier.
INSTANTIATE_TEST_SUITE_P(
    Table, TranscriptKeyTest,
    ::testing::Values(
        KeyCase { "space", Qt::Key_Space, {}, false, false, TranscriptKeyAction::togglePlayback },
        KeyCase { "keypad_space", Qt::Key_Space, Qt::KeypadModifier, false, false,
                  TranscriptKeyAction::togglePlayback },
        KeyCase { "held_space", Qt::Key_Space, {}, true, false, TranscriptKeyAction::swallow },
        KeyCase { "typing", Qt::Key_Space, {}, false, true, TranscriptKeyAction::passOn },
        KeyCase { "shift_space", Qt::Key_Space, Qt::ShiftModifier, false, false,
                  TranscriptKeyAction::passOn },
        KeyCase { "command_space", Qt::Key_Space, Qt::MetaModifier, false, false,
                  TranscriptKeyAction::passOn },
        KeyCase { "control_space", Qt::Key_Space, Qt::ControlModifier, false, false,
                  TranscriptKeyAction::passOn },
        KeyCase { "another_key", Qt::Key_A, {}, false, false, TranscriptKeyAction::passOn }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Transcript model -------------------------------------------------------------------------

class TranscriptModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player and the model share one manual clock. Advancing it moves the player's polling
        // and the model's scroll pauses together, so their order is fixed and no test has to wait.
        held = std::make_shared<NoteAudioPlayer>(QStringLiteral("note-1"),
                                                 QStringLiteral("/api/notes/note-1/audio"), 100,
                                                 fixture.engine(), &clock);
        player = held.get();
        model.setClock(&clock);
        model.setStore(fixture.store());
        model.setNoteId(QStringLiteral("note-1"));
        model.setPlayer(player);
    }

    QVariant role(int row, TranscriptModel::Role role) const
    {
        return model.data(model.index(row), role);
    }

    // Takes the media the engine made last and reports it ready with a length of 100 s. Something
    // must have started loading before, such as appear(). The first settle lets that work run
    // before the media is fetched, the second delivers what becoming ready has queued.
    test::FakeMediaPlayer *readyMedia()
    {
        settle();
        test::FakeMediaPlayer *media = fixture.engine()->last();
        media->becomeReady(100.0);
        settle();
        return media;
    }

    // The order of these members matters: they are destroyed from the bottom up, so the tester
    // goes before the model it watches, and the model before the player, the clock and the store
    // it points to.
    test::PlaybackFixture fixture;
    ManualClock clock;
    std::shared_ptr<NoteAudioPlayer> held;
    NoteAudioPlayer *player = nullptr;
    TranscriptModel model;
    // Checks the model's signals and indices against Qt's rules during each test and aborts on a
    // violation, so a wrong row insertion or removal fails even where no test looks for it.
    QAbstractItemModelTester tester { &model,
                                      QAbstractItemModelTester::FailureReportingMode::Fatal };
};

TEST_F(TranscriptModelTest, OneRowPerTurnWithItsLabelColourAndTimes)
{
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_FALSE(model.isEmpty());
    EXPECT_EQ(role(0, TranscriptModel::LabelRole), QStringLiteral("Alice"));
    // The markup in the text reaches the view as plain characters, unchanged.
    EXPECT_EQ(role(0, TranscriptModel::TextRole), QStringLiteral("Welcome, <i>everyone</i>."));
    EXPECT_EQ(role(0, TranscriptModel::ColorTokenRole), QStringLiteral("speakerBlue"));
    EXPECT_EQ(role(1, TranscriptModel::ColorTokenRole), QStringLiteral("amber"));
    EXPECT_EQ(role(2, TranscriptModel::ColorTokenRole), QStringLiteral("speakerPink"));
    // A speaker without a record: the raw id and the first palette colour.
    EXPECT_EQ(role(3, TranscriptModel::LabelRole), QStringLiteral("ghost"));
    EXPECT_EQ(role(3, TranscriptModel::ColorTokenRole), QStringLiteral("speakerBlue"));
    // Times are cut to whole seconds, so the end at 4.5 s reads 0:04. The next two show the
    // fallbacks: turn 1 has no end and runs to the next start, 12 s, and turn 3 is the last and
    // runs to the note's length, 100 s.
    EXPECT_EQ(role(0, TranscriptModel::TimeRangeRole), QStringLiteral("0:00 - 0:04"));
    EXPECT_EQ(role(1, TranscriptModel::TimeRangeRole), QStringLiteral("0:05 - 0:12"));
    EXPECT_EQ(role(3, TranscriptModel::TimeRangeRole), QStringLiteral("0:20 - 1:40"));
    EXPECT_EQ(role(2, TranscriptModel::JumpToolTipRole), QStringLiteral("Jump audio to 0:12"));
    EXPECT_EQ(role(0, TranscriptModel::PillAccessibleNameRole),
              QStringLiteral("Edit speaker Alice"));
    // The model passes on all the stored values; reducing them to 32 bars is done elsewhere, by
    // waveformBars.
    EXPECT_EQ(model.waveform().size(), 48);
}

TEST_F(TranscriptModelTest, AppearingHandsThePlayerTheStoresClientAndPreparesIt)
{
    model.appear();
    // The player was built without a client. Appearing gives it the store's own one and an error
    // hook, and starts exactly one load.
    EXPECT_EQ(player->api, fixture.store()->api());
    ASSERT_TRUE(player->onError);
    EXPECT_EQ(player->loadCount(), 1);

    // Playback errors reach the store's hook silently: offline sets the flag, no toast.
    player->onError(std::make_exception_ptr(VeskoAPIError::offline()));
    EXPECT_TRUE(fixture.store()->isOffline());
    EXPECT_FALSE(fixture.store()->toast().has_value());

    player->play();
    model.disappear();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(TranscriptModelTest, ATurnChangeUpdatesTwoRows)
{
    model.appear();
    EXPECT_EQ(model.activeIndex(), 0); // the first turn starts at 0
    // Watches from after appear(), so the first highlight is not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    player->seek(12.5, false);
    // One signal for the row that loses the highlight and one for the row that gains it, each for
    // a single row. Naming only IsActiveRole spares the view from renewing the other values of the
    // row.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(),
              QList<int> { TranscriptModel::IsActiveRole });
    EXPECT_FALSE(role(0, TranscriptModel::IsActiveRole).toBool());
    EXPECT_TRUE(role(2, TranscriptModel::IsActiveRole).toBool());
    player->seek(13, false);
    EXPECT_EQ(changed.count(), 2);
    // Past the end of the last turn no turn is active: only the old row changes.
    player->seek(45, false);
    EXPECT_EQ(model.activeIndex(), std::nullopt);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(TranscriptModelTest, FollowingScrollsOnlyWhilePlayingAndNotAfterTheUserScrolled)
{
    model.appear();
    QSignalSpy scrolls(&model, &TranscriptModel::scrollToTurn);
    test::FakeMediaPlayer *media = readyMedia();

    // Paused: the highlight moves, nothing scrolls.
    player->seek(6, false);
    media->finishSeek(0);
    settle();
    EXPECT_EQ(model.activeIndex(), 1);
    EXPECT_EQ(scrolls.count(), 0);

    player->play();
    // The position is set on the media and reaches the player only when the clock advances and the
    // player reads it, so each change here is followed by a step of 100 ms.
    media->time = 12;
    clock.advance(100ms);
    ASSERT_EQ(scrolls.count(), 1);
    EXPECT_EQ(scrolls.at(0).at(0).toInt(), 2);

    // The automatic scroll's own movement within 1 s pauses nothing.
    model.contentMoved(-200);
    EXPECT_TRUE(model.isScrolled());
    // Moves past the second in which movement is put down to the automatic scroll. Without this
    // step the next contentMoved would not count as the user's.
    clock.advance(1000ms);
    // The user scrolls: following waits 5 s after the last movement.
    model.contentMoved(-150);
    media->time = 20;
    clock.advance(100ms);
    EXPECT_EQ(model.activeIndex(), 3);
    EXPECT_EQ(scrolls.count(), 1);
    // Together with the 100 ms before, 5 s have now passed since the user's movement. Turn 3 is
    // still active but is not scrolled to afterwards: following resumes with the next change of
    // turn, as the second scroll, to turn 0, shows.
    clock.advance(4900ms);
    media->time = 40;
    clock.advance(100ms); // past the last turn's end: no turn, nothing to scroll to
    EXPECT_FALSE(model.activeIndex().has_value());
    media->time = 0.5;
    clock.advance(100ms);
    EXPECT_EQ(model.activeIndex(), 0);
    ASSERT_EQ(scrolls.count(), 2);
    EXPECT_EQ(scrolls.at(1).at(0).toInt(), 0);

    model.contentMoved(0);
    EXPECT_FALSE(model.isScrolled());
    player->pause();
}

// The media is never reported ready here. The clock, the highlight and the playing state must
// still change at once, so the click is answered before the audio has loaded.
TEST_F(TranscriptModelTest, AClickOnATurnPlaysFromItsStart)
{
    model.appear();
    model.seekToTurn(2);
    EXPECT_EQ(player->progress()->time(), 12);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(model.activeIndex(), 2);
    player->pause();
}

TEST_F(TranscriptModelTest, TheEditorOpensOnOneTurnAtATime)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.editSpeaker(1);
    EXPECT_EQ(model.editingTurnIndex(), 1);
    EXPECT_EQ(model.tempLabel(), QStringLiteral("You"));
    EXPECT_TRUE(model.applyToAll());
    EXPECT_EQ(model.editorCheckboxLabel(), QStringLiteral("Rename all \u201CYou\u201D segments"));
    EXPECT_EQ(model.editorColorToken(), QStringLiteral("amber"));
    ASSERT_EQ(model.otherSpeakers()->rowCount(), 2);
    QAbstractItemModelTester chips(model.otherSpeakers(),
                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex first = model.otherSpeakers()->index(0);
    EXPECT_EQ(first.data(SwitchSpeakersModel::SpeakerIdRole), QStringLiteral("s1"));
    EXPECT_EQ(first.data(SwitchSpeakersModel::ColorTokenRole), QStringLiteral("speakerBlue"));
    EXPECT_EQ(first.data(SwitchSpeakersModel::ToolTipRole),
              QStringLiteral("Switch segment to Alice"));

    // An unsaved name and a cleared checkbox. Opening the editor on another turn must drop both:
    // the field starts with that turn's label, the box is ticked again and the store keeps "You".
    model.setTempLabel(QStringLiteral("Me"));
    model.setApplyToAll(false);
    model.editSpeaker(3);
    EXPECT_EQ(model.editingTurnIndex(), 3);
    EXPECT_EQ(model.tempLabel(), QStringLiteral("ghost"));
    EXPECT_TRUE(model.applyToAll());
    // Every speaker of the note is offered to a turn without a record.
    EXPECT_EQ(model.otherSpeakers()->rowCount(), 3);
    EXPECT_EQ(fixture.speakerLabel(1), QStringLiteral("You"));
    EXPECT_FALSE(role(1, TranscriptModel::IsEditingRole).toBool());
    EXPECT_TRUE(role(3, TranscriptModel::IsEditingRole).toBool());

    model.cancelSpeakerEdit();
    EXPECT_FALSE(model.editingTurnIndex().has_value());
    EXPECT_EQ(model.otherSpeakers()->rowCount(), 0);
}

// Each result is read on two sides: role() gives what the model shows, and fixture.speakerLabel()
// what the store holds. The spaces around the name are trimmed before it is saved.
TEST_F(TranscriptModelTest, CommitsGoToTheStoreAndTheRowsFollow)
{
    model.editSpeaker(0);
    model.commitSpeakerEdit(QStringLiteral("  Carol "), true);
    EXPECT_FALSE(model.editingTurnIndex().has_value());
    EXPECT_EQ(role(0, TranscriptModel::LabelRole), QStringLiteral("Carol"));
    EXPECT_EQ(fixture.speakerLabel(0), QStringLiteral("Carol"));

    // A chip moves one turn to that speaker by id, whatever the field says.
    model.editSpeaker(3);
    model.setTempLabel(QStringLiteral("Someone else"));
    model.switchSpeaker(QStringLiteral("s3"));
    EXPECT_EQ(role(3, TranscriptModel::LabelRole), QStringLiteral("Bob"));
    EXPECT_EQ(role(2, TranscriptModel::LabelRole), QStringLiteral("Bob"));

    // A blank name changes nothing, and the editor closes all the same.
    model.editSpeaker(2);
    model.commitSpeakerEdit(QStringLiteral("   "), true);
    EXPECT_FALSE(model.editingTurnIndex().has_value());
    EXPECT_EQ(role(2, TranscriptModel::LabelRole), QStringLiteral("Bob"));
}

// Names are matched without regard to case, so "BOB" finds Bob himself. With apply-to-all this
// must still count as a rename and not as a switch to the speaker the turn already has.
TEST_F(TranscriptModelTest, ARenameThatOnlyChangesTheCaseIsSaved)
{
    model.editSpeaker(2);
    model.commitSpeakerEdit(QStringLiteral("BOB"), true);
    EXPECT_EQ(fixture.speakerLabel(2), QStringLiteral("BOB"));
    EXPECT_EQ(role(2, TranscriptModel::LabelRole), QStringLiteral("BOB"));

    // Without apply-to-all the turn only moves to the speaker the name finds: itself.
    model.editSpeaker(0);
    model.commitSpeakerEdit(QStringLiteral("alice"), false);
    EXPECT_EQ(fixture.speakerLabel(0), QStringLiteral("Alice"));

    // The summary follows a rename, whole words only.
    model.editSpeaker(0);
    model.commitSpeakerEdit(QStringLiteral("ALICE"), true);
    EXPECT_EQ(fixture.store()->notes().first().summary, QStringLiteral("ALICE opened the review."));
}

// Playback is paused, so no clock change follows the merge; the model itself must look up 21 s
// again in the new transcript. The shorter note has the same id and so takes the old one's place.
TEST_F(TranscriptModelTest, ATranscriptChangedInTheStoreMovesTheHighlightAtOnce)
{
    model.appear();
    player->seek(21, false);
    EXPECT_EQ(model.activeIndex(), 3);
    Note shorter = test::sampleNote();
    shorter.transcript.removeLast();
    fixture.store()->merge({ shorter }, {}, true);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.activeIndex(), 2); // turn 2 now lasts to 22 s
}

// A sync that changes the transcript under an open editor: when its turn is still the same (the
// same speaker from the same second) it stays open; when another turn now holds that index, the
// editor closes and its commit renames nobody.
TEST_F(TranscriptModelTest, AnEditorWhoseTurnASyncReplacedCloses)
{
    model.editSpeaker(2);
    Note longer = test::sampleNote();
    longer.transcript.append(
        TranscriptSegment { QStringLiteral("s1"), 30, 32, QStringLiteral("Bye.") });
    fixture.store()->merge({ longer }, {}, true);
    // The added turn comes after the edited one, so index 2 is still Bob at 12 s and the editor
    // keeps its place.
    EXPECT_EQ(model.editingTurnIndex(), 2);

    Note shifted = longer;
    shifted.transcript.insert(
        0, TranscriptSegment { QStringLiteral("s2"), 0, 0.5, QStringLiteral("Hm.") });
    fixture.store()->merge({ shifted }, {}, true);
    EXPECT_FALSE(model.editingTurnIndex().has_value());
    // A commit with no editor open must do nothing. If it went by the old index, it would rename
    // "You" throughout the note.
    model.commitSpeakerEdit(QStringLiteral("Carol"), true);
    // Index 2 now holds "You"'s turn, and the edit was Bob's: nobody is renamed.
    EXPECT_EQ(fixture.speakerLabel(1), QStringLiteral("Alice"));
    EXPECT_EQ(fixture.speakerLabel(2), QStringLiteral("You"));
    EXPECT_EQ(fixture.speakerLabel(3), QStringLiteral("Bob"));
}

// The return value says whether the key was used up. A repeat returns true yet leaves playback
// running, and with Shift it returns false. The focused object may be null, and one that is no
// text input does not count as typing.
TEST_F(TranscriptModelTest, TheSpaceBarTogglesPlaybackUnlessTyping)
{
    QObject notAnInput;
    EXPECT_TRUE(model.handleKey(Qt::Key_Space, 0, false, &notAnInput));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(model.handleKey(Qt::Key_Space, 0, true, nullptr));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(model.handleKey(Qt::Key_Space, Qt::ShiftModifier, false, nullptr));
    EXPECT_TRUE(model.handleKey(Qt::Key_Space, 0, false, nullptr));
    EXPECT_FALSE(player->isPlaying());
}

} // namespace
} // namespace vesko
