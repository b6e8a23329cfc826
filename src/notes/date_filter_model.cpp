/*
 * Turns day clicks, presets and month steps into the store's date filter, and builds the calendar
 * grid that displays it. DateFilterModel keeps no filter of its own: it writes to the store and
 * follows the store's signals to update its labels and cells. For each day, refresh joins a cell
 * from DateFilterMonth, a mark for notes created that day and a look from CalendarDayLook, then
 * hands the rows to CalendarMonthModel. Days travel as zero-padded year-month-day keys, so
 * comparing them as text also orders them by date.
 */
#include "notes/date_filter_model.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <QSet>

#include <memory>

namespace vesko {

using namespace NoteContent;

DateFilter selectingDay(const DateFilter &filter, const QString &key)
{
    DateFilter next;
    next.preset = DateFilter::Preset::custom;
    // A preset, a custom filter without a start and a complete range all begin a new range; only a
    // lone start goes on to be completed.
    if (filter.preset != DateFilter::Preset::custom || !filter.customStart || filter.customEnd) {
        next.customStart = key;
        return next;
    }
    const QString &start = *filter.customStart;
    // With a start of 2026-03-10, clicking 2026-03-05 gives 5 to 10 March. Clicking the start
    // again takes the other branch and gives a complete range of one day.
    if (key < start) {
        next.customStart = key;
        next.customEnd = start;
    } else {
        next.customStart = start;
        next.customEnd = key;
    }
    return next;
}

// ---- Month ----

DateFilterMonth DateFilterMonth::containing(const QDateTime &date, const NoteCalendar &calendar)
{
    // The month is chosen in the calendar's zone, so an instant near midnight can belong to a
    // different month than it does in UTC.
    const QDate day = calendar.inZone(date).date();
    const QDate first(day.year(), day.month(), 1, calendar.calendar);
    return { first.isValid() ? first : day };
}

DateFilterMonth DateFilterMonth::addingMonths(int count) const
{
    // The count may be negative. A result outside the range of valid dates leaves the month
    // unchanged.
    const QDate moved = firstDay.addMonths(count);
    return moved.isValid() ? DateFilterMonth { moved } : *this;
}

QList<DateFilterMonth::Cell> DateFilterMonth::cells(const QDateTime &now,
                                                    const NoteCalendar &calendar) const
{
    QList<Cell> cells;
    // A default-constructed month has no first day, as before any store is set, and yields no
    // cells.
    if (!firstDay.isValid())
        return cells;
    const QString todayKey = dayKey(now, calendar);
    // Qt counts Monday as 1 and Sunday as 7: the days shown before the 1st, weeks from Monday.
    const int leading = firstDay.dayOfWeek(calendar.calendar) - 1;
    int days = firstDay.daysInMonth(calendar.calendar);
    if (days <= 0)
        days = 30;
    // Rounds up to whole weeks. A month of 31 days starting on a Saturday has leading 5, so (31 +
    // 5 + 6) / 7 * 7 is 42 cells; 28 days starting on a Monday need just 28.
    const int count = (days + leading + 6) / 7 * 7;
    cells.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The offset is negative for the days before the 1st: with leading 5, cell 0 lies five
        // days earlier.
        const QDate date = firstDay.addDays(i - leading);
        if (!date.isValid())
            continue;
        const QCalendar::YearMonthDay parts = calendar.calendar.partsFromDate(date);
        Cell cell;
        // This text is compared with dayKey results for today's mark here and the note marks in
        // refresh, so both must keep the same format.
        cell.key = QString::asprintf("%04d-%02d-%02d", parts.year, parts.month, parts.day);
        cell.day = parts.day;
        cell.isCurrentMonth = i >= leading && i < leading + days;
        cell.isToday = cell.key == todayKey;
        cells.append(cell);
    }
    return cells;
}

QString DateFilterMonth::title(const QLocale &locale) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !generator)
        return locale.toString(firstDay, QStringLiteral("MMMM yyyy"));
    // ICU calls do nothing once status holds a failure, so the single check after the formatter is
    // built covers the pattern lookup too.
    const icu::UnicodeString pattern
        = generator->getBestPattern(icu::UnicodeString::fromUTF8("MMMMyyyy"), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return locale.toString(firstDay, QStringLiteral("MMMM yyyy"));
    // Noon in UTC of the first day, formatted in UTC: the same day whatever the zone.
    format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    const UDate instant = UDate(QDateTime(firstDay, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString text;
    format.format(instant, text);
    // Both string types hold UTF-16, so the units are copied as they are. The length is passed
    // because the ICU buffer need not be null-terminated.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ---- Day looks ----

CalendarDayLook CalendarDayLook::of(const QString &key, const DateFilter &filter)
{
    CalendarDayLook look;
    if (filter.preset == DateFilter::Preset::custom) {
        look.isStart = filter.customStart && *filter.customStart == key;
        look.isEnd = filter.customEnd && *filter.customEnd == key;
        // Strict comparisons keep the two endpoints out of the range, so a day is either an
        // endpoint or inside, not both.
        look.isInRange = filter.customStart && filter.customEnd && *filter.customStart < key
            && key < *filter.customEnd;
    }
    look.isEndpoint = look.isStart || look.isEnd;
    // A lone start counts as single while its end is still to be picked, as does a range that
    // starts and ends on the same day.
    look.isSingle = look.isStart && (look.isEnd || !filter.customEnd);
    // Corners are square where the range continues. For 5 to 10 March, the 5th has radii 6 and 0,
    // the 7th has 0 and 0, and the 10th has 0 and 6; a single day keeps 6 on both sides.
    look.leftRadius = look.isInRange || (look.isEnd && !look.isSingle) ? 0 : 6;
    look.rightRadius = look.isInRange || (look.isStart && !look.isSingle) ? 0 : 6;
    return look;
}

// ---- Calendar model ----

CalendarMonthModel::CalendarMonthModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CalendarMonthModel::setRows(QList<Row> rows)
{
    if (rows == m_rows)
        return;
    // With the same number of cells the rows are updated in place, which lets views keep their
    // delegates. A change from 35 to 42 cells, say, needs a reset.
    if (rows.size() == m_rows.size()) {
        m_rows = std::move(rows);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CalendarMonthModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CalendarMonthModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return row.cell.key;
    case Qt::DisplayRole:
    case DayRole:
        return row.cell.day;
    case IsCurrentMonthRole:
        return row.cell.isCurrentMonth;
    case IsTodayRole:
        return row.cell.isToday;
    case HasNoteRole:
        return row.hasNote;
    case IsEndpointRole:
        return row.look.isEndpoint;
    case IsInRangeRole:
        return row.look.isInRange;
    case LeftRadiusRole:
        return row.look.leftRadius;
    case RightRadiusRole:
        return row.look.rightRadius;
    }
    return {};
}

QHash<int, QByteArray> CalendarMonthModel::roleNames() const
{
    return { { KeyRole, "key" },
             { DayRole, "day" },
             { IsCurrentMonthRole, "isCurrentMonth" },
             { IsTodayRole, "isToday" },
             { HasNoteRole, "hasNote" },
             { IsEndpointRole, "isEndpoint" },
             { IsInRangeRole, "isInRange" },
             { LeftRadiusRole, "leftRadius" },
             { RightRadiusRole, "rightRadius" } };
}

// ---- Control ----

DateFilterModel::DateFilterModel(QObject *parent)
    : QObject(parent)
    , m_cells(new CalendarMonthModel(this))
{
}

void DateFilterModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    // The handles are kept because a connection to a lambda cannot be undone by naming its slot.
    // Without this the previous store would go on triggering refreshes.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        m_connections.append(connect(m_store, &WorkspaceStore::dateFilterChanged, this, [this] {
            Q_EMIT filterChanged();
            refresh();
        }));
        m_connections.append(
            connect(m_store, &WorkspaceStore::notesChanged, this, &DateFilterModel::refresh));
        // A new store brings the calendar back to the current month by that store's clock;
        // clearing the store leaves the month as it was.
        m_month = DateFilterMonth::containing(m_store->clock().now(), m_store->calendar());
        Q_EMIT monthChanged();
    }
    Q_EMIT storeChanged();
    Q_EMIT filterChanged();
    refresh();
}

QString DateFilterModel::label() const
{
    return m_store ? m_store->dateFilter().label() : DateFilter {}.label();
}

bool DateFilterModel::isActive() const
{
    return m_store && m_store->dateFilter().preset != DateFilter::Preset::all;
}

QString DateFilterModel::preset() const
{
    return DateFilter::rawValue(m_store ? m_store->dateFilter().preset : DateFilter::Preset::all);
}

QString DateFilterModel::rangeStart() const
{
    if (!m_store)
        return QStringLiteral("Anytime");
    const auto bounds
        = m_store->dateFilter().dayBounds(m_store->clock().now(), m_store->calendar());
    // A missing bound and an empty one both read as an open start.
    return bounds.first && !bounds.first->isEmpty() ? dayKeyLabel(*bounds.first)
                                                    : QStringLiteral("Anytime");
}

QString DateFilterModel::rangeEnd() const
{
    if (!m_store)
        return QStringLiteral("Today");
    const auto bounds
        = m_store->dateFilter().dayBounds(m_store->clock().now(), m_store->calendar());
    return bounds.second && !bounds.second->isEmpty() ? dayKeyLabel(*bounds.second)
                                                      : QStringLiteral("Today");
}

void DateFilterModel::setMonth(const DateFilterMonth &month)
{
    if (month == m_month)
        return;
    m_month = month;
    Q_EMIT monthChanged();
    refresh();
}

void DateFilterModel::applyPreset(const QString &raw)
{
    const std::optional<DateFilter::Preset> preset = DateFilter::presetFromRawValue(raw);
    // A custom filter needs days, which come through selectDay, so it is refused here along with
    // unknown names.
    if (!m_store || !preset || *preset == DateFilter::Preset::custom)
        return;
    DateFilter filter;
    filter.preset = *preset;
    m_store->setDateFilter(filter);
    const QDateTime now = m_store->clock().now();
    // Just the two single-day presets move the calendar. Choosing yesterday on the 1st shows the
    // previous month, while the longer presets leave the shown month alone.
    if (*preset == DateFilter::Preset::today)
        setMonth(DateFilterMonth::containing(now, m_store->calendar()));
    else if (*preset == DateFilter::Preset::yesterday)
        setMonth(DateFilterMonth::containing(now.addDays(-1), m_store->calendar()));
}

void DateFilterModel::shiftMonth(int count)
{
    setMonth(m_month.addingMonths(count));
}

void DateFilterModel::reset()
{
    // Clears the filter but not the shown month.
    if (m_store)
        m_store->setDateFilter(DateFilter {});
}

void DateFilterModel::selectDay(const QString &key)
{
    // Between the two clicks of a range, the half-made state lives in the store's filter as a
    // start without an end.
    if (m_store)
        m_store->setDateFilter(selectingDay(m_store->dateFilter(), key));
}

void DateFilterModel::setCalendarActive(bool active)
{
    if (m_calendarActive == active)
        return;
    m_calendarActive = active;
    Q_EMIT calendarActiveChanged();
    // Changes made while the calendar was inactive were skipped, so activation has to catch up. On
    // deactivation this call returns early and the old rows stay.
    refresh();
}

void DateFilterModel::refresh()
{
    if (!m_calendarActive)
        return;
    if (!m_store) {
        m_cells->setRows({});
        return;
    }
    // Collecting the days first means each cell needs one lookup instead of a pass over the notes.
    QSet<QString> noteDays;
    for (const Note &note : m_store->notes())
        noteDays.insert(dayKey(parseNoteDate(note.createdAt), m_store->calendar()));
    QList<CalendarMonthModel::Row> rows;
    const DateFilter &filter = m_store->dateFilter();
    for (const DateFilterMonth::Cell &cell :
         m_month.cells(m_store->clock().now(), m_store->calendar()))
        rows.append({ cell, noteDays.contains(cell.key), CalendarDayLook::of(cell.key, filter) });
    m_cells->setRows(std::move(rows));
}

} // namespace vesko
