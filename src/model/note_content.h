#pragma once

#include "model/note_record.h"

#include <QCalendar>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// The date, duration, Markdown and export rules that many screens share. Pure functions: every
// bad or missing input has a defined result, and none of them fails.
namespace vesko::NoteContent {

// ---- Dates and durations ----

// The user's calendar and time zone, passed in by callers so that tests can pin both.
struct NoteCalendar
{
    QCalendar calendar = QCalendar(QCalendar::System::Gregorian);
    std::optional<QTimeZone> timeZone; // none: the system's zone as it is at the call

    static NoteCalendar current() { return {}; }
    QDateTime inZone(const QDateTime &instant) const;
};

// English month abbreviations, whatever the locale.
inline constexpr const char *monthAbbreviations[12]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

enum class FractionalSeconds { Required, Forbidden, Optional };

// A strict RFC 3339 internet date-time: "YYYY-MM-DDTHH:MM:SS", optional fraction, then "Z" or a
// signed "HH:MM" offset. Date-only or zone-less text, blanks, a lower-case "t" or "z" and
// out-of-range fields give none. The zone in the text decides the instant.
std::optional<QDateTime> parseRFC3339(QStringView text, FractionalSeconds fraction);

// The service's dates: with fractional seconds, else without; none for a missing or empty text.
std::optional<QDateTime> parseNoteDate(const std::optional<QString> &text);

// "2025-03-04T10:15:30.123Z": UTC with milliseconds.
QString iso8601FractionalString(const QDateTime &date);
// "2025-03-04T10:15:30Z": UTC, whole seconds.
QString iso8601String(const QDateTime &date);

QString ordinalString(qint64 n);
QString dayKey(const std::optional<QDateTime> &date, const NoteCalendar &calendar);
QString dayKeyLabel(const QString &key);
QString relativeDayLabel(const std::optional<QDateTime> &date, const QDateTime &now,
                         const NoteCalendar &calendar);
QString dateTimeLabel(const std::optional<QDateTime> &date, const QDateTime &now,
                      const NoteCalendar &calendar);
QString ordinalDayLabel(const QDateTime &date, const NoteCalendar &calendar);
QString compactDurationLabel(std::optional<double> seconds);
QString formatDuration(double seconds);
// "Mar 4, 2025" in the system's current time zone; empty for no date.
QString longDateLabel(const std::optional<QDateTime> &date);

// ---- Note text and export ----

QString cleanActionItemText(const std::optional<QString> &text);
QString stripMarkdownForPreview(const QString &text);
QString notePreviewText(const std::optional<QString> &markdown, const QString &fallback);
QString bodyMarkdown(const Note &note);
QString markdownExport(const Note &note);
QString stripMarkdownForExport(const QString &text);
QString plainTextExport(const Note &note);
QString exportFileName(const std::optional<QString> &title);
// Renames a whole word (not inside a longer word), case-sensitively and literally.
QString replaceWholeWord(const QString &markdown, const QString &oldWord, const QString &newWord);
// Ticks or unticks a task line ("- [ ] text" or "* [x] text") of `itemText`, ignoring case: the
// lines whose whole text it is, then those whose text starts with it, and of these the one at
// `occurrence`, the item's position among the note's items of the same text.
QString toggleChecklistItem(const QString &markdown, const QString &itemText, bool done,
                            qsizetype occurrence = 0);

} // namespace vesko::NoteContent
