#include "act/plan_date_picker.h"

#include <QDate>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace vesko {

namespace {

QDate readDay(const QString &text)
{
    return QDate::fromString(text, u"yyyy-MM-dd"_s);
}

} // namespace

ActPlanDatePicker::ActPlanDatePicker(QObject *parent)
    : QObject(parent)
    , m_cells(new CalendarMonthModel(this))
{
    showDayMonth();
}

void ActPlanDatePicker::setDay(const QString &day)
{
    if (m_day == day)
        return;
    m_day = day;
    Q_EMIT dayChanged();
    showDayMonth();
}

QString ActPlanDatePicker::dayLabel() const
{
    const QDate date = readDay(m_day);
    if (!date.isValid())
        return {};
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, u"ddd, MMM d, yyyy"_s);
}

QString ActPlanDatePicker::monthTitle() const
{
    return m_month.title();
}

void ActPlanDatePicker::showDayMonth()
{
    const QDate date = readDay(m_day);
    const QDate first = date.isValid()
        ? QDate(date.year(), date.month(), 1)
        : DateFilterMonth::containing(m_clock->now(), m_calendar).firstDay;
    m_month = DateFilterMonth { first };
    Q_EMIT monthChanged();
    refresh();
}

void ActPlanDatePicker::shiftMonth(int count)
{
    m_month = m_month.addingMonths(count);
    Q_EMIT monthChanged();
    refresh();
}

void ActPlanDatePicker::pick(const QString &key)
{
    const QDate date = readDay(key);
    if (date.isValid())
        Q_EMIT picked(date.year(), date.month(), date.day());
}

void ActPlanDatePicker::refresh()
{
    QList<CalendarMonthModel::Row> rows;
    for (const DateFilterMonth::Cell &cell : m_month.cells(m_clock->now(), m_calendar)) {
        CalendarDayLook look;
        look.isEndpoint = look.isStart = look.isEnd = look.isSingle = cell.key == m_day;
        rows.append({ cell, false, look });
    }
    m_cells->setRows(std::move(rows));
}

} // namespace vesko
