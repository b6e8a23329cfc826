#pragma once

#include "model/agent_output.h"
#include "model/integration_records.h"
#include "model/note_content.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Pure helpers that tie a tasks or Slack plan to one of the account's connected work tools, and
// label and edit the drafts of those plans.
namespace vesko::ActToolPlan {

using NoteContent::NoteCalendar;

// The tool that would carry a plan out, one that must be signed in again, and the providers
// that could still be connected.
struct Choice
{
    std::optional<ToolConnection> connection; // active
    std::optional<ToolConnection> reconnect; // only without a connection
    QList<ToolProvider> connectable;

    friend bool operator==(const Choice &, const Choice &) = default;
};

// The class of the error code of a refused execution.
enum class ExecuteFailure { connect, handled, other };

// How the Slack draft names where it posts.
struct SlackDestinationLabel
{
    QString title;
    bool isDirect = false;
    bool awaitsPick = false;
    bool notFound = false;

    friend bool operator==(const SlackDestinationLabel &, const SlackDestinationLabel &) = default;
};

// None for the e-mail, note and calendar kinds.
std::optional<Choice> choice(const AgentOutput &output, const QList<ToolConnection> &tools,
                             const ToolProviders &providers);
// The default (else first) active tool of the category, read-write ones before read-only ones,
// and of the provider when one is asked for and the category has it.
std::optional<ToolConnection> pickConnection(const QList<ToolConnection> &tools,
                                             ToolCategory category,
                                             const std::optional<ToolProvider> &provider);
QString hint(const AgentOutput &output, const Choice &choice);
// None for the e-mail, note and calendar kinds.
std::optional<QString> approveLabel(const AgentOutput &output,
                                    const std::optional<ToolConnection> &connection, bool working);

std::optional<QString> targetName(const TasksOutput &output,
                                  const std::optional<ToolConnection> &connection);
QString destinationLabel(const TasksOutput &output,
                         const std::optional<ToolConnection> &connection);
QString targetPlaceholder(const TasksOutput &output,
                          const std::optional<ToolConnection> &connection);
QString assigneeLabel(const TaskItem &item, const TasksOutput &output,
                      const std::optional<ToolConnection> &connection);
QString unmatchedAssigneeLabel(const TaskItem &item,
                               const std::optional<ToolConnection> &connection);
QList<ToolPerson> people(const TaskItem &item, const std::optional<ToolDirectory> &directory);
TaskItem assigning(const std::optional<ToolPerson> &person, const TaskItem &item);
// Never removes the last item.
TasksOutput removingItem(qsizetype index, const TasksOutput &output);
// GitHub has no due dates or priorities: the draft says they go into the description.
bool githubDropsFields(const TasksOutput &output, const std::optional<ToolConnection> &connection);

// Noon of the day "YYYY-MM-DD" (out-of-range months and days roll over, as date arithmetic does);
// none unless the text holds exactly three numbers. No calendar: Gregorian in the current zone.
std::optional<QDateTime> dueDate(const QString &day,
                                 const std::optional<NoteCalendar> &calendar = {});
// "Due Wed, Mar 5"; "Due " and the text as it is when it does not read.
QString dueLabel(const QString &day, const std::optional<NoteCalendar> &calendar = {});
QString dayString(const QDateTime &date, const std::optional<NoteCalendar> &calendar = {});

SlackDestinationLabel slackDestinationLabel(const SlackMessageOutput &message,
                                            const std::optional<ToolConnection> &connection);
QString slackPickerPlaceholder(const SlackMessageOutput &message);
// `optionId` is "channel:" or "dm:" followed by a directory entry's id; anything that names no
// entry clears the destination.
SlackMessageOutput selectingSlackDestination(const QString &optionId,
                                             const SlackMessageOutput &message,
                                             const QList<ToolTargetOption> &channels,
                                             const QList<ToolPerson> &people);

ExecuteFailure executeFailure(const std::optional<QString> &code);

} // namespace vesko::ActToolPlan
