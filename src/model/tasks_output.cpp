/*
 * Reads and writes the JSON form of a plan of proposed tasks, down to each task's assignee and due
 * date. TasksOutput::read hands each list element to TaskItem::read, which hands the assignee to
 * ToolRef::read. An error thrown at one level is caught by the Wire helper that the level above
 * called, so a bad assignee costs only the assignee and a bad task only that task. The plan itself
 * throws when no task is left. The writers emit their keys in a fixed order.
 */
#include "model/tasks_output.h"

#include "model/json_writer.h"
#include "model/user_characters.h"
#include "model/wire_reader.h"

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

// Task trackers only: a tasks output never goes to Slack.
std::optional<ToolProvider> trackerFromRawValue(const std::optional<QString> &raw)
{
    for (ToolProvider provider :
         { ToolProvider::linear, ToolProvider::asana, ToolProvider::jira, ToolProvider::github }) {
        // An empty optional equals no string, so a missing provider falls through to none, as an
        // unknown one does.
        if (raw == rawValue(provider))
            return provider;
    }
    return std::nullopt;
}

// Wire::field has no overload for a record, so the key and its value are written in two steps. The
// null keeps the key paired with a value.
void refOrNull(JsonWriter &writer, QLatin1StringView key, const std::optional<ToolRef> &ref)
{
    writer.key(key);
    if (ref)
        ref->writeJson(writer);
    else
        writer.null();
}

// Compares against '0' to '9' because QChar::isDigit would also accept the decimal digits of other
// scripts.
bool isAsciiDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

} // namespace

QString rawValue(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::urgent:
        return u"urgent"_s;
    case TaskPriority::high:
        return u"high"_s;
    case TaskPriority::medium:
        return u"medium"_s;
    case TaskPriority::low:
        return u"low"_s;
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new enumerator is not handled.
    return u"medium"_s;
}

std::optional<TaskPriority> taskPriorityFromRawValue(QStringView raw)
{
    // Searching through rawValue keeps the spellings in one place for both directions.
    for (TaskPriority priority : allTaskPriorities) {
        if (raw == rawValue(priority))
            return priority;
    }
    return std::nullopt;
}

std::optional<QString> normalizedDueDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // "2025-03-09T10:00" is cut to "2025-03-09". The cut counts user-perceived characters, so ten
    // of them can hold more than ten code units; the size test below refuses those, and shorter
    // text such as "2025-3-9", before any index is used.
    const QString day = firstCharacters(trimmedPlain(*text), 10);
    // Four digits, "-", two, "-", two; the numbers are read as ASCII decimals.
    if (day.size() != 10 || day[4] != u'-' || day[7] != u'-')
        return std::nullopt;
    const QStringView view(day);
    if (!isAsciiDigits(view.sliced(0, 4)) || !isAsciiDigits(view.sliced(5, 2))
        || !isAsciiDigits(view.sliced(8, 2)))
        return std::nullopt;
    // Both slices are known to be two ASCII digits by now, so toInt cannot fail. "2025-13-01"
    // gives month 13 and is refused below.
    const int month = view.sliced(5, 2).toInt();
    const int dayOfMonth = view.sliced(8, 2).toInt();
    if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31)
        return std::nullopt;
    return day;
}

ToolRef ToolRef::read(const QJsonObject &object)
{
    ToolRef ref { trimmedPlain(Wire::tolerantString(object, "id"_L1).value_or(QString())),
                  trimmedPlain(Wire::tolerantString(object, "name"_L1).value_or(QString())) };
    // Missing and mistyped members were turned into empty strings above, so this one test covers
    // them along with blank ones.
    if (ref.id.isEmpty() || ref.name.isEmpty())
        throw DecodingError::dataCorrupted(u"id"_s, u"Needs an id and a name"_s);
    return ref;
}

void ToolRef::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "id"_L1, id);
    Wire::field(writer, "name"_L1, name);
    writer.endObject();
}

CreatedTaskRef CreatedTaskRef::read(const QJsonObject &object)
{
    // Nothing is required here: a missing title becomes an empty string, so an untitled entry does
    // not make Wire::wholeList give up the whole created list.
    return { Wire::tolerantString(object, "title"_L1).value_or(QString()),
             nonEmptyTrimmed(Wire::tolerantString(object, "ref"_L1)),
             Wire::tolerantString(object, "url"_L1) };
}

void CreatedTaskRef::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "title"_L1, title);
    Wire::fieldIfPresent(writer, "ref"_L1, ref);
    Wire::fieldIfPresent(writer, "url"_L1, url);
    writer.endObject();
}

TaskItem TaskItem::read(const QJsonObject &object)
{
    TaskItem item;
    // A present "title" wins even when blank; "name" stands in only for a missing one.
    const std::optional<QString> title = Wire::tolerantString(object, "title"_L1);
    // A "title" of another JSON type reads as none too, so "name" is used then as well.
    item.title = trimmedPlain(title ? *title
                                    : Wire::tolerantString(object, "name"_L1).value_or(QString()));
    if (item.title.isEmpty())
        throw DecodingError::dataCorrupted(u"title"_s, u"A task needs a title"_s);
    item.description = Wire::tolerantString(object, "description"_L1).value_or(QString());
    // The assignee and its name are read independently, so an assignee without a usable id still
    // leaves assigneeName in place.
    item.assignee = Wire::tolerantRecord(object, "assignee"_L1, &ToolRef::read);
    item.assigneeName = nonEmptyTrimmed(Wire::tolerantString(object, "assigneeName"_L1));
    item.dueDate = normalizedDueDate(Wire::tolerantString(object, "dueDate"_L1));
    // Lower-casing lets "High" pass the exact lookup. An unknown word leaves the priority empty
    // instead of failing the task.
    if (const std::optional<QString> priority = Wire::tolerantString(object, "priority"_L1))
        item.priority = taskPriorityFromRawValue(priority->toLower());
    return item;
}

void TaskItem::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "title"_L1, title);
    Wire::field(writer, "description"_L1, description);
    Wire::field(writer, "assigneeName"_L1, assigneeName);
    refOrNull(writer, "assignee"_L1, assignee);
    Wire::field(writer, "dueDate"_L1, dueDate);
    // Both branches must have the same type, and the optional selects the Wire::field overload
    // that writes null for a missing priority.
    Wire::field(writer, "priority"_L1,
                priority ? std::optional(rawValue(*priority)) : std::optional<QString>());
    writer.endObject();
}

TasksOutput TasksOutput::read(const QJsonObject &object)
{
    TasksOutput output;
    bool itemsIsList = false;
    output.items = Wire::elementwiseList(object.value("items"_L1), &TaskItem::read, &itemsIsList);
    // The fallback depends on "items" not being a list, not on its yielding nothing. With "items"
    // as [] and a good task under "tasks", the latter is ignored and the read throws below.
    if (!itemsIsList)
        output.items = Wire::elementwiseList(object.value("tasks"_L1), &TaskItem::read);
    if (output.items.isEmpty())
        throw DecodingError::dataCorrupted(u"items"_s, u"A tasks plan needs at least one item"_s);
    output.provider = trackerFromRawValue(Wire::tolerantString(object, "provider"_L1));
    const QString connectionId
        = trimmedOfSpaces(Wire::tolerantString(object, "connectionId"_L1).value_or(QString()));
    if (!connectionId.isEmpty())
        output.connectionId = connectionId;
    output.target = Wire::tolerantRecord(object, "target"_L1, &ToolRef::read);
    output.targetName = nonEmptyTrimmed(Wire::tolerantString(object, "targetName"_L1));
    // An empty "created" array gives a present but empty list, which writeMembers writes back as
    // an empty array; one element that is not an object gives none.
    output.created = Wire::wholeList(object.value("created"_L1), &CreatedTaskRef::read);
    return output;
}

void TasksOutput::writeMembers(JsonWriter &writer) const
{
    Wire::field(writer, "kind"_L1, u"tasks"_s);
    Wire::field(writer, "provider"_L1,
                provider ? std::optional(rawValue(*provider)) : std::optional<QString>());
    Wire::field(writer, "connectionId"_L1, connectionId);
    refOrNull(writer, "target"_L1, target);
    Wire::field(writer, "targetName"_L1, targetName);
    writer.key("items"_L1);
    writer.beginArray();
    for (const TaskItem &item : items)
        item.writeJson(writer);
    writer.endArray();
    // Unlike the members above, which are written as null when absent, this key is left out
    // altogether.
    if (created) {
        writer.key("created"_L1);
        writer.beginArray();
        for (const CreatedTaskRef &ref : *created)
            ref.writeJson(writer);
        writer.endArray();
    }
}

} // namespace vesko
