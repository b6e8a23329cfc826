#pragma once

#include "model/note_content.h"
#include "model/note_record.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>
#include <vector>

namespace vesko {

// The day range the notes list is narrowed to. Days are day keys ("2026-03-02"), so that the
// comparison of two days is a comparison of texts.
struct DateFilter
{
    enum class Preset { all, today, yesterday, last7, last30, custom };
    static constexpr Preset allPresets[] = { Preset::all,   Preset::today,  Preset::yesterday,
                                             Preset::last7, Preset::last30, Preset::custom };

    Preset preset = Preset::all;
    std::optional<QString> customStart;
    std::optional<QString> customEnd;

    static QString rawValue(Preset preset);
    static std::optional<Preset> presetFromRawValue(QStringView raw);
    // The label of a preset in a menu; the custom one is "Custom range".
    static QString presetLabel(Preset preset);

    QString label() const;
    // (start, end) as day keys of the calendar's days.
    std::pair<std::optional<QString>, std::optional<QString>>
    dayBounds(const QDateTime &now, const NoteContent::NoteCalendar &calendar) const;
    bool matches(const Note &note, const QDateTime &now,
                 const NoteContent::NoteCalendar &calendar) const;

    // The filter's days, worked out once for a pass over many notes.
    struct DayRange
    {
        std::optional<QString> start;
        std::optional<QString> end;
        bool contains(const QString &dayKey) const
        {
            return !start || !end || (*start <= dayKey && dayKey <= *end);
        }
    };
    DayRange dayRange(const QDateTime &now, const NoteContent::NoteCalendar &calendar) const;

    friend bool operator==(const DateFilter &, const DateFilter &) = default;
};

// What the creation texts of notes say, each text read once: its instant and, in one calendar, its
// day and time of day. Entries are keyed by the text itself, so a note whose date is edited is read
// anew, and the local parts are read again when the calendar or the system's zone changes. Reading
// every note's date on each redraw or filter pass would cost more than the rest of the pass.
class CreationDays
{
public:
    struct Day
    {
        bool hasDate = false;
        qint64 instant = 0; // milliseconds since the epoch
        QDate date; // the day in the calendar's zone
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        QString key; // NoteContent::dayKey of the date

        std::optional<QDateTime> dateTime() const;
    };

    // Starts a pass in `calendar` over an account of `noteCount` notes: what was read in another
    // calendar or zone is dropped, and so is everything once far more texts are kept than notes.
    void prepare(const NoteContent::NoteCalendar &calendar, qsizetype noteCount);
    // The day of a creation text, in the calendar of the last prepare().
    const Day &of(const QString &createdAt);
    qsizetype size() const { return m_days.size(); }

private:
    // A stretch of time over which the calendar's zone keeps one offset from UTC.
    struct Span
    {
        qint64 from = 0;
        qint64 to = 0;
        int offsetSeconds = 0;
    };
    int offsetAt(qint64 instant);

    NoteContent::NoteCalendar m_calendar;
    QByteArray m_zoneId;
    QString m_calendarName;
    QTimeZone m_zone;
    std::vector<Span> m_spans;
    QHash<QString, Day> m_days;
};

} // namespace vesko
