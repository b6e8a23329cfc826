#include "action_items/action_item_day_group.h"

#include <QHash>
#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace vesko {

using NoteContent::NoteCalendar;

namespace {

QDate dayOf(const QDateTime &date, const NoteCalendar &calendar)
{
    return calendar.inZone(date).date();
}

bool newerFirst(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (a && b)
        return *a > *b;
    return a.has_value() && !b.has_value();
}

QByteArray zoneId(const NoteCalendar &calendar)
{
    return calendar.timeZone ? calendar.timeZone->id() : QTimeZone::systemTimeZoneId();
}

} // namespace

QString ActionItemDayGroup::dayKey(const std::optional<QDateTime> &date,
                                   const NoteCalendar &calendar)
{
    if (!date)
        return QStringLiteral("unknown");
    const QCalendar::YearMonthDay parts = calendar.calendar.partsFromDate(dayOf(*date, calendar));
    return QString::asprintf("%04d-%02d-%02d", parts.isValid() ? parts.year : 0,
                             parts.isValid() ? parts.month : 0, parts.isValid() ? parts.day : 0);
}

int ActionItemDayGroup::daysBefore(const QDateTime &date, const QDateTime &now,
                                   const NoteCalendar &calendar)
{
    const QDate from = dayOf(date, calendar);
    const QDate to = dayOf(now, calendar);
    if (!from.isValid() || !to.isValid())
        return 0;
    return int(from.daysTo(to));
}

QString ActionItemDayGroup::formatted(const QDateTime &date, const QString &pattern,
                                      const NoteCalendar &calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    icu::SimpleDateFormat format(
        icu::UnicodeString(reinterpret_cast<const UChar *>(pattern.utf16()),
                           int32_t(pattern.size())),
        posix, status);
    if (U_FAILURE(status))
        return {};
    const QByteArray zone = zoneId(calendar);
    format.adoptTimeZone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zone.constData(), int32_t(zone.size())))));
    icu::UnicodeString text;
    format.format(UDate(date.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString ActionItemDayGroup::title(const std::optional<QDateTime> &date, const QDateTime &now,
                                  const NoteCalendar &calendar)
{
    if (!date)
        return QStringLiteral("Undated");
    const int days = daysBefore(*date, now, calendar);
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days >= 2 && days <= 6)
        return formatted(*date, QStringLiteral("EEEE"), calendar);
    const bool sameYear = dayOf(*date, calendar).year() == dayOf(now, calendar).year();
    return formatted(*date,
                     sameYear ? QStringLiteral("EEE, MMM d") : QStringLiteral("EEE, MMM d, yyyy"),
                     calendar);
}

std::optional<QString> ActionItemDayGroup::dateCaption(const std::optional<QDateTime> &date,
                                                       const QDateTime &now,
                                                       const NoteCalendar &calendar)
{
    if (!date)
        return std::nullopt;
    const int days = daysBefore(*date, now, calendar);
    if (days < 0 || days > 6)
        return std::nullopt;
    return formatted(*date, QStringLiteral("MMM d"), calendar);
}

std::optional<QString> ActionItemDayGroup::Meeting::timeLabel(const std::optional<QDateTime> &date,
                                                              const NoteCalendar &calendar)
{
    if (!date)
        return std::nullopt;
    return formatted(*date, QStringLiteral("h:mm a"), calendar);
}

QString ActionItemDayGroup::progressLabel() const
{
    if (total > 0 && doneCount == total)
        return QStringLiteral("All done");
    if (doneCount == 0)
        return QString::number(total)
            + (total == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
    return QString::number(doneCount) + QStringLiteral(" of ") + QString::number(total)
        + QStringLiteral(" done");
}

QList<ActionItemDayGroup::Placement>
ActionItemDayGroup::place(const QList<EnrichedActionItem> &items, const QList<qsizetype> &visible,
                          const NoteCalendar &calendar, DayCache &days)
{
    QHash<QString, qsizetype> groupIndex;
    QList<Placement> result;
    for (const qsizetype position : visible) {
        const EnrichedActionItem &item = items.at(position);
        auto day = days.constFind(item.noteDate);
        if (day == days.cend()) {
            const std::optional<QDateTime> date = NoteContent::parseNoteDate(item.noteDate);
            day = days.insert(item.noteDate, DayOfDate { date, dayKey(date, calendar) });
        }
        auto index = groupIndex.constFind(day->key);
        if (index == groupIndex.cend()) {
            Placement group;
            group.key = day->key;
            group.date = day->date;
            result.append(std::move(group));
            index = groupIndex.insert(day->key, result.size() - 1);
        }
        Placement &group = result[*index];
        auto meeting = std::find_if(group.meetings.begin(), group.meetings.end(),
                                    [&](const Placement::Meeting &m) {
                                        return items.at(m.items.constFirst()).noteId == item.noteId;
                                    });
        if (meeting != group.meetings.end())
            meeting->items.append(position);
        else
            group.meetings.append(Placement::Meeting { day->date, { position } });
        ++group.total;
        if (item.isStoredDone())
            ++group.doneCount;
    }
    for (Placement &group : result) {
        std::stable_sort(group.meetings.begin(), group.meetings.end(),
                         [](const Placement::Meeting &a, const Placement::Meeting &b) {
                             return newerFirst(a.startedAt, b.startedAt);
                         });
        for (Placement::Meeting &meeting : group.meetings) {
            std::stable_partition(
                meeting.items.begin(), meeting.items.end(),
                [&](qsizetype position) { return !items.at(position).isStoredDone(); });
        }
    }
    std::stable_sort(result.begin(), result.end(), [](const Placement &a, const Placement &b) {
        return newerFirst(a.date, b.date);
    });
    return result;
}

QList<ActionItemDayGroup> ActionItemDayGroup::groups(const QList<EnrichedActionItem> &items,
                                                     const NoteCalendar &calendar)
{
    QList<qsizetype> every(items.size());
    std::iota(every.begin(), every.end(), qsizetype(0));
    DayCache days;
    QList<ActionItemDayGroup> result;
    for (const Placement &placed : place(items, every, calendar, days)) {
        ActionItemDayGroup group { placed.key, placed.date, {}, placed.total, placed.doneCount };
        for (const Placement::Meeting &placedMeeting : placed.meetings) {
            const EnrichedActionItem &first = items.at(placedMeeting.items.constFirst());
            Meeting meeting { first.noteId, first.noteTitle, placedMeeting.startedAt, {} };
            for (const qsizetype position : placedMeeting.items)
                meeting.items.append(items.at(position));
            group.meetings.append(std::move(meeting));
        }
        result.append(std::move(group));
    }
    return result;
}

} // namespace vesko
