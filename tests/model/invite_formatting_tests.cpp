#include "model/invite_formatting.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::InviteFormatting;
using namespace Qt::StringLiterals;

namespace {

// New York: daylight-saving time starts on 8 March 2026 at 02:00 and ends on 1 November at 02:00.
const QString kNewYork = u"America/New_York"_s;

CalendarEventOutput event(const QString &start, qint64 minutes, const QString &zone = kNewYork)
{
    CalendarEventOutput event;
    event.title = u"Sync"_s;
    event.start = start;
    event.durationMinutes = minutes;
    event.timeZone = zone;
    return event;
}

} // namespace

TEST(InviteFormattingTest, LocalPartsReadTheFirstSixteenCharacters)
{
    EXPECT_EQ(localParts(u"2026-03-04T09:30:15.5+02:00"), (LocalParts { 2026, 3, 4, 9, 30 }));
    EXPECT_EQ(localParts(u" \t2026-03-04T09:30"), (LocalParts { 2026, 3, 4, 9, 30 }));
    EXPECT_EQ(localParts(u"0000-02-29T00:00"), (LocalParts { 0, 2, 29, 0, 0 }));
    for (const char *text :
         { "2026-03-04 09:30", "2026-3-04T09:30", "+026-03-04T09:30", "2026-13-04T09:30",
           "2026-03-04T24:00", "2026-04-31T09:30", "2026-02-29T10:00", "2026-03-04T09:3",
           "\n2026-03-04T09:30", "2026-03-04T09:60", "2026-03-00T09:30", "2026-03-04t09:30",
           "2026-03-04T09:3\u0301", "" })
        EXPECT_FALSE(localParts(QString::fromUtf8(text))) << text;
    EXPECT_EQ(digits(u"12a4", 0, 2), 12);
    EXPECT_FALSE(digits(u"12a4", 1, 3));
    EXPECT_FALSE(digits(u"-1", 0, 2));
}

TEST(InviteFormattingTest, LocalTimestampsAndDatesBothWays)
{
    const QTimeZone zone(kNewYork.toUtf8());
    const auto date = localDate(u"2026-03-04T15:00", kNewYork);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->toUTC(), QDateTime(QDate(2026, 3, 4), QTime(20, 0), Qt::UTC));
    EXPECT_EQ(localTimestamp(localParts(*date, zone)), u"2026-03-04T15:00"_s);
    EXPECT_EQ(localTimestamp(localParts(*date, QTimeZone("Asia/Tokyo"))), u"2026-03-05T05:00"_s);
    EXPECT_FALSE(localDate(u"2026-03-04T15:00", u"Mars/Olympus"_s));
    EXPECT_FALSE(localDate(u"2026-03-04", kNewYork));

    // A wall time the change to summer time skips moves on by the gap; a repeated one is the
    // first of the two.
    EXPECT_EQ(localDate(u"2026-03-08T02:30", kNewYork)->toUTC(),
              QDateTime(QDate(2026, 3, 8), QTime(7, 30), Qt::UTC));
    EXPECT_EQ(localDate(u"2026-11-01T01:30", kNewYork)->toUTC(),
              QDateTime(QDate(2026, 11, 1), QTime(5, 30), Qt::UTC));
}

TEST(InviteFormattingTest, WhenTextByDayAndHalfOfDay)
{
    const std::pair<CalendarEventOutput, const char *> cases[] = {
        { event(u"2026-03-04T15:00"_s, 30), "Wed, Mar 4, 3:00 – 3:30 PM EST" },
        { event(u"2026-03-04T11:30"_s, 60), "Wed, Mar 4, 11:30 AM – 12:30 PM EST" },
        { event(u"2026-03-04T23:30"_s, 60), "Wed, Mar 4, 11:30 PM – Thu, Mar 5, 12:30 AM EST" },
        { event(u"2026-07-01T09:00"_s, 45), "Wed, Jul 1, 9:00 – 9:45 AM EDT" },
        { event(u"2026-03-08T02:30"_s, 30), "Sun, Mar 8, 3:30 – 4:00 AM EDT" },
        { event(u"2026-11-01T01:30"_s, 60), "Sun, Nov 1, 1:30 – 1:30 AM EDT" },
        { event(u"2026-03-04T15:00"_s, 30, u"Mars/Olympus"_s), "2026-03-04 15:00 (Mars/Olympus)" },
        { event(u"2026-02-30T15:00"_s, 30), "2026-02-30 15:00 (America/New_York)" },
        { event(u"2026-03-04T15:00"_s, 30, u"UTC"_s), "Wed, Mar 4, 3:00 – 3:30 PM UTC" },
    };
    for (const auto &[invitation, text] : cases)
        EXPECT_EQ(whenText(invitation), QString::fromUtf8(text)) << text;
    // An edited duration of any size gives some end, never an overflow.
    EXPECT_FALSE(
        whenText(event(u"2026-03-04T15:00"_s, std::numeric_limits<qint64>::max())).isEmpty());
}

TEST(InviteFormattingTest, SummaryLines)
{
    CalendarEventOutput invitation = event(u"2026-03-04T15:00"_s, 30);
    invitation.videoCall = false;
    EXPECT_EQ(summary(invitation), u"Sync\nWed, Mar 4, 3:00 – 3:30 PM EST"_s);
    invitation.videoCall = true;
    invitation.attendees = { u"a@b.c"_s, u"d@e.f"_s };
    invitation.description = u"Agenda"_s;
    EXPECT_EQ(summary(invitation),
              u"Sync\nWed, Mar 4, 3:00 – 3:30 PM EST\nGuests: a@b.c, d@e.f\n"
              u"Where: Video call\n\nAgenda"_s);
    invitation.location = QString();
    invitation.attendees.clear();
    invitation.description.clear();
    EXPECT_EQ(summary(invitation), u"Sync\nWed, Mar 4, 3:00 – 3:30 PM EST\nWhere: "_s);
}

TEST(InviteFormattingTest, Durations)
{
    EXPECT_EQ(durationChoices(30), (QList<qint64> { 15, 30, 45, 60, 90, 120 }));
    EXPECT_EQ(durationChoices(50), (QList<qint64> { 15, 30, 45, 50, 60, 90, 120 }));
    EXPECT_EQ(durationChoices(720), (QList<qint64> { 15, 30, 45, 60, 90, 120, 720 }));
    const std::pair<qint64, const char *> labels[]
        = { { 45, "45 min" },     { 59, "59 min" }, { 60, "1 h" },
            { 90, "1 h 30 min" }, { 720, "12 h" },  { 5, "5 min" } };
    for (const auto &[minutes, label] : labels)
        EXPECT_EQ(durationLabel(minutes), QString::fromUtf8(label)) << minutes;
}
