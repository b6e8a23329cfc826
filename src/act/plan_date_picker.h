#pragma once

#include "model/note_content.h"
#include "notes/date_filter_model.h"
#include "platform/clock.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The month grid behind a plan card's date field: the notes calendar's month of whole weeks,
// the picked day marked. The day is a wall-clock "YYYY-MM-DD" of whatever zone the caller means;
// picking hands the day's numbers back and changes nothing here.
class ActPlanDatePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString day READ day WRITE setDay NOTIFY dayChanged)
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY dayChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    Q_PROPERTY(vesko::CalendarMonthModel *cells READ cells CONSTANT)

public:
    explicit ActPlanDatePicker(QObject *parent = nullptr);

    void setClock(Clock *clock) { m_clock = clock; }

    QString day() const { return m_day; }
    void setDay(const QString &day);
    // "Wed, Mar 4, 2026"; empty when the day does not read.
    QString dayLabel() const;
    QString monthTitle() const;
    CalendarMonthModel *cells() const { return m_cells; }

    // Shows the month of the day (today's without one).
    Q_INVOKABLE void showDayMonth();
    Q_INVOKABLE void shiftMonth(int count);
    Q_INVOKABLE void pick(const QString &key);

Q_SIGNALS:
    void dayChanged();
    void monthChanged();
    void picked(int year, int month, int day);

private:
    void refresh();

    QString m_day;
    DateFilterMonth m_month;
    NoteContent::NoteCalendar m_calendar;
    Clock *m_clock = Clock::system();
    CalendarMonthModel *m_cells;
};

} // namespace vesko
