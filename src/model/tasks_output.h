#pragma once

#include "model/integration_records.h"

#include <QList>
#include <QString>

#include <optional>

class QJsonObject;

namespace vesko {

class JsonWriter;

enum class TaskPriority { urgent, high, medium, low };
inline constexpr TaskPriority allTaskPriorities[]
    = { TaskPriority::urgent, TaskPriority::high, TaskPriority::medium, TaskPriority::low };
QString rawValue(TaskPriority priority);
// Exact: any other string, the empty one included, gives none.
std::optional<TaskPriority> taskPriorityFromRawValue(QStringView raw);

// An entry of a tool's directory: a place where tasks go, or a person.
struct ToolRef
{
    QString id;
    QString name;

    // Fails with "Needs an id and a name" when either trims to nothing.
    static ToolRef read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const ToolRef &, const ToolRef &) = default;
};

// One task the service created.
struct CreatedTaskRef
{
    QString title;
    std::optional<QString> ref; // the tracker's own label, such as "ENG-12"
    std::optional<QString> url;

    static CreatedTaskRef read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const CreatedTaskRef &, const CreatedTaskRef &) = default;
};

// One proposed task.
struct TaskItem
{
    QString title;
    QString description;
    std::optional<QString> assigneeName;
    std::optional<ToolRef> assignee;
    std::optional<QString> dueDate; // YYYY-MM-DD
    std::optional<TaskPriority> priority;

    // Fails with "A task needs a title" when the title trims to nothing.
    static TaskItem read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const TaskItem &, const TaskItem &) = default;
};

// The payload of a tasks output; it shares its JSON object with the output's "kind".
struct TasksOutput
{
    std::optional<ToolProvider> provider; // a task tracker, never Slack
    std::optional<QString> connectionId;
    std::optional<ToolRef> target;
    std::optional<QString> targetName;
    QList<TaskItem> items; // at least one when read
    std::optional<QList<CreatedTaskRef>> created; // present once the service created the tasks

    // Fails with "A tasks plan needs at least one item" when no task can be read.
    static TasksOutput read(const QJsonObject &object);
    // "kind" first, then the payload's keys, into an object the caller has opened.
    void writeMembers(JsonWriter &writer) const;

    friend bool operator==(const TasksOutput &, const TasksOutput &) = default;
};

// A calendar day "YYYY-MM-DD" from the first ten characters of the trimmed text; month 1 to 12
// and day 1 to 31 (a day the month lacks passes); none for anything else.
std::optional<QString> normalizedDueDate(const std::optional<QString> &text);

} // namespace vesko
