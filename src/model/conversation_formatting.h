#pragma once

#include "model/agent_records.h"
#include "model/conversation_records.h"
#include "model/note_content.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vesko {

// The pieces of a text between runs of white space, without empty pieces.
QStringList splitOnWhitespace(QStringView text);

// Pure text and date functions that turn conversation and agent records into what the screens
// show. Texts are English whatever the locale. `calendar` is the user's calendar and zone, `now`
// the current time; tests pin both.
namespace ConversationFormatting {

using NoteContent::NoteCalendar;

// ---- History of saved conversations ----

enum class HistoryGroup { today, yesterday, previous7, previous30, older };
inline constexpr HistoryGroup allHistoryGroups[]
    = { HistoryGroup::today, HistoryGroup::yesterday, HistoryGroup::previous7,
        HistoryGroup::previous30, HistoryGroup::older };
// The section title: "Today", "Yesterday", "Previous 7 days", "Previous 30 days", "Older".
QString rawValue(HistoryGroup group);
std::optional<HistoryGroup> historyGroupFromRawValue(QStringView raw);

// A run of neighbouring rows of one group.
struct HistorySection
{
    HistoryGroup group = HistoryGroup::today;
    QList<ConversationSummary> items;
    qsizetype index = 0;

    // "0-Today", "2-Previous 7 days".
    QString id() const;

    friend bool operator==(const HistorySection &, const HistorySection &) = default;
};

// Fixed lengths of seconds back from the start of today; a missing date is 1970 (older).
HistoryGroup group(const std::optional<QDateTime> &date, const QDateTime &now,
                   const NoteCalendar &calendar);
QList<HistorySection> sections(const QList<ConversationSummary> &summaries, const QDateTime &now,
                               const NoteCalendar &calendar);
QList<ConversationSummary> filter(const QList<ConversationSummary> &summaries,
                                  const QString &query);

// ---- General text helpers ----

// The first word of the display name, else the e-mail's local part with a capital first letter,
// else "there" (greetings read "Hi there").
QString firstName(const std::optional<QString> &displayName, const QString &email);
// For the signed-in user record, which lives with the service client.
template<typename User> QString firstName(const User &user)
{
    return firstName(user.displayName, user.email);
}
QString plainText(const QString &markdown);
// The trimmed title, or "Untitled chat".
QString displayTitle(const QString &title);
// A typed title on one line with single spaces, at most 80 characters; may be empty.
QString cleanTitle(const QString &text);

// "3:07 PM"
QString timeLabel(const QDateTime &date, const NoteCalendar &calendar);
// "Mar 5"
QString monthDayLabel(const QDateTime &date, const NoteCalendar &calendar);
// "Wed, Mar 5"
QString weekdayDateLabel(const QDateTime &date, const NoteCalendar &calendar);
// The time for today, else the month and day; empty for no date.
QString historyDateLabel(const std::optional<QDateTime> &date, const QDateTime &now,
                         const NoteCalendar &calendar);
// "Today 3:07 PM", "Yesterday 3:07 PM", "Wed, Mar 5, 3:07 PM".
QString relativeTimeLabel(const QDateTime &date, const QDateTime &now,
                          const NoteCalendar &calendar);
// The bubbles of an assistant reply: split at blank lines, one to three parts.
QStringList messageParts(const QString &text);
// A long draft cut to 8 lines and 480 characters with "…".
QString clippedPreview(const QString &text);

// ---- Plan results: draft texts, result sentences and links ----

// A link button under a carried-out plan.
struct DoneLink
{
    QString title;
    QUrl url;

    friend bool operator==(const DoneLink &, const DoneLink &) = default;
};

// "Linear", "Asana", "Jira", "GitHub", "Slack"; "your tasks app" without a provider.
QString toolName(const std::optional<ToolProvider> &provider);
// "Ann, Bo and Cy", or "Ann, Bo, Cy and 2 more" past the limit.
QString nameList(const QStringList &names, qsizetype limit);
// "#general" or "direct message to Ann".
QString destinationText(const SlackDestination &destination);
QString taskLine(qsizetype index, const TaskItem &item, const TasksOutput &output);
QString tasksText(const TasksOutput &output);
// The plain text that "Copy draft" puts on the pasteboard.
QString draftText(const AgentOutput &output);
std::optional<QString> tasksDoneSummary(const TasksOutput &output);
// The sentence shown once the output was carried out; none for a calendar invitation.
std::optional<QString> doneSummary(const AgentOutput &output);
// The service a link points to, by its host: "Slack", "Linear", "Asana", "Jira", "GitHub",
// "Google Calendar" or "Outlook".
std::optional<QString> serviceName(const std::optional<QString> &link);
QString openLabel(const AgentOutput &output, const PlanDoneInfo &info);
// "Join", then the open link or the listed links (at most ten); links that do not parse go.
QList<DoneLink> doneLinks(const PlanDoneInfo &info, const AgentOutput &output);
// Every UTF-8 byte other than an ASCII letter, digit, "*", "-", "." or "_" as "%XX".
QString mailQueryEncode(const QString &text);
// "mailto:" with the recipients, then the subject (when not empty) and the first 1,800
// characters of the body. Every recipient is encoded as the query is, "@" kept, so that no
// recipient can add a header or another recipient to the mail.
QString mailtoURL(const QStringList &to, const QString &subject, const QString &body);
// The distinct addresses of a recipients or guests field, lower-cased, at most ten.
QStringList emailAddresses(const QString &text);

} // namespace ConversationFormatting

} // namespace vesko
