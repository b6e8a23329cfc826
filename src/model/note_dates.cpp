/*
 * Turns note timestamps into QDateTime values, and turns those and durations into readable text.
 * Incoming text goes through the strict RFC 3339 parser, which yields a UTC instant. Most labels
 * then take that instant through NoteCalendar::inZone() and components(), so year, month and day
 * come from the chosen zone and calendar; longDateLabel() uses the system zone instead. A missing
 * date gives a fixed text or an empty string, not an error. The functions keep no state between
 * calls, and the labels that depend on the current time take it as an argument.
 */
#include "model/note_content.h"

#include <cmath>
#include <limits>

namespace vesko::NoteContent {

using namespace Qt::StringLiterals;

namespace {

// A part stays empty when the date or the calendar cannot supply it, and the label functions then
// pick a substitute with value_or().
struct Components
{
    std::optional<int> year, month, day, hour, minute;
};

Components components(const QDateTime &date, const NoteCalendar &calendar)
{
    const QDateTime local = calendar.inZone(date);
    Components parts;
    const QDate day = local.date();
    if (day.isValid()) {
        const QCalendar::YearMonthDay ymd = calendar.calendar.partsFromDate(day);
        if (ymd.isValid()) {
            parts.year = ymd.year;
            parts.month = ymd.month;
            parts.day = ymd.day;
        }
    }
    if (local.time().isValid()) {
        parts.hour = local.time().hour();
        parts.minute = local.time().minute();
    }
    return parts;
}

// A calendar with a thirteenth month must not index past the table.
QString monthName(int month)
{
    if (month >= 1 && month <= 12)
        return QString::fromLatin1(monthAbbreviations[month - 1]);
    return QString::number(month);
}

// Reads exactly `count` ASCII digits without a bounds check, so the caller must make sure that
// from + count lies within the text.
bool digits(QStringView text, qsizetype from, qsizetype count, int &value)
{
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

QDate calendarDay(const QDateTime &instant, const NoteCalendar &calendar)
{
    return calendar.inZone(instant).date();
}

} // namespace

QDateTime NoteCalendar::inZone(const QDateTime &instant) const
{
    if (timeZone)
        return instant.toTimeZone(*timeZone);
    return instant.toLocalTime();
}

// Accepts only the full form with an upper-case T and either Z or a signed offset with a colon;
// nothing may follow it. Any other text gives nullopt, never a partly filled date.
std::optional<QDateTime> parseRFC3339(QStringView text, FractionalSeconds fraction)
{
    // 2025-03-04T10:15:30 is 19 characters; the zone adds 1 or 6.
    if (text.size() < 20)
        return std::nullopt;
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || text[4] != u'-' || !digits(text, 5, 2, month)
        || text[7] != u'-' || !digits(text, 8, 2, day) || text[10] != u'T'
        || !digits(text, 11, 2, hour) || text[13] != u':' || !digits(text, 14, 2, minute)
        || text[16] != u':' || !digits(text, 17, 2, second))
        return std::nullopt;

    qsizetype at = 19;
    int milliseconds = 0;
    if (text[at] == u'.') {
        if (fraction == FractionalSeconds::Forbidden)
            return std::nullopt;
        ++at;
        const qsizetype first = at;
        // Digits past the third are consumed but dropped, so .123456 gives 123 ms without
        // rounding. The loop further down pads short fractions, so .5 goes 5, 50, 500.
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            if (at - first < 3)
                milliseconds = milliseconds * 10 + (text[at].unicode() - u'0');
            ++at;
        }
        const qsizetype count = at - first;
        if (count == 0)
            return std::nullopt;
        for (qsizetype i = count; i < 3; ++i)
            milliseconds *= 10;
    } else if (fraction == FractionalSeconds::Required) {
        return std::nullopt;
    }

    int offsetSeconds = 0;
    if (at >= text.size())
        return std::nullopt;
    if (text[at] == u'Z') {
        ++at;
    } else if (text[at] == u'+' || text[at] == u'-') {
        int offsetHours, offsetMinutes;
        // Exactly six characters must remain, which also keeps the digit reads inside the text.
        if (text.size() - at != 6 || !digits(text, at + 1, 2, offsetHours) || text[at + 3] != u':'
            || !digits(text, at + 4, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60 * (text[at] == u'-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;

    const QDate date(year, month, day);
    // digits() lets 99 through for a two-digit field, so the ranges are checked here. QDate
    // rejects days such as 30 February, and a leap second of 60 is refused.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // An offset says how far the wall time is ahead of UTC, so it is subtracted: +02:00 is 7200
    // seconds and turns 10:15:30 into 08:15:30 UTC.
    const QDateTime wall(date, QTime(hour, minute, second, milliseconds), Qt::UTC);
    return wall.addSecs(-offsetSeconds);
}

std::optional<QDateTime> parseNoteDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return parseRFC3339(*text, FractionalSeconds::Optional);
}

QString iso8601FractionalString(const QDateTime &date)
{
    // Converts to UTC first, since the closing Z is literal text in the pattern and would
    // otherwise mislabel a time from another zone.
    return date.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzzZ"_s);
}

QString iso8601String(const QDateTime &date)
{
    return date.toUTC().toString(u"yyyy-MM-ddTHH:mm:ssZ"_s);
}

QString ordinalString(qint64 n)
{
    // The last two digits are tested first because 11, 12 and 13 take "th": 112 % 100 is 12,
    // giving 112th, while 22 falls through to 22nd.
    const qint64 hundreds = n % 100;
    const qint64 tens = n % 10;
    const char *suffix = "th";
    if (hundreds >= 11 && hundreds <= 13)
        suffix = "th";
    else if (tens == 1)
        suffix = "st";
    else if (tens == 2)
        suffix = "nd";
    else if (tens == 3)
        suffix = "rd";
    return QString::number(n) + QLatin1StringView(suffix);
}

QString dayKey(const std::optional<QDateTime> &date, const NoteCalendar &calendar)
{
    if (!date)
        return u"2026-08-25"_s;
    const Components parts = components(*date, calendar);
    return QString::asprintf("%04d-%02d-%02d", parts.year.value_or(0), parts.month.value_or(0),
                             parts.day.value_or(0));
}

// Returns the key unchanged unless it yields exactly three numbers with a month from 1 to 12. The
// year is read but not shown, and the day loses its padding, so 04 becomes 4.
QString dayKeyLabel(const QString &key)
{
    QList<qint64> numbers;
    for (QStringView piece : QStringView(key).split(u'-', Qt::SkipEmptyParts)) {
        QStringView body = piece.startsWith(u'+') ? piece.mid(1) : piece;
        if (body.isEmpty())
            continue;
        bool isNumber = true;
        qint64 value = 0;
        for (QChar c : body) {
            // The bound leaves room for value * 10 plus a digit up to 9, so the sum cannot
            // overflow; a number that is too long is skipped like a piece with letters.
            if (c < u'0' || c > u'9' || value > (std::numeric_limits<qint64>::max() - 9) / 10) {
                isNumber = false;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (isNumber)
            numbers.append(value);
    }
    if (numbers.size() != 3 || numbers.at(1) < 1 || numbers.at(1) > 12)
        return key;
    return monthName(int(numbers.at(1))) + u' ' + QString::number(numbers.at(2));
}

QString relativeDayLabel(const std::optional<QDateTime> &date, const QDateTime &now,
                         const NoteCalendar &calendar)
{
    if (!date)
        return u"Aug 25, 2026"_s;
    const Components parts = components(*date, calendar);
    const QString base
        = monthName(parts.month.value_or(1)) + u' ' + QString::number(parts.day.value_or(1));
    const QDate day = calendarDay(*date, calendar);
    const QDate today = calendarDay(now, calendar);
    if (day == today)
        return u"Today · "_s + base;
    // The day before today in the calendar's zone: stepping the instant back 24 hours would land
    // on the wrong day next to a daylight-saving change.
    if (day == today.addDays(-1))
        return u"Yesterday · "_s + base;
    if (parts.year == components(now, calendar).year)
        return base;
    return base + u", "_s + QString::number(parts.year.value_or(0));
}

QString dateTimeLabel(const std::optional<QDateTime> &date, const QDateTime &now,
                      const NoteCalendar &calendar)
{
    if (!date)
        return u"Aug 25th, 17:51"_s;
    const Components parts = components(*date, calendar);
    QString yearPart;
    if (!parts.year || parts.year != components(now, calendar).year)
        yearPart = u", "_s + QString::number(parts.year.value_or(0));
    return monthName(parts.month.value_or(1)) + u' ' + ordinalString(parts.day.value_or(1))
        + yearPart + u", "_s
        + QString::asprintf("%02d:%02d", parts.hour.value_or(0), parts.minute.value_or(0));
}

QString ordinalDayLabel(const QDateTime &date, const NoteCalendar &calendar)
{
    const Components parts = components(date, calendar);
    return monthName(parts.month.value_or(1)) + u' ' + ordinalString(parts.day.value_or(1));
}

namespace {

// Whole seconds, the fraction dropped; values past the 64-bit range stop at its end.
qint64 wholeSeconds(double seconds)
{
    // The literal below rounds to 2^63 as a double, one more than qint64 can hold, so the cast is
    // reached only by values that fit. Callers have already ruled out negative and non-finite
    // input.
    const double truncated = std::trunc(seconds);
    if (truncated >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(truncated);
}

} // namespace

QString compactDurationLabel(std::optional<double> seconds)
{
    // Zero, missing and unreadable durations share one fixed label; a negative one counts as 0.
    if (!seconds || *seconds == 0 || !std::isfinite(*seconds))
        return u"3m 46s"_s;
    // 3725 seconds give 3725 / 3600 = 1, then 125 / 60 = 2 with 5 left over: 1h 2m 5s. A fraction
    // such as 0.4 is not zero, so it comes out as 0s.
    const qint64 s = *seconds < 0 ? 0 : wholeSeconds(*seconds);
    const qint64 m = (s % 3600) / 60;
    const qint64 r = s % 60;
    if (s >= 3600)
        return QString::number(s / 3600) + u"h "_s + QString::number(m) + u"m "_s
            + QString::number(r) + u's';
    if (s < 60)
        return QString::number(r) + u's';
    return QString::number(m) + u"m "_s + QString::number(r) + u's';
}

// Clock form: 65 becomes 1:05 and 3725 becomes 1:02:05. Unlike compactDurationLabel(), zero and
// non-finite values give 0:00 here, not a fixed label.
QString formatDuration(double seconds)
{
    const qint64 s = (!std::isfinite(seconds) || seconds < 0) ? 0 : wholeSeconds(seconds);
    const qint64 m = (s % 3600) / 60;
    const qint64 r = s % 60;
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", m, r);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, m, r);
}

QString longDateLabel(const std::optional<QDateTime> &date)
{
    if (!date)
        return {};
    const QDate day = date->toLocalTime().date();
    return monthName(day.month()) + u' ' + QString::number(day.day()) + u", "_s
        + QString::asprintf("%04d", day.year());
}

} // namespace vesko::NoteContent
