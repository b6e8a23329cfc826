/*
 * Feeds MeetingDetectionPolicy hand-made passes and checks the events that come back. A test
 * builds a fresh policy, then calls update() with the apps seen, the ids that play audio and a
 * time; what one pass learns is kept in the tracked map for the next. Time is an argument, so
 * limits of 20 and 30 seconds are checked without sleeping. The ranking test fills the map
 * directly instead.
 */
#include "recording/meeting_detection_policy.h"

#include <gtest/gtest.h>

using namespace vesko;
using Event = MeetingDetectionPolicy::Event;

namespace {

const MeetingApp zoom { "zoom", "Zoom", MeetingApp::Kind::App };
const MeetingApp teams { "teams", "Microsoft Teams", MeetingApp::Kind::App };
const MeetingApp chrome { "chrome", "Google Chrome", MeetingApp::Kind::Browser };
const MeetingApp recorder { "bundle:com.example.Recorder", "Recorder", MeetingApp::Kind::Other };

const QDateTime t0(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

QDateTime at(double seconds)
{
    return t0.addMSecs(qint64(seconds * 1000));
}

MeetingDetectionPolicy coordinatorPolicy()
{
    // The 30 is how many seconds an app of kind Other must be seen without a break, the 20 the
    // grace before a missing meeting ends.
    return MeetingDetectionPolicy(MeetingDetectionPolicy::Options { 0, 0, 30, 20 });
}

} // namespace

TEST(MeetingDetectionPolicyTest, EmptyPassDoesNothing)
{
    auto policy = coordinatorPolicy();
    EXPECT_TRUE(policy.update({}, {}, t0).empty());
    EXPECT_TRUE(policy.tracked.empty());
}

TEST(MeetingDetectionPolicyTest, KnownAppStartsAtFirstSightingOnce)
{
    auto policy = coordinatorPolicy();
    EXPECT_EQ(policy.update({ zoom }, {}, at(0)), std::vector { Event::started(zoom) });
    EXPECT_TRUE(policy.update({ zoom }, {}, at(1)).empty());
}

TEST(MeetingDetectionPolicyTest, RepeatedProcessesOfOneAppMakeOneEntry)
{
    auto policy = coordinatorPolicy();
    EXPECT_EQ(policy.update({ teams, teams }, {}, at(0)), std::vector { Event::started(teams) });
    EXPECT_EQ(policy.tracked.size(), 1u);
}

TEST(MeetingDetectionPolicyTest, OtherAppNeedsThirtySecondsWithoutABreak)
{
    auto policy = coordinatorPolicy();
    for (int s = 0; s < 15; ++s)
        EXPECT_TRUE(policy.update({ recorder }, {}, at(s)).empty());
    // Missing at 15 s: the count starts again at the next sighting.
    EXPECT_TRUE(policy.update({}, {}, at(15)).empty());
    // An entry that has not started gets no grace: one pass without it drops it.
    EXPECT_TRUE(policy.tracked.empty());
    for (int s = 16; s < 46; ++s)
        EXPECT_TRUE(policy.update({ recorder }, {}, at(s)).empty()) << s;
    // Counted from the new sighting at 16 s, the pass at 45 s makes 29 s and this one exactly 30,
    // which is enough.
    EXPECT_EQ(policy.update({ recorder }, {}, at(46)), std::vector { Event::started(recorder) });
}

TEST(MeetingDetectionPolicyTest, PlayingAudioKeepsAStartedMeetingAlive)
{
    auto policy = coordinatorPolicy();
    policy.update({ zoom }, {}, at(0));
    // The passes are 5 s apart, inside the 20 s grace, but run on to 96 s, so the meeting lives
    // only if audio renews it.
    for (int s = 1; s < 100; s += 5)
        EXPECT_TRUE(policy.update({}, { "zoom" }, at(s)).empty());
    EXPECT_TRUE(policy.tracked.at("zoom").started);
}

TEST(MeetingDetectionPolicyTest, EndsAfterTheGraceAndStartsAnewLater)
{
    auto policy = coordinatorPolicy();
    policy.update({ zoom }, {}, at(0));
    EXPECT_TRUE(policy.update({}, {}, at(10)).empty());
    EXPECT_TRUE(policy.update({}, {}, at(19.9)).empty());
    EXPECT_EQ(policy.update({}, {}, at(20)), std::vector { Event::ended(zoom) });
    EXPECT_TRUE(policy.tracked.empty());
    EXPECT_EQ(policy.update({ zoom }, {}, at(30)), std::vector { Event::started(zoom) });
}

TEST(MeetingDetectionPolicyTest, AudibleWithoutEntryChangesNothing)
{
    auto policy = coordinatorPolicy();
    EXPECT_TRUE(policy.update({}, { "zoom" }, at(0)).empty());
    EXPECT_TRUE(policy.tracked.empty());
}

TEST(MeetingDetectionPolicyTest, EventsComeInAscendingIdOrder)
{
    auto policy = coordinatorPolicy();
    policy.update({ teams }, {}, at(0));
    // Teams was last seen 25 s ago, past its grace, and "teams" sorts before "zoom".
    EXPECT_EQ(policy.update({ zoom }, {}, at(25)),
              (std::vector { Event::ended(teams), Event::started(zoom) }));
}

TEST(MeetingDetectionPolicyTest, ClockGoingBackwardsNeitherStartsNorEnds)
{
    auto policy = coordinatorPolicy();
    policy.update({ recorder }, {}, at(100));
    EXPECT_TRUE(policy.update({ recorder }, {}, at(50)).empty());
    policy.update({ zoom }, {}, at(100));
    // Recorder's entry was dropped by the pass before, so it is sighted anew here. Zoom is
    // missing, but 10 - 100 gives -90 s, which is below the grace and ends nothing.
    EXPECT_TRUE(policy.update({ recorder }, {}, at(10)).empty());
    EXPECT_TRUE(policy.tracked.at("zoom").started);
}

TEST(MeetingDetectionPolicyTest, StartedMeetingsRankByKindThenAge)
{
    auto policy = coordinatorPolicy();
    policy.tracked["chrome"] = { chrome, at(600), at(600), true };
    policy.tracked["bundle:com.example.Recorder"] = { recorder, at(0), at(0), true };
    policy.tracked["zoom"] = { zoom, at(900), at(900), true };
    policy.tracked["teams"] = { teams, at(0), at(0), false };
    // The three started entries differ in kind, so kind alone decides: zoom comes first though it
    // is the youngest, and recorder last though it is the oldest. Teams has not started and is
    // left out.
    EXPECT_EQ(policy.startedMeetings(), (std::vector { zoom, chrome, recorder }));
}
