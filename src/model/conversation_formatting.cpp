/*
 * Turns conversation data into what a chat history and message view display: dated sections,
 * search results, titles, time labels and message pieces. Date labels go through components(),
 * which converts a moment into the given calendar and zone, while grouping and the choice between
 * time and date compare with the start of the current day. The current time is passed in, so the
 * same arguments give the same label. Text helpers clean or cut their input and return new
 * strings.
 */
#include "model/conversation_formatting.h"

#include "model/icu_regex.h"
#include "model/user_characters.h"
#include "model/wire_reader.h"

#include <QTextBoundaryFinder>

namespace vesko {

using namespace Qt::StringLiterals;

// Here start is the index where the current piece began, or -1 between pieces, so runs of
// whitespace yield no empty pieces: "  a  bc" gives "a" and "bc".
QStringList splitOnWhitespace(QStringView text)
{
    QStringList pieces;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            if (start >= 0)
                pieces.append(text.sliced(start, i - start).toString());
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    // The last piece has no whitespace after it to close it, so it is added here.
    if (start >= 0)
        pieces.append(text.sliced(start).toString());
    return pieces;
}

namespace ConversationFormatting {

namespace {

constexpr const char *weekdayAbbreviations[7] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

struct Components
{
    // Parts stay empty for an invalid date and the callers supply defaults, so timeLabel then
    // gives "12:00 AM" and monthDayLabel "Jan 1".
    std::optional<int> month, day, weekday, hour, minute;
};

// Month and day in the calendar; the weekday numbered 1 (Sunday) to 7.
Components components(const QDateTime &date, const NoteCalendar &calendar)
{
    Components parts;
    if (!date.isValid())
        return parts;
    const QDateTime local = calendar.inZone(date);
    const QCalendar::YearMonthDay ymd = calendar.calendar.partsFromDate(local.date());
    if (ymd.isValid()) {
        parts.month = ymd.month;
        parts.day = ymd.day;
    }
    // Qt counts from Monday as 1 to Sunday as 7 and gives 0 for an invalid date. The remainder
    // moves Sunday from 7 to 1, Monday from 1 to 2 and Saturday from 6 to 7.
    if (const int weekday = calendar.calendar.dayOfWeek(local.date()); weekday > 0)
        parts.weekday = weekday % 7 + 1;
    if (local.time().isValid()) {
        parts.hour = local.time().hour();
        parts.minute = local.time().minute();
    }
    return parts;
}

QDate dayOf(const QDateTime &date, const NoteCalendar &calendar)
{
    return calendar.inZone(date).date();
}

QDateTime startOfDay(const QDateTime &date, const NoteCalendar &calendar)
{
    const QDate day = dayOf(date, calendar);
    // Asks Qt for the first moment of the day, since a clock change can skip midnight in some
    // zones. Without a zone the system's is used.
    return calendar.timeZone ? day.startOfDay(*calendar.timeZone) : day.startOfDay();
}

// The patterns are this file's own literals: one that does not compile is a typo.
IcuRegex compiled(const QString &pattern)
{
    std::optional<IcuRegex> regex = IcuRegex::compile(pattern);
    Q_ASSERT(regex);
    return *regex;
}

} // namespace

QString rawValue(HistoryGroup group)
{
    switch (group) {
    case HistoryGroup::today:
        return u"Today"_s;
    case HistoryGroup::yesterday:
        return u"Yesterday"_s;
    case HistoryGroup::previous7:
        return u"Previous 7 days"_s;
    case HistoryGroup::previous30:
        return u"Previous 30 days"_s;
    case HistoryGroup::older:
        return u"Older"_s;
    }
    return u"Older"_s;
}

std::optional<HistoryGroup> historyGroupFromRawValue(QStringView raw)
{
    for (HistoryGroup group : allHistoryGroups) {
        if (raw == rawValue(group))
            return group;
    }
    return std::nullopt;
}

QString HistorySection::id() const
{
    // The index keeps ids apart when a group occurs twice, as in "0-Today" and "2-Today".
    return QString::number(index) + u'-' + rawValue(group);
}

HistoryGroup group(const std::optional<QDateTime> &date, const QDateTime &now,
                   const NoteCalendar &calendar)
{
    // A missing or invalid date counts as the start of 1970 and so lands among the older ones.
    const QDateTime when
        = date && date->isValid() ? *date : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    const QDateTime start = startOfDay(now, calendar);
    // Has no upper bound, so a date in the future also counts as today.
    if (when >= start)
        return HistoryGroup::today;
    // The limits run back from the start of today, not from now: 1, 7 and 30 days of 86,400
    // seconds. With now at 15:00 on March 10, March 9 at 00:00 is yesterday and March 3 at 00:00
    // is still in the previous 7 days.
    if (when >= start.addSecs(-86'400))
        return HistoryGroup::yesterday;
    if (when >= start.addSecs(-604'800))
        return HistoryGroup::previous7;
    if (when >= start.addSecs(-2'592'000))
        return HistoryGroup::previous30;
    return HistoryGroup::older;
}

QList<HistorySection> sections(const QList<ConversationSummary> &summaries, const QDateTime &now,
                               const NoteCalendar &calendar)
{
    QList<HistorySection> result;
    for (const ConversationSummary &summary : summaries) {
        const HistoryGroup rowGroup
            = group(NoteContent::parseNoteDate(summary.lastMessageAt), now, calendar);
        // Only the last section is compared, so the input order is kept, and a group that returns
        // after another one opens a second section.
        if (!result.isEmpty() && result.last().group == rowGroup) {
            result.last().items.append(summary);
            continue;
        }
        result.append(HistorySection { rowGroup, { summary }, result.size() });
    }
    return result;
}

QList<ConversationSummary> filter(const QList<ConversationSummary> &summaries, const QString &query)
{
    // Both sides are lowercased for the comparison; a blank query keeps the whole list.
    const QString q = trimmedPlain(query).toLower();
    if (q.isEmpty())
        return summaries;
    QList<ConversationSummary> kept;
    for (const ConversationSummary &summary : summaries) {
        if (summary.title.toLower().contains(q) || summary.preview.toLower().contains(q))
            kept.append(summary);
    }
    return kept;
}

QString firstName(const std::optional<QString> &displayName, const QString &email)
{
    const QString name = trimmedPlain(displayName.value_or(QString()));
    if (!name.isEmpty()) {
        const qsizetype space = name.indexOf(u' ');
        return space < 0 ? name : name.left(space);
    }
    const qsizetype at = email.indexOf(u'@');
    if (at >= 0) {
        const QString local = email.left(at);
        const QString first = firstCharacters(local, 1);
        // The first character may take several UTF-16 units, so the rest starts at its size rather
        // than at 1.
        return first.toUpper() + local.mid(first.size());
    }
    return u"there"_s;
}

QString plainText(const QString &markdown)
{
    static const IcuRegex markers = compiled(u"[*_`#>]+"_s);
    static const IcuRegex spaceBeforePunctuation = compiled(u"\\s+([,.;:!?])"_s);
    static const IcuRegex spaces = compiled(u"\\s+"_s);
    // Markers go first because removing them can leave spaces before punctuation or in a row,
    // which the next two steps clear: "## *Done* , ok" becomes " Done , ok", then " Done, ok", and
    // the final trim gives "Done, ok".
    QString text = markers.replaceAll(markdown, QString());
    text = spaceBeforePunctuation.replaceAll(text, u"$1"_s);
    text = spaces.replaceAll(text, u" "_s);
    return trimmedPlain(text);
}

QString displayTitle(const QString &title)
{
    const QString trimmed = trimmedPlain(title);
    return trimmed.isEmpty() ? u"Untitled chat"_s : trimmed;
}

QString cleanTitle(const QString &text)
{
    // The outer trim removes a space that the cut at 80 characters may leave at the end.
    return trimmedOfSpaces(firstCharacters(splitOnWhitespace(text).join(u' '), 80));
}

QString timeLabel(const QDateTime &date, const NoteCalendar &calendar)
{
    const Components parts = components(date, calendar);
    const int hour = parts.hour.value_or(0);
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 15:05 gives "3:05 PM".
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(shown) + u':' + QString::asprintf("%02d", parts.minute.value_or(0))
        + (hour < 12 ? u" AM"_s : u" PM"_s);
}

QString monthDayLabel(const QDateTime &date, const NoteCalendar &calendar)
{
    const Components parts = components(date, calendar);
    // Keeps the table index within 0 to 11, also for a calendar that has a thirteenth month.
    const int month = std::clamp(parts.month.value_or(1), 1, 12);
    return QString::fromLatin1(NoteContent::monthAbbreviations[month - 1]) + u' '
        + QString::number(parts.day.value_or(1));
}

QString weekdayDateLabel(const QDateTime &date, const NoteCalendar &calendar)
{
    const int weekday = std::clamp(components(date, calendar).weekday.value_or(1), 1, 7);
    return QString::fromLatin1(weekdayAbbreviations[weekday - 1]) + u", "_s
        + monthDayLabel(date, calendar);
}

QString historyDateLabel(const std::optional<QDateTime> &date, const QDateTime &now,
                         const NoteCalendar &calendar)
{
    if (!date || !date->isValid())
        return {};
    // Uses the same limit as group(), so rows under "Today" show a time and earlier ones a date.
    if (*date >= startOfDay(now, calendar))
        return timeLabel(*date, calendar);
    return monthDayLabel(*date, calendar);
}

QString relativeTimeLabel(const QDateTime &date, const QDateTime &now, const NoteCalendar &calendar)
{
    const QString time = timeLabel(date, calendar);
    const QDate day = dayOf(date, calendar);
    const QDate today = dayOf(now, calendar);
    // Compares calendar days, not elapsed hours: at 00:10, a message from 23:50 already reads
    // "Yesterday 11:50 PM".
    if (day == today)
        return u"Today "_s + time;
    if (day == today.addDays(-1))
        return u"Yesterday "_s + time;
    return weekdayDateLabel(date, calendar) + u", "_s + time;
}

QStringList messageParts(const QString &text)
{
    QStringList pieces;
    qsizetype from = 0;
    // Adds the text from the end of the last separator up to the given index, unless it is blank.
    const auto keep = [&](qsizetype end) {
        const QString piece = trimmedPlain(QStringView(text).sliced(from, end - from));
        if (!piece.isEmpty())
            pieces.append(piece);
    };
    static const IcuRegex blankLines = compiled(u"\\n\\s*\\n"_s);
    for (const IcuRegex::Span &span : blankLines.allMatches(text)) {
        keep(span.start);
        from = span.end;
    }
    keep(text.size());
    // Blank text comes back as its own single part, so the list is never empty.
    if (pieces.isEmpty())
        return { text };
    if (pieces.size() <= 3)
        return pieces;
    // Caps the result at three parts by joining the rest again: paragraphs a, b, c, d and e give
    // a, b and one part holding c, d and e.
    return { pieces.at(0), pieces.at(1), pieces.mid(2).join(u"\n\n"_s) };
}

QString clippedPreview(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    // The limits for leaving text whole, 9 lines and 520 characters, lie above the cut to 8 lines
    // and 480 characters, so text just over the cut is not clipped for a tiny remainder. Ten short
    // lines become eight and an ellipsis.
    if (lines.size() <= 9 && !hasMoreCharactersThan(text, 520))
        return text;
    return firstCharacters(lines.mid(0, 8).join(u'\n'), 480) + u'\u2026';
}

} // namespace ConversationFormatting

} // namespace vesko
