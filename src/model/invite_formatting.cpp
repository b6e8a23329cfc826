#include "model/invite_formatting.h"

#include "model/user_characters.h"
#include "model/wire_reader.h"

#include <unicode/udat.h>

#include <algorithm>

namespace vesko::InviteFormatting {

using namespace Qt::StringLiterals;

namespace {

// Durations are clamped when read; an edited one may be anything, and no end may overflow.
constexpr qint64 longestDurationMinutes = 1'000'000'000;

// Proleptic Gregorian, with a year 0 as the calendar of the service's clients has one.
bool isRealDay(int year, int month, int day)
{
    static constexpr int lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = month == 2 && leap ? 29 : lengths[month - 1];
    return day >= 1 && day <= length;
}

// Qt counts no year 0: the year before 1 is -1.
QDate gregorianDay(const LocalParts &parts)
{
    return QDate(parts.year <= 0 ? parts.year - 1 : parts.year, parts.month, parts.day);
}

} // namespace

std::optional<int> digits(QStringView characters, qsizetype from, qsizetype to)
{
    if (from < 0 || to > characters.size() || from >= to)
        return std::nullopt;
    int value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = characters[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<LocalParts> localParts(QStringView text)
{
    const QString trimmed = trimmedOfSpaces(text);
    // Read by user-perceived characters: a digit that carries a combining mark is no digit.
    const QString head = firstCharacters(trimmed, 16);
    if (head.size() != 16 || characterCount(head) != 16)
        return std::nullopt;
    if (head[4] != u'-' || head[7] != u'-' || head[10] != u'T' || head[13] != u':')
        return std::nullopt;
    const auto year = digits(head, 0, 4);
    const auto month = digits(head, 5, 7);
    const auto day = digits(head, 8, 10);
    const auto hour = digits(head, 11, 13);
    const auto minute = digits(head, 14, 16);
    if (!year || !month || !day || !hour || !minute)
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59)
        return std::nullopt;
    if (!isRealDay(*year, *month, *day))
        return std::nullopt;
    return LocalParts { *year, *month, *day, *hour, *minute };
}

std::optional<QTimeZone> zone(const QString &identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    QTimeZone zone(identifier.toUtf8());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

std::optional<QDateTime> localDate(const LocalParts &parts, const QTimeZone &zone)
{
    const QDate day = gregorianDay(parts);
    const QTime time(parts.hour, parts.minute);
    if (!day.isValid() || !time.isValid() || !zone.isValid())
        return std::nullopt;
    // The wall time read as if it were UTC, then shifted by each offset the zone has around it;
    // the earliest shift that shows the same wall time in the zone wins.
    const QDateTime asUtc(day, time, Qt::UTC);
    const int before = zone.offsetFromUtc(asUtc.addDays(-1));
    const int candidates[]
        = { before, zone.offsetFromUtc(asUtc), zone.offsetFromUtc(asUtc.addDays(1)) };
    std::optional<QDateTime> best;
    for (int offset : candidates) {
        const QDateTime instant = asUtc.addSecs(-offset);
        const QDateTime local = instant.toTimeZone(zone);
        if (local.date() == day && local.time() == time && (!best || instant < *best))
            best = instant;
    }
    if (!best)
        best = asUtc.addSecs(-before); // inside a gap
    return best->toTimeZone(zone);
}

std::optional<QDateTime> localDate(QStringView timestamp, const QString &timeZone)
{
    const std::optional<LocalParts> parts = localParts(timestamp);
    if (!parts)
        return std::nullopt;
    const std::optional<QTimeZone> found = zone(timeZone);
    if (!found)
        return std::nullopt;
    return localDate(*parts, *found);
}

LocalParts localParts(const QDateTime &date, const QTimeZone &timeZone)
{
    const QDateTime local = date.toTimeZone(timeZone);
    LocalParts parts;
    if (local.date().isValid()) {
        parts.year = local.date().year();
        parts.month = local.date().month();
        parts.day = local.date().day();
    }
    if (local.time().isValid()) {
        parts.hour = local.time().hour();
        parts.minute = local.time().minute();
    }
    return parts;
}

QString localTimestamp(const LocalParts &parts)
{
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d", parts.year, parts.month, parts.day,
                             parts.hour, parts.minute);
}

DateFormatter formatter(const QString &pattern, const QTimeZone &timeZone)
{
    const QString zoneId = QString::fromUtf8(timeZone.id());
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat *format = udat_open(
        UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX@calendar=gregorian",
        reinterpret_cast<const UChar *>(zoneId.utf16()), int32_t(zoneId.size()),
        reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()), &status);
    DateFormatter result;
    if (U_SUCCESS(status) && format)
        result.m_format.reset(static_cast<void *>(format),
                              [](void *handle) { udat_close(static_cast<UDateFormat *>(handle)); });
    else if (format)
        udat_close(format);
    return result;
}

QString DateFormatter::string(const QDateTime &date) const
{
    if (!m_format || !date.isValid())
        return {};
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const auto *format = static_cast<const UDateFormat *>(m_format.get());
    const int32_t length = udat_format(format, UDate(date.toMSecsSinceEpoch()), buffer,
                                       int32_t(std::size(buffer)), nullptr, &status);
    if (U_FAILURE(status) || length > int32_t(std::size(buffer)))
        return {};
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

QString whenText(const CalendarEventOutput &event)
{
    const std::optional<QTimeZone> eventZone = zone(event.timeZone);
    const std::optional<QDateTime> start
        = eventZone ? localDate(event.start, event.timeZone) : std::nullopt;
    if (!start)
        return QString(event.start).replace(u'T', u' ') + u" ("_s + event.timeZone + u')';
    const qint64 minutes
        = std::clamp(event.durationMinutes, -longestDurationMinutes, longestDurationMinutes);
    const QDateTime end = start->addSecs(minutes * 60);

    const DateFormatter day = formatter(u"EEE, MMM d"_s, *eventZone);
    const DateFormatter timeWithHalf = formatter(u"h:mm a"_s, *eventZone);
    const DateFormatter time = formatter(u"h:mm"_s, *eventZone);
    const DateFormatter half = formatter(u"a"_s, *eventZone);
    const DateFormatter zoneName = formatter(u"zzz"_s, *eventZone);

    const QString dash = u" \u2013 "_s;
    QString range;
    if (day.string(*start) != day.string(end))
        range = day.string(*start) + u", "_s + timeWithHalf.string(*start) + dash + day.string(end)
            + u", "_s + timeWithHalf.string(end);
    else if (half.string(*start) != half.string(end))
        range = day.string(*start) + u", "_s + timeWithHalf.string(*start) + dash
            + timeWithHalf.string(end);
    else
        range
            = day.string(*start) + u", "_s + time.string(*start) + dash + timeWithHalf.string(end);
    return range + u' ' + zoneName.string(*start);
}

QString summary(const CalendarEventOutput &event)
{
    QStringList lines { event.title, whenText(event) };
    if (!event.attendees.isEmpty())
        lines.append(u"Guests: "_s + event.attendees.join(u", "_s));
    if (event.location)
        lines.append(u"Where: "_s + *event.location);
    else if (event.videoCall)
        lines.append(u"Where: Video call"_s);
    if (!event.description.isEmpty())
        lines.append(u'\n' + event.description);
    return lines.join(u'\n');
}

QList<qint64> durationChoices(qint64 including)
{
    QList<qint64> choices { 15, 30, 45, 60, 90, 120 };
    if (!choices.contains(including)) {
        choices.append(including);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}

QString durationLabel(qint64 minutes)
{
    if (minutes <= 59)
        return QString::number(minutes) + u" min"_s;
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + u" h"_s;
    return QString::number(minutes / 60) + u" h "_s + QString::number(minutes % 60) + u" min"_s;
}

} // namespace vesko::InviteFormatting
