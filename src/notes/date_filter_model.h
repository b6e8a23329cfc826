#pragma once

#include "model/note_content.h"
#include "store/date_filter.h"
#include "store/workspace_store.h"

#include <QAbstractListModel>
#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The filter a click on a day makes of the current one: a first click (or one after a complete
// range) starts a range at that day; the next one completes it, whichever way round.
DateFilter selectingDay(const DateFilter &filter, const QString &key);

// One month of the date filter's calendar, shown as whole weeks, Monday first.
struct DateFilterMonth
{
    QDate firstDay;

    struct Cell
    {
        QString key;
        int day = 0;
        bool isCurrentMonth = false;
        bool isToday = false;

        friend bool operator==(const Cell &, const Cell &) = default;
    };

    static DateFilterMonth containing(const QDateTime &date,
                                      const NoteContent::NoteCalendar &calendar);
    DateFilterMonth addingMonths(int count) const;
    QList<Cell> cells(const QDateTime &now, const NoteContent::NoteCalendar &calendar) const;
    // The month and year in the locale's own order and words ("December 2026").
    QString title(const QLocale &locale = QLocale()) const;

    friend bool operator==(const DateFilterMonth &, const DateFilterMonth &) = default;
};

// How one day of the calendar draws against the filter.
struct CalendarDayLook
{
    bool isStart = false;
    bool isEnd = false;
    bool isEndpoint = false;
    bool isInRange = false;
    bool isSingle = false;
    double leftRadius = 6;
    double rightRadius = 6;

    static CalendarDayLook of(const QString &key, const DateFilter &filter);
    friend bool operator==(const CalendarDayLook &, const CalendarDayLook &) = default;
};

// The cells of the shown month with their looks and note marks.
class CalendarMonthModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the date filter model")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        DayRole,
        IsCurrentMonthRole,
        IsTodayRole,
        HasNoteRole,
        IsEndpointRole,
        IsInRangeRole,
        LeftRadiusRole,
        RightRadiusRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        DateFilterMonth::Cell cell;
        bool hasNote = false;
        CalendarDayLook look;
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit CalendarMonthModel(QObject *parent = nullptr);
    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
};

// The date filter control and its popover: the label and look of the control, the preset chips,
// the range shown, the month shown (kept while the control lives) and its calendar. Every change
// writes the store's filter at once.
class DateFilterModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString label READ label NOTIFY filterChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY filterChanged)
    Q_PROPERTY(QString preset READ preset NOTIFY filterChanged)
    Q_PROPERTY(QString rangeStart READ rangeStart NOTIFY filterChanged)
    Q_PROPERTY(QString rangeEnd READ rangeEnd NOTIFY filterChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    Q_PROPERTY(CalendarMonthModel *cells READ cells CONSTANT)
    // The calendar is worked out only while it shows (the popover is open).
    Q_PROPERTY(bool calendarActive READ calendarActive WRITE setCalendarActive NOTIFY
                   calendarActiveChanged)

public:
    explicit DateFilterModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QString label() const;
    bool isActive() const;
    QString preset() const;
    QString rangeStart() const;
    QString rangeEnd() const;
    QString monthTitle() const { return m_month.title(); }
    CalendarMonthModel *cells() const { return m_cells; }
    bool calendarActive() const { return m_calendarActive; }
    void setCalendarActive(bool active);
    const DateFilterMonth &month() const { return m_month; }

    // A chip, by the preset's raw value ("all", "today", "yesterday", "last7", "last30").
    Q_INVOKABLE void applyPreset(const QString &preset);
    Q_INVOKABLE void shiftMonth(int count);
    // The clear badge and "Reset".
    Q_INVOKABLE void reset();
    // A click on a day of the calendar.
    Q_INVOKABLE void selectDay(const QString &key);
    // Rebuilds the calendar now (today's mark and the note marks follow the clock and notes).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void storeChanged();
    void filterChanged();
    void monthChanged();
    void calendarActiveChanged();

private:
    void setMonth(const DateFilterMonth &month);

    QPointer<WorkspaceStore> m_store;
    DateFilterMonth m_month;
    CalendarMonthModel *m_cells;
    bool m_calendarActive = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesko
