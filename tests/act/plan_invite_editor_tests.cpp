#include "plan_card_fixture.h"

#include <QSignalSpy>

using namespace vesko;
using namespace vesko::test;
using namespace vesko::test::plan;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A calendar invitation plan's fields, edited through its card.
class PlanInviteEditorTest : public PlanCardTest
{
};

TEST_F(PlanInviteEditorTest, CalendarPickersWriteTheStartToTheMinuteInTheEventsZone)
{
    CalendarEventOutput event = *output(kInvite).as<CalendarEventOutput>();
    event.start = u"2026-03-04T15:00:59.000"_s;
    auto invite = card(planOf(AgentOutput { event }));
    EXPECT_FALSE(invite->invite()->picksWhen()) << "pickers only while editing";
    invite->setEditing(true);
    EXPECT_TRUE(invite->invite()->picksWhen());
    EXPECT_EQ(invite->invite()->startDay(), u"2026-03-04"_s);
    EXPECT_EQ(invite->invite()->startTime(), u"15:00"_s);

    invite->invite()->setStartTime(9, 45);
    EXPECT_EQ(invite->output().as<CalendarEventOutput>()->start, u"2026-03-04T09:45"_s);
    invite->invite()->setStartDay(2026, 3, 31);
    EXPECT_EQ(invite->output().as<CalendarEventOutput>()->start, u"2026-03-31T09:45"_s)
        << "a day pick keeps the time, across the change to summer time";
    invite->invite()->setStartDay(2026, 2, 30);
    EXPECT_EQ(invite->output().as<CalendarEventOutput>()->start, u"2026-03-31T09:45"_s);

    // An unknown zone reads the start as written and offers no pickers.
    event.timeZone = u"Mars/Olympus"_s;
    auto unknown = card(planOf(AgentOutput { event }));
    unknown->setEditing(true);
    EXPECT_FALSE(unknown->invite()->picksWhen());
    EXPECT_EQ(unknown->invite()->whenText(), u"2026-03-04 15:00:59.000 (Mars/Olympus)"_s);

    // A start that does not read: the pickers show now in the event's zone (09:30 UTC is 10:30
    // in Berlin), and the first pick writes a well-formed start.
    event.timeZone = u"Europe/Berlin"_s;
    event.start = u"soon"_s;
    auto unread = card(planOf(AgentOutput { event }));
    unread->setEditing(true);
    EXPECT_EQ(unread->invite()->startDay(), u"2026-03-02"_s);
    EXPECT_EQ(unread->invite()->startTime(), u"10:30"_s);
    unread->invite()->setStartTime(11, 0);
    EXPECT_EQ(unread->output().as<CalendarEventOutput>()->start, u"2026-03-02T11:00"_s);
}

TEST_F(PlanInviteEditorTest, DurationsVideoCallAndPlace)
{
    CalendarEventOutput event = *output(kInvite).as<CalendarEventOutput>();
    event.durationMinutes = 50;
    auto invite = card(planOf(AgentOutput { event }));
    EXPECT_EQ(labels(invite->invite()->durationOptions()),
              (QStringList { u"15 min"_s, u"30 min"_s, u"45 min"_s, u"50 min"_s, u"1 h"_s,
                             u"1 h 30 min"_s, u"2 h"_s }));
    invite->openMenu(u"duration"_s);
    invite->chooseMenuOption(u"75"_s);
    EXPECT_EQ(invite->invite()->durationMinutes(), 75);
    EXPECT_EQ(invite->invite()->durationLabel(), u"1 h 15 min"_s);

    EXPECT_EQ(invite->invite()->whereKind(), u"video"_s);
    invite->invite()->setVideoCall(false);
    EXPECT_EQ(invite->invite()->whereKind(), u"none"_s);
    invite->invite()->setLocation(u"Room 4"_s);
    EXPECT_EQ(invite->invite()->whereKind(), u"location"_s);
    invite->invite()->setVideoCall(true);
    EXPECT_EQ(invite->output().as<CalendarEventOutput>()->location, std::nullopt);
    invite->invite()->setVideoCall(false);
    invite->invite()->setLocation(QString());
    EXPECT_EQ(invite->output().as<CalendarEventOutput>()->location, std::nullopt);

    invite->setState(PlanState::done);
    invite->setToInput(QString());
    EXPECT_EQ(card(planOf(AgentOutput { CalendarEventOutput {} }))->invite()->guestsText(),
              u"Just you"_s);
}

} // namespace
