#pragma once

#include "model/calendar_event_output.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

// The local start of a calendar invitation ("YYYY-MM-DDTHH:MM" beside a zone identifier) and the
// texts made from an invitation. Pure functions; the texts are English whatever the locale.
namespace vesko::InviteFormatting {

struct LocalParts
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;

    friend bool operator==(const LocalParts &, const LocalParts &) = default;
};

// The first 16 characters of the text (spaces and tabs trimmed first) as a real local time; none
// for anything else, including the thirtieth of February.
std::optional<LocalParts> localParts(QStringView text);
// The ASCII digits of characters [from, to) as a decimal number; none when any is no digit.
std::optional<int> digits(QStringView characters, qsizetype from, qsizetype to);

// The local timestamp as an instant in the named zone. A wall time that a daylight-saving change
// skips reads with the offset in force before it (so 02:30 becomes 03:30), and one that the
// change repeats is its first occurrence: a usable start always gives a date.
std::optional<QDateTime> localDate(QStringView timestamp, const QString &timeZone);
std::optional<QDateTime> localDate(const LocalParts &parts, const QTimeZone &zone);
LocalParts localParts(const QDateTime &date, const QTimeZone &timeZone);
QString localTimestamp(const LocalParts &parts);
// The zone of an identifier; none when it names no zone.
std::optional<QTimeZone> zone(const QString &identifier);

// A date pattern (ICU's syntax) formatted with the locale "en_US_POSIX", the Gregorian calendar
// and the given zone.
class DateFormatter
{
public:
    QString string(const QDateTime &date) const;

private:
    friend DateFormatter formatter(const QString &pattern, const QTimeZone &timeZone);
    std::shared_ptr<void> m_format; // ICU's UDateFormat, an opaque handle
};

DateFormatter formatter(const QString &pattern, const QTimeZone &timeZone);

// "Wed, Mar 4, 3:00 – 3:30 PM PST"; the start as written and the zone in brackets when either
// cannot be read.
QString whenText(const CalendarEventOutput &event);
// Title, time line, guests, place and description, one to a line.
QString summary(const CalendarEventOutput &event);
QList<qint64> durationChoices(qint64 including);
QString durationLabel(qint64 minutes);

} // namespace vesko::InviteFormatting
