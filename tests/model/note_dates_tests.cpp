#include "model/note_content.h"

#include "test_json.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

using namespace vesko;
using namespace vesko::NoteContent;
using namespace Qt::StringLiterals;

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A fixed zone so that day boundaries do not depend on the machine running the tests.
NoteCalendar berlin()
{
    NoteCalendar calendar;
    calendar.timeZone = QTimeZone("Europe/Berlin");
    return calendar;
}

QDateTime inBerlin(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Europe/Berlin"));
}

// Another locale and another system time zone, put back afterwards.
class ForeignLocaleAndZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tz = qgetenv("TZ");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        qputenv("TZ", "Pacific/Auckland");
        tzset();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        if (m_tz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_tz);
        tzset();
    }

private:
    QByteArray m_tz;
};

} // namespace

TEST(ParseNoteDateTest, ReadsInternetDateTimesWithOrWithoutFraction)
{
    EXPECT_EQ(parseNoteDate(u"2025-03-04T10:15:30.123Z"_s), utc(2025, 3, 4, 10, 15, 30, 123));
    EXPECT_EQ(parseNoteDate(u"2025-03-04T10:15:30Z"_s), utc(2025, 3, 4, 10, 15, 30));
    EXPECT_EQ(parseNoteDate(u"2025-03-04T10:15:30+02:00"_s), utc(2025, 3, 4, 8, 15, 30));
    EXPECT_EQ(parseNoteDate(u"2025-03-04T10:15:30.5-01:30"_s), utc(2025, 3, 4, 11, 45, 30, 500));
    EXPECT_EQ(parseNoteDate(u"2024-02-29T23:59:59.123456Z"_s), utc(2024, 2, 29, 23, 59, 59, 123));
}

TEST(ParseNoteDateTest, RejectsWhatIsNotAnInternetDateTime)
{
    EXPECT_EQ(parseNoteDate(std::nullopt), std::nullopt);
    for (const QString &text :
         { u""_s, u"2025-03-04"_s, u" 2025-03-04T10:15:30Z"_s, u"2025-03-04T10:15:30Z "_s,
           u"2025-03-04T10:15:30"_s, u"2025-03-04 10:15:30Z"_s, u"2025-03-04t10:15:30z"_s,
           u"2025-03-04T10:15:30.Z"_s, u"2025-03-04T10:15:30+0200"_s, u"2025-02-30T10:15:30Z"_s,
           u"2025-03-04T24:00:00Z"_s, u"2025-03-04T10:60:00Z"_s, u"2025-3-4T10:15:30Z"_s,
           u"2025-03-04T10:15:30+24:00"_s, u"２０２５-03-04T10:15:30Z"_s })
        EXPECT_EQ(parseNoteDate(text), std::nullopt) << qPrintable(text);
}

TEST(ParseNoteDateTest, ExplicitFractionRules)
{
    EXPECT_FALSE(parseRFC3339(u"2025-03-04T10:15:30.120Z", FractionalSeconds::Forbidden));
    EXPECT_FALSE(parseRFC3339(u"2025-03-04T10:15:30Z", FractionalSeconds::Required));
    EXPECT_TRUE(parseRFC3339(u"2025-03-04T10:15:30Z", FractionalSeconds::Forbidden));
}

TEST(IsoWriterTest, WritesUtcWithAndWithoutMilliseconds)
{
    const QDateTime date = inBerlin(2025, 3, 4, 11, 15).addMSecs(30'007);
    EXPECT_EQ(iso8601FractionalString(date), u"2025-03-04T10:15:30.007Z"_s);
    EXPECT_EQ(iso8601String(date), u"2025-03-04T10:15:30Z"_s);
    EXPECT_EQ(parseNoteDate(iso8601FractionalString(date)), date);
}

TEST(OrdinalStringTest, EnglishSuffixes)
{
    const std::pair<qint64, const char *> cases[]
        = { { 1, "1st" },   { 2, "2nd" },   { 3, "3rd" },     { 4, "4th" },
            { 11, "11th" }, { 12, "12th" }, { 13, "13th" },   { 21, "21st" },
            { 22, "22nd" }, { 23, "23rd" }, { 101, "101st" }, { 111, "111th" } };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(ordinalString(n), QLatin1String(text));
}

TEST(DayKeyTest, PadsAndUsesTheCalendarsZone)
{
    EXPECT_EQ(dayKey(utc(987, 6, 5, 12), berlin()), u"0987-06-05"_s);
    EXPECT_EQ(dayKey(utc(2025, 3, 4, 23, 30), berlin()), u"2025-03-05"_s);
    EXPECT_EQ(dayKey(std::nullopt, berlin()), u"2026-08-25"_s);
}

TEST(DayKeyLabelTest, ThreeNumbersWithAMonthGiveALabel)
{
    const std::pair<const char *, const char *> cases[] = {
        { "2025-03-04", "Mar 4" },   { "2025-13-04", "2025-13-04" },
        { "2025-03", "2025-03" },    { "2025--03-04", "Mar 4" },
        { "x-2025-03-04", "Mar 4" }, { "2025-03-04-07", "2025-03-04-07" },
        { "2025-+12-+09", "Dec 9" }, { "2025-00-04", "2025-00-04" },
    };
    for (const auto &[key, label] : cases)
        EXPECT_EQ(dayKeyLabel(QLatin1String(key)), QLatin1String(label)) << key;
}

TEST(RelativeDayLabelTest, TodayYesterdayThisYearAndOtherYears)
{
    const QDateTime now = inBerlin(2025, 3, 4, 15, 0);
    EXPECT_EQ(relativeDayLabel(inBerlin(2025, 3, 4, 0, 0), now, berlin()), u"Today · Mar 4"_s);
    EXPECT_EQ(relativeDayLabel(inBerlin(2025, 3, 3, 23, 59), now, berlin()),
              u"Yesterday · Mar 3"_s);
    EXPECT_EQ(relativeDayLabel(inBerlin(2025, 3, 2, 12, 0), now, berlin()), u"Mar 2"_s);
    EXPECT_EQ(relativeDayLabel(inBerlin(2024, 12, 31, 12, 0), inBerlin(2025, 1, 2, 9, 0), berlin()),
              u"Dec 31, 2024"_s);
    EXPECT_EQ(relativeDayLabel(std::nullopt, now, berlin()), u"Aug 25, 2026"_s);
}

TEST(RelativeDayLabelTest, YesterdayIsTheCalendarDayBeforeAcrossClockChanges)
{
    // `now` as the store's clock gives it, in UTC; the day before is counted in Berlin.
    struct Case
    {
        QDateTime date;
        QDateTime now;
        const char *label;
    } cases[] = {
        // Just after midnight, the day after clocks went forward: 24 hours back is two days ago.
        { inBerlin(2025, 3, 30, 12, 0), inBerlin(2025, 3, 31, 0, 30).toUTC(),
          "Yesterday · Mar 30" },
        { inBerlin(2025, 3, 29, 23, 30), inBerlin(2025, 3, 31, 0, 30).toUTC(), "Mar 29" },
        // Late on the day clocks went back: 24 hours back is still today.
        { inBerlin(2025, 10, 25, 12, 0), inBerlin(2025, 10, 26, 23, 30).toUTC(),
          "Yesterday · Oct 25" },
        { inBerlin(2025, 10, 26, 0, 10), inBerlin(2025, 10, 26, 23, 30).toUTC(), "Today · Oct 26" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(relativeDayLabel(c.date, c.now, berlin()), QString::fromUtf8(c.label))
            << qPrintable(c.date.toString(Qt::ISODate));
}

TEST(DateTimeLabelTest, OrdinalDayYearOnlyWhenItDiffers)
{
    const QDateTime now = inBerlin(2025, 6, 1, 12, 0);
    EXPECT_EQ(dateTimeLabel(inBerlin(2025, 3, 1, 0, 0), now, berlin()), u"Mar 1st, 00:00"_s);
    EXPECT_EQ(dateTimeLabel(inBerlin(2024, 11, 22, 7, 3), now, berlin()),
              u"Nov 22nd, 2024, 07:03"_s);
    EXPECT_EQ(dateTimeLabel(std::nullopt, now, berlin()), u"Aug 25th, 17:51"_s);
    EXPECT_EQ(ordinalDayLabel(inBerlin(2025, 8, 25, 9, 0), berlin()), u"Aug 25th"_s);
}

TEST(DurationTest, CompactLabel)
{
    const std::pair<std::optional<double>, const char *> cases[] = {
        { std::nullopt, "3m 46s" },
        { 0.0, "3m 46s" },
        { std::numeric_limits<double>::quiet_NaN(), "3m 46s" },
        { 0.4, "0s" },
        { 59.9, "59s" },
        { 60, "1m 0s" },
        { 226, "3m 46s" },
        { 3600, "1h 0m 0s" },
        { 3725, "1h 2m 5s" },
        { -5, "0s" },
    };
    for (const auto &[seconds, label] : cases)
        EXPECT_EQ(compactDurationLabel(seconds), QLatin1String(label)) << label;
}

TEST(DurationTest, ClockText)
{
    const std::pair<double, const char *> cases[] = {
        { -3, "0:00" },
        { std::numeric_limits<double>::quiet_NaN(), "0:00" },
        { std::numeric_limits<double>::infinity(), "0:00" },
        { 0, "0:00" },
        { 59, "0:59" },
        { 75, "1:15" },
        { 3599.9, "59:59" },
        { 3600, "1:00:00" },
        { 36125, "10:02:05" },
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(formatDuration(seconds), QLatin1String(text)) << seconds;
    EXPECT_FALSE(formatDuration(1e300).isEmpty());
}

TEST_F(ForeignLocaleAndZone, LabelsStayEnglishAndFollowTheSystemZone)
{
    // 22:30 UTC is already the next morning in Auckland.
    const QDateTime instant = utc(2025, 3, 4, 22, 30);
    EXPECT_EQ(longDateLabel(instant), u"Mar 5, 2025"_s);
    EXPECT_EQ(longDateLabel(std::nullopt), QString());
    EXPECT_EQ(dayKey(instant, NoteCalendar::current()), u"2025-03-05"_s);
    EXPECT_EQ(dateTimeLabel(instant, instant, NoteCalendar::current()), u"Mar 5th, 11:30"_s);
    EXPECT_EQ(longDateLabel(utc(987, 10, 1, 0, 0)), u"Oct 1, 0987"_s);
}
