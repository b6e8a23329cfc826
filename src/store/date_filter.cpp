#include "store/date_filter.h"

#include "model/note_content.h"

#include <limits>

using namespace vesko::NoteContent;

namespace vesko {

QString DateFilter::rawValue(Preset preset)
{
    switch (preset) {
    case Preset::all:
        return QStringLiteral("all");
    case Preset::today:
        return QStringLiteral("today");
    case Preset::yesterday:
        return QStringLiteral("yesterday");
    case Preset::last7:
        return QStringLiteral("last7");
    case Preset::last30:
        return QStringLiteral("last30");
    case Preset::custom:
        return QStringLiteral("custom");
    }
    return {};
}

std::optional<DateFilter::Preset> DateFilter::presetFromRawValue(QStringView raw)
{
    for (Preset preset : allPresets) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
}

QString DateFilter::presetLabel(Preset preset)
{
    switch (preset) {
    case Preset::all:
        return QStringLiteral("All dates");
    case Preset::today:
        return QStringLiteral("Today");
    case Preset::yesterday:
        return QStringLiteral("Yesterday");
    case Preset::last7:
        return QStringLiteral("Last 7 days");
    case Preset::last30:
        return QStringLiteral("Last 30 days");
    case Preset::custom:
        return QStringLiteral("Custom range");
    }
    return {};
}

QString DateFilter::label() const
{
    if (preset != Preset::custom)
        return presetLabel(preset);
    if (customStart && customEnd) {
        if (*customStart == *customEnd)
            return dayKeyLabel(*customStart);
        return dayKeyLabel(*customStart) + QStringLiteral(" \u2013 ") + dayKeyLabel(*customEnd);
    }
    if (customStart)
        return QStringLiteral("From ") + dayKeyLabel(*customStart);
    if (customEnd)
        return QStringLiteral("Until ") + dayKeyLabel(*customEnd);
    return QStringLiteral("Custom range");
}

std::pair<std::optional<QString>, std::optional<QString>>
DateFilter::dayBounds(const QDateTime &now, const NoteCalendar &calendar) const
{
    const QDateTime local = calendar.inZone(now);
    const auto daysBack = [&](int days) { return dayKey(local.addDays(-days), calendar); };
    switch (preset) {
    case Preset::all:
        return { std::nullopt, std::nullopt };
    case Preset::today:
        return { daysBack(0), daysBack(0) };
    case Preset::yesterday:
        return { daysBack(1), daysBack(1) };
    case Preset::last7:
        return { daysBack(6), daysBack(0) };
    case Preset::last30:
        return { daysBack(29), daysBack(0) };
    case Preset::custom:
        return { customStart, customEnd ? customEnd : customStart };
    }
    return { std::nullopt, std::nullopt };
}

bool DateFilter::matches(const Note &note, const QDateTime &now, const NoteCalendar &calendar) const
{
    if (preset == Preset::all)
        return true;
    return dayRange(now, calendar).contains(dayKey(parseNoteDate(note.createdAt), calendar));
}

DateFilter::DayRange DateFilter::dayRange(const QDateTime &now, const NoteCalendar &calendar) const
{
    // A custom range with only a start is that one day; dayBounds already says so.
    auto [start, end] = dayBounds(now, calendar);
    return { std::move(start), std::move(end) };
}

// ---- Creation days ----

namespace {

constexpr qint64 kMsecsPerDay = 24 * 3600 * 1000;
constexpr qint64 kJulianDayOfEpoch = 2440588; // 1970-01-01

qint64 floorDivision(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

void putDigits(QChar *at, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
}

// As NoteContent::dayKey writes it, without going through a format string for every note.
QString dayKeyOf(int year, int month, int day)
{
    if (year < 0 || year > 9999 || month < 0 || month > 99 || day < 0 || day > 99)
        return QString::asprintf("%04d-%02d-%02d", year, month, day);
    QString key(10, Qt::Uninitialized);
    QChar *at = key.data();
    putDigits(at, year, 4);
    at[4] = u'-';
    putDigits(at + 5, month, 2);
    at[7] = u'-';
    putDigits(at + 8, day, 2);
    return key;
}

} // namespace

std::optional<QDateTime> CreationDays::Day::dateTime() const
{
    if (!hasDate)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc());
}

void CreationDays::prepare(const NoteCalendar &calendar, qsizetype noteCount)
{
    const QByteArray zoneId
        = calendar.timeZone ? calendar.timeZone->id() : QTimeZone::systemTimeZoneId();
    const QString calendarName = calendar.calendar.name();
    const bool sameCalendar = zoneId == m_zoneId && calendarName == m_calendarName
        && calendar.timeZone.has_value() == m_calendar.timeZone.has_value();
    if (sameCalendar && m_days.size() <= 2 * noteCount + 64)
        return;
    m_days.clear();
    m_spans.clear();
    m_zoneId = zoneId;
    m_calendarName = calendarName;
    m_calendar = calendar;
    m_zone = calendar.timeZone ? *calendar.timeZone : QTimeZone::systemTimeZone();
}

const CreationDays::Day &CreationDays::of(const QString &createdAt)
{
    const auto found = m_days.constFind(createdAt);
    if (found != m_days.cend())
        return *found;
    Day day;
    if (const std::optional<QDateTime> date = parseNoteDate(createdAt)) {
        day.hasDate = true;
        day.instant = date->toMSecsSinceEpoch();
        const qint64 local = day.instant + qint64(offsetAt(day.instant)) * 1000;
        const qint64 days = floorDivision(local, kMsecsPerDay);
        const qint64 msecsOfDay = local - days * kMsecsPerDay;
        day.date = QDate::fromJulianDay(days + kJulianDayOfEpoch);
        const QCalendar::YearMonthDay parts = m_calendar.calendar.partsFromDate(day.date);
        if (parts.isValid()) {
            day.year = parts.year;
            day.month = parts.month;
            day.day = parts.day;
        }
        day.hour = int(msecsOfDay / (3600 * 1000));
        day.minute = int(msecsOfDay / (60 * 1000) % 60);
        day.key = dayKeyOf(day.year, day.month, day.day);
    } else {
        day.key = dayKey(std::nullopt, m_calendar);
    }
    return *m_days.insert(createdAt, std::move(day));
}

int CreationDays::offsetAt(qint64 instant)
{
    for (const Span &span : m_spans) {
        if (span.from <= instant && instant < span.to)
            return span.offsetSeconds;
    }
    // One conversion as every other date of the app makes it, then the zone's transitions around
    // it bound the stretch that keeps this offset. A zone whose rules disagree with that
    // conversion gets a stretch of one instant, so that every date is converted as before.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc());
    Span span { instant, instant + 1, m_calendar.inZone(at).offsetFromUtc() };
    if (m_zone.isValid() && m_zone.offsetFromUtc(at) == span.offsetSeconds) {
        constexpr qint64 earliest = std::numeric_limits<qint64>::min();
        constexpr qint64 latest = std::numeric_limits<qint64>::max();
        if (!m_zone.hasTransitions()) {
            span.from = earliest;
            span.to = latest;
        } else {
            const QTimeZone::OffsetData before = m_zone.previousTransition(at.addMSecs(1));
            const QTimeZone::OffsetData after = m_zone.nextTransition(at);
            span.from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : earliest;
            span.to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : latest;
            if (span.from > instant || span.to <= instant)
                span = { instant, instant + 1, span.offsetSeconds };
        }
    }
    // A handful of stretches covers an account's years; the oldest one goes first.
    if (m_spans.size() >= 16)
        m_spans.erase(m_spans.begin());
    m_spans.push_back(span);
    return span.offsetSeconds;
}

} // namespace vesko
