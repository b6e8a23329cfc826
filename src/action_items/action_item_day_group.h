#pragma once

#include "action_items/enriched_action_item.h"
#include "model/note_content.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vesko {

// One day of the hub's list: the meetings held that day, each with its visible items, and the
// captions the list shows for it. Days, meetings and captions are computed afresh from the
// visible items whenever the items, the search or the filter change.
struct ActionItemDayGroup
{
    struct Meeting
    {
        QString noteId;
        QString noteTitle;
        std::optional<QDateTime> startedAt;
        QList<EnrichedActionItem> items;

        // "h:mm a" ("12:05 AM") in the calendar's zone; none without a date.
        static std::optional<QString> timeLabel(const std::optional<QDateTime> &date,
                                                const NoteContent::NoteCalendar &calendar);

        friend bool operator==(const Meeting &, const Meeting &) = default;
    };

    QString key; // "2024-03-07", or "unknown" for items whose meeting date cannot be read
    std::optional<QDateTime> date;
    QList<Meeting> meetings;
    int total = 0;
    int doneCount = 0;

    // Days newest first, the undated ones last; in each day its meetings newest first and, in
    // each meeting, the open items before the done ones. The done state is the stored one.
    static QList<ActionItemDayGroup> groups(const QList<EnrichedActionItem> &items,
                                            const NoteContent::NoteCalendar &calendar);

    // The same grouping as positions in a list of items, for a list that regroups on every
    // keystroke and must not copy its items: `visible` are the positions to group, in order.
    struct Placement
    {
        struct Meeting
        {
            std::optional<QDateTime> startedAt;
            QList<qsizetype> items;
        };
        QString key;
        std::optional<QDateTime> date;
        QList<Meeting> meetings;
        int total = 0;
        int doneCount = 0;
    };
    // The day of each creation text, read once: the texts of many items are the same.
    struct DayOfDate
    {
        std::optional<QDateTime> date;
        QString key;
    };
    using DayCache = QHash<QString, DayOfDate>;
    static QList<Placement> place(const QList<EnrichedActionItem> &items,
                                  const QList<qsizetype> &visible,
                                  const NoteContent::NoteCalendar &calendar, DayCache &days);
    static QString dayKey(const std::optional<QDateTime> &date,
                          const NoteContent::NoteCalendar &calendar);
    // Calendar days from the date's day to now's; negative for a later day.
    static int daysBefore(const QDateTime &date, const QDateTime &now,
                          const NoteContent::NoteCalendar &calendar);
    // "Undated", "Today", "Yesterday", a weekday, or "Mon, Mar 4" (with ", 2024" in another year).
    static QString title(const std::optional<QDateTime> &date, const QDateTime &now,
                         const NoteContent::NoteCalendar &calendar);
    // "Mar 4" beside the title of a day of the last week; none otherwise.
    static std::optional<QString> dateCaption(const std::optional<QDateTime> &date,
                                              const QDateTime &now,
                                              const NoteContent::NoteCalendar &calendar);
    // The date in an ICU pattern, with the fixed "en_US_POSIX" locale in the calendar's zone.
    static QString formatted(const QDateTime &date, const QString &pattern,
                             const NoteContent::NoteCalendar &calendar);

    // "All done", "3 items", "1 item" or "1 of 3 done".
    QString progressLabel() const;

    friend bool operator==(const ActionItemDayGroup &, const ActionItemDayGroup &) = default;
};

} // namespace vesko
