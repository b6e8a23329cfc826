/*
 * Runs the grouping, filtering, text and date label functions for conversations against literal
 * results. The current moment and the calendar are passed in as arguments, and one shared New York
 * calendar decides where a day begins, so outcomes do not depend on the clock or zone of the
 * machine. Section tests use rows that hold their time as text, so the reading of that text is
 * covered too.
 */
#include "model/conversation_formatting.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::ConversationFormatting;
using namespace Qt::StringLiterals;

namespace {

// New York changes to summer time on 8 March 2026: that day has 23 hours.
const NoteCalendar kCalendar { QCalendar(QCalendar::System::Gregorian),
                               QTimeZone("America/New_York") };

QDateTime local(int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), *kCalendar.timeZone);
}

// The time is stored as UTC text with milliseconds, so a moment such as 10:00 in New York has to
// survive a round trip through text before it is grouped.
ConversationSummary summary(const QString &id, const QDateTime &last)
{
    ConversationSummary row;
    row.id = id;
    row.lastMessageAt = last.toUTC().toString(Qt::ISODateWithMs);
    return row;
}

// Declared here in the test, so firstName has to be a template that gets by with these two
// members.
struct User
{
    std::optional<QString> displayName;
    QString email;
};

} // namespace

TEST(HistoryGroupTest, FixedLengthsBackFromTheStartOfToday)
{
    const QDateTime now = local(3, 20, 10);
    const QDateTime start = local(3, 20, 0);
    // Each boundary belongs to the nearer group: exactly 86,400 s (1 day), 604,800 s (7 days) or
    // 2,592,000 s (30 days) before midnight still counts, and one second more moves on. A future
    // date counts as today, a missing one as older.
    const std::pair<std::optional<QDateTime>, HistoryGroup> cases[] = {
        { start, HistoryGroup::today },
        { now.addDays(3), HistoryGroup::today },
        { start.addSecs(-1), HistoryGroup::yesterday },
        { start.addSecs(-86'400), HistoryGroup::yesterday },
        { start.addSecs(-86'401), HistoryGroup::previous7 },
        { start.addSecs(-604'800), HistoryGroup::previous7 },
        { start.addSecs(-604'801), HistoryGroup::previous30 },
        { start.addSecs(-2'592'000), HistoryGroup::previous30 },
        { start.addSecs(-2'592'001), HistoryGroup::older },
        { std::nullopt, HistoryGroup::older },
    };
    for (const auto &[date, expected] : cases)
        EXPECT_EQ(group(date, now, kCalendar), expected)
            << (date ? date->toString(Qt::ISODate).toStdString() : "none");

    // The day after the change to summer time: 86,400 s back from midnight is 23:00 of the
    // day before the change, not its midnight.
    const QDateTime afterChange = local(3, 9, 8);
    // Measured back from midnight, 00:30 on the short day is 22.5 hours away, 23:30 the evening
    // before is 23.5 hours, and 22:59 is just over 24.
    EXPECT_EQ(group(local(3, 8, 0, 30), afterChange, kCalendar), HistoryGroup::yesterday);
    EXPECT_EQ(group(local(3, 7, 23, 30), afterChange, kCalendar), HistoryGroup::yesterday);
    EXPECT_EQ(group(local(3, 7, 22, 59), afterChange, kCalendar), HistoryGroup::previous7);
}

TEST(HistoryGroupTest, SectionsAreRunsOfNeighbours)
{
    const QDateTime now = local(3, 20, 10);
    ConversationSummary unreadable = summary(u"x"_s, now);
    unreadable.lastMessageAt = u"last week"_s;
    ConversationSummary empty = summary(u"e"_s, now);
    empty.lastMessageAt.clear();
    // The order matters: neighbours of one group merge, so the January row and the two without a
    // readable time form one Older section, while the last row opens a second Today section.
    const QList<ConversationSummary> rows = { summary(u"a"_s, now), summary(u"b"_s, local(1, 2, 9)),
                                              unreadable, empty, summary(u"c"_s, local(3, 20, 9)) };
    const QList<HistorySection> result = sections(rows, now, kCalendar);
    ASSERT_EQ(result.size(), 3);
    // The position in the id keeps two sections of the same group distinct.
    EXPECT_EQ(result.at(0).id(), u"0-Today"_s);
    EXPECT_EQ(result.at(1).id(), u"1-Older"_s);
    EXPECT_EQ(result.at(1).items.size(), 3);
    EXPECT_EQ(result.at(2).id(), u"2-Today"_s);
    EXPECT_TRUE(sections({}, now, kCalendar).isEmpty());

    EXPECT_EQ(rawValue(HistoryGroup::previous7), u"Previous 7 days"_s);
    EXPECT_EQ(historyGroupFromRawValue(u"Previous 30 days"), HistoryGroup::previous30);
    EXPECT_FALSE(historyGroupFromRawValue(u"today"));
}

TEST(HistoryFilterTest, TrimsLowerCasesAndMatchesSubstrings)
{
    ConversationSummary budget;
    budget.title = u"Q3 budgeting"_s;
    ConversationSummary hiring;
    hiring.preview = u"**Hiring** plan"_s;
    const QList<ConversationSummary> rows = { budget, hiring };
    EXPECT_EQ(filter(rows, u"   "_s), rows);
    EXPECT_EQ(filter(rows, u"  Budget \n"_s), QList<ConversationSummary> { budget });
    EXPECT_EQ(filter(rows, u"hiring"_s), QList<ConversationSummary> { hiring });
    // The query is matched as one phrase within a row; q3 and hiring occur in different rows here.
    EXPECT_TRUE(filter(rows, u"q3 hiring"_s).isEmpty());
}

TEST(TextHelpersTest, FirstNameForGreetings)
{
    // A name is cut at the first space, not at a tab. A blank or absent one gives way to the part
    // of the email before the @, its first letter upper-cased, which turns ß into SS. An address
    // without an @ yields "there".
    const std::pair<User, const char *> cases[] = {
        { { u"  Ann Lee  "_s, u"x@y.z"_s }, "Ann" },
        { { u"Ann\tLee"_s, u"x@y.z"_s }, "Ann\tLee" },
        { { std::nullopt, u"ann.lee@y.z"_s }, "Ann.lee" },
        { { u" \n"_s, u"ßig@y.z"_s }, "SSig" },
        { { std::nullopt, u"@y.z"_s }, "" },
        { { std::nullopt, u"no-at-sign"_s }, "there" },
    };
    for (const auto &[user, name] : cases)
        EXPECT_EQ(firstName(user), QString::fromUtf8(name)) << name;
}

TEST(TextHelpersTest, PlainTextTitlesAndCleaning)
{
    EXPECT_EQ(plainText(u"**Bold words** , then"_s), u"Bold words, then"_s);
    EXPECT_EQ(plainText(u"# Heading\n\n> quoted"_s), u"Heading quoted"_s);
    EXPECT_EQ(plainText(u"- [link](https://x.test) `code`!"_s),
              u"- [link](https://x.test) code!"_s);
    EXPECT_EQ(displayTitle(u"   "_s), u"Untitled chat"_s);
    EXPECT_EQ(displayTitle(u" Plan \n"_s), u"Plan"_s);
    EXPECT_EQ(cleanTitle(u"  Weekly \n\n  sync\tnotes "_s), u"Weekly sync notes"_s);
    // Cutting at 80 would leave a trailing space, so the result has 79 characters.
    EXPECT_EQ(cleanTitle(QString(79, u'a') + u" b"_s), QString(79, u'a'));
    EXPECT_EQ(cleanTitle(QString(100, u'x')), QString(80, u'x'));
    // The thumb with its skin tone takes four UTF-16 units but is one perceived character, the
    // 80th, and must not be split.
    EXPECT_EQ(cleanTitle(QString(79, u'x') + u"👍🏽tail"_s), QString(79, u'x') + u"👍🏽"_s);
    EXPECT_EQ(cleanTitle(u" \n "_s), QString());
    EXPECT_EQ(splitOnWhitespace(u" a\u00a0b\u2028c  d "_s),
              (QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s }));
    EXPECT_TRUE(splitOnWhitespace(u"  "_s).isEmpty());
}

TEST(DateLabelsTest, TimesDaysAndRelativeLabels)
{
    const std::pair<QDateTime, const char *> times[] = {
        { local(3, 5, 0, 5), "12:05 AM" },   { local(3, 5, 12, 0), "12:00 PM" },
        { local(3, 5, 13, 7), "1:07 PM" },   { local(3, 5, 9, 5), "9:05 AM" },
        { local(3, 5, 23, 59), "11:59 PM" },
    };
    for (const auto &[date, label] : times)
        EXPECT_EQ(timeLabel(date, kCalendar), QString::fromUtf8(label)) << label;
    // An invalid date gives the midnight label rather than an empty one.
    EXPECT_EQ(timeLabel(QDateTime(), kCalendar), u"12:00 AM"_s);
    EXPECT_EQ(monthDayLabel(local(3, 5, 9), kCalendar), u"Mar 5"_s);
    EXPECT_EQ(weekdayDateLabel(local(3, 4, 9), kCalendar), u"Wed, Mar 4"_s);
    EXPECT_EQ(weekdayDateLabel(local(3, 8, 9), kCalendar), u"Sun, Mar 8"_s);
    // The zone decides the day: 03:00 UTC is still the evening before in New York.
    EXPECT_EQ(monthDayLabel(QDateTime(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC), kCalendar),
              u"Mar 4"_s);

    const QDateTime now = local(3, 9, 10);
    EXPECT_EQ(historyDateLabel(std::nullopt, now, kCalendar), QString());
    EXPECT_EQ(historyDateLabel(local(3, 9, 0), now, kCalendar), u"12:00 AM"_s);
    EXPECT_EQ(historyDateLabel(local(3, 8, 20), now, kCalendar), u"Mar 8"_s);

    EXPECT_EQ(relativeTimeLabel(local(3, 9, 15, 7), now, kCalendar), u"Today 3:07 PM"_s);
    EXPECT_EQ(relativeTimeLabel(local(3, 8, 0, 30), now, kCalendar), u"Yesterday 12:30 AM"_s);
    // Labels go by calendar day, unlike group: this moment lies within 86,400 s of midnight and is
    // grouped as yesterday above, yet it gets its full date here.
    EXPECT_EQ(relativeTimeLabel(local(3, 7, 23, 30), now, kCalendar), u"Sat, Mar 7, 11:30 PM"_s);
}

TEST(TextHelpersTest, MessagePartsAndClippedPreviews)
{
    // At most three parts come out: the rest stays in the third, its blank lines normalised to
    // one. A line holding just a space also separates.
    EXPECT_EQ(messageParts(u"One\n\nTwo\n \nThree\n\n\nFour\n\nFive"_s),
              (QStringList { u"One"_s, u"Two"_s, u"Three\n\nFour\n\nFive"_s }));
    // With no part left, the original text comes back untrimmed.
    EXPECT_EQ(messageParts(u"\n\n \n\n"_s), QStringList { u"\n\n \n\n"_s });
    EXPECT_EQ(messageParts(u"  Just one\nline  "_s), QStringList { u"Just one\nline"_s });
    EXPECT_EQ(messageParts(u"A\n\nB"_s), (QStringList { u"A"_s, u"B"_s }));

    QStringList nine;
    for (int i = 0; i < 9; ++i)
        nine.append(QString(i == 0 ? 512 : 0, u'x'));
    const QString exactly = nine.join(u'\n'); // 9 lines, 520 characters
    ASSERT_EQ(exactly.size(), 520);
    EXPECT_EQ(clippedPreview(exactly), exactly);
    // The limit that triggers clipping is higher than what is kept: nine lines pass whole and ten
    // shrink to eight, 520 characters pass and 600 shrink to 480.
    EXPECT_EQ(clippedPreview(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10"_s), u"1\n2\n3\n4\n5\n6\n7\n8…"_s);
    const QString long1 = QString(600, u'y');
    EXPECT_EQ(clippedPreview(long1), QString(480, u'y') + u"…"_s);
    // Counted in user-perceived characters: 300 flags are 300 characters, 1,200 code units.
    QString flags;
    for (int i = 0; i < 300; ++i)
        flags += u"🇳🇴"_s;
    EXPECT_EQ(clippedPreview(flags), flags);
}
