#include "model/act_tool_plan.h"

#include "model/conversation_formatting.h"
#include "model/invite_formatting.h"
#include "model/wire_reader.h"

#include <algorithm>
#include <cstdlib>

namespace vesko::ActToolPlan {

using namespace Qt::StringLiterals;

namespace {

const QList<ToolProvider> taskProviders
    = { ToolProvider::linear, ToolProvider::asana, ToolProvider::jira, ToolProvider::github };

QString providerName(ToolProvider provider)
{
    return ConversationFormatting::toolName(provider);
}

// The provider name of a tool, or the service's own name for it when it is not known here.
QString connectionName(const ToolConnection &connection)
{
    return connection.provider ? providerName(*connection.provider) : connection.providerId;
}

QString connectionLabel(const ToolConnection &connection)
{
    return connectionName(connection) + u" ("_s + connection.workspaceName + u')';
}

bool isTaskProvider(const std::optional<ToolProvider> &provider)
{
    return provider && taskProviders.contains(*provider);
}

std::optional<ToolProvider> effectiveProvider(const TasksOutput &output,
                                              const std::optional<ToolConnection> &connection)
{
    if (connection && isTaskProvider(connection->provider))
        return connection->provider;
    return output.provider;
}

QString taskNoun(const std::optional<ToolProvider> &provider)
{
    if (provider == ToolProvider::linear || provider == ToolProvider::jira
        || provider == ToolProvider::github)
        return u"issue"_s;
    return u"task"_s;
}

QString targetNoun(const std::optional<ToolProvider> &provider)
{
    if (provider == ToolProvider::asana || provider == ToolProvider::jira)
        return u"project"_s;
    if (provider == ToolProvider::github)
        return u"repository"_s;
    return u"team"_s;
}

QString plural(qsizetype count, const QString &noun)
{
    return count == 1 ? noun : QString::number(count) + u' ' + noun + u's';
}

bool isEnabled(const ToolProviders &providers, ToolProvider provider)
{
    switch (provider) {
    case ToolProvider::linear:
        return providers.linear;
    case ToolProvider::asana:
        return providers.asana;
    case ToolProvider::jira:
        return providers.jira;
    case ToolProvider::github:
        return providers.github;
    case ToolProvider::slack:
        return providers.slack;
    }
    return false;
}

// A base-10 integer with an optional sign and nothing else; none for anything else.
std::optional<qint64> integer(QStringView text)
{
    return Wire::flexibleInteger(QJsonValue(text.toString()));
}

} // namespace

std::optional<ToolConnection> pickConnection(const QList<ToolConnection> &tools,
                                             ToolCategory category,
                                             const std::optional<ToolProvider> &provider)
{
    QList<ToolConnection> candidates;
    QList<ToolConnection> writable;
    for (const ToolConnection &tool : tools) {
        if (tool.category != category || tool.status != ToolConnection::Status::active)
            continue;
        candidates.append(tool);
        if (tool.access == ToolAccess::readWrite)
            writable.append(tool);
    }
    const auto ofProvider
        = [&provider](const ToolConnection &tool) { return tool.provider == provider; };
    QList<ToolConnection> pool;
    if (provider && std::any_of(candidates.begin(), candidates.end(), ofProvider)) {
        const bool writableHasIt = std::any_of(writable.begin(), writable.end(), ofProvider);
        for (const ToolConnection &tool : writableHasIt ? writable : candidates) {
            if (ofProvider(tool))
                pool.append(tool);
        }
    } else {
        pool = writable.isEmpty() ? candidates : writable;
    }
    const auto preferred = std::find_if(pool.begin(), pool.end(),
                                        [](const ToolConnection &tool) { return tool.isDefault; });
    if (preferred != pool.end())
        return *preferred;
    if (!pool.isEmpty())
        return pool.first();
    return std::nullopt;
}

std::optional<Choice> choice(const AgentOutput &output, const QList<ToolConnection> &tools,
                             const ToolProviders &providers)
{
    const auto *tasks = output.as<TasksOutput>();
    const auto *message = output.as<SlackMessageOutput>();
    if (!tasks && !message)
        return std::nullopt;
    const ToolCategory category = tasks ? ToolCategory::tasks : ToolCategory::chat;
    const std::optional<ToolProvider> requestedProvider
        = tasks ? tasks->provider : std::optional<ToolProvider>();
    const std::optional<QString> requestedId = tasks ? tasks->connectionId : message->connectionId;

    Choice result;
    std::optional<ToolConnection> explicitReconnect;
    bool found = false;
    if (requestedId) {
        const auto named = std::find_if(tools.begin(), tools.end(), [&](const ToolConnection &t) {
            return t.id == *requestedId;
        });
        if (named != tools.end()) {
            found = true;
            if (named->status == ToolConnection::Status::active)
                result.connection = *named;
            else
                explicitReconnect = *named;
        }
    }
    if (!found)
        result.connection = pickConnection(tools, category, requestedProvider);

    if (!result.connection) {
        std::optional<ToolConnection> candidate = explicitReconnect;
        if (!candidate) {
            for (const ToolConnection &tool : tools) {
                if (tool.category == category
                    && tool.status == ToolConnection::Status::reauthRequired && tool.provider) {
                    candidate = tool;
                    break;
                }
            }
        }
        if (candidate && candidate->provider)
            result.reconnect = candidate;
    }

    for (ToolProvider provider :
         tasks ? taskProviders : QList<ToolProvider> { ToolProvider::slack }) {
        if (isEnabled(providers, provider))
            result.connectable.append(provider);
    }
    return result;
}

QString hint(const AgentOutput &output, const Choice &choice)
{
    const auto *tasks = output.as<TasksOutput>();
    if (!choice.connection) {
        if (choice.reconnect)
            return u"Reconnect "_s + connectionName(*choice.reconnect)
                + (tasks ? u" to create these."_s : u" to post this."_s);
        if (!choice.connectable.isEmpty())
            return tasks
                ? u"Connect a tasks app to create these. Vesko only creates what you approve."_s
                : u"Connect Slack to post this. Vesko only posts what you approve."_s;
        return tasks ? u"No tasks app is set up on this server yet."_s
                     : u"Slack isn\u2019t set up on this server yet."_s;
    }
    const QString label = connectionLabel(*choice.connection);
    if (choice.connection->access == ToolAccess::readOnly)
        return label + u" is set to read only. To let Vesko "_s
            + (tasks ? u"create these"_s : u"post this"_s)
            + u", change it in Settings \u2192 Connectors."_s;
    if (!tasks)
        return u"Posts as you in "_s + label + u'.';
    const QString noun = taskNoun(effectiveProvider(*tasks, choice.connection));
    const qsizetype count = tasks->items.size();
    return u"Creates "_s + (count == 1 ? u"the "_s + noun : plural(count, noun)) + u" in "_s + label
        + u" as you."_s;
}

std::optional<QString> approveLabel(const AgentOutput &output,
                                    const std::optional<ToolConnection> &connection, bool working)
{
    if (const auto *tasks = output.as<TasksOutput>()) {
        if (working)
            return u"Creating\u2026"_s;
        return u"Create "_s
            + plural(tasks->items.size(), taskNoun(effectiveProvider(*tasks, connection)));
    }
    if (output.as<SlackMessageOutput>())
        return working ? u"Posting\u2026"_s : u"Post to Slack"_s;
    return std::nullopt;
}

std::optional<QString> targetName(const TasksOutput &output,
                                  const std::optional<ToolConnection> &connection)
{
    std::optional<QString> name;
    if (output.target)
        name = output.target->name;
    else if (output.targetName)
        name = output.targetName;
    else if (connection && connection->defaultTarget)
        name = connection->defaultTarget->name;
    if (name && name->isEmpty())
        return std::nullopt;
    return name;
}

QString destinationLabel(const TasksOutput &output, const std::optional<ToolConnection> &connection)
{
    const std::optional<QString> target = targetName(output, connection);
    const std::optional<ToolProvider> provider = effectiveProvider(output, connection);
    if (!provider)
        return target.value_or(u"Your tasks app"_s);
    return providerName(*provider) + (target ? u" \u00b7 "_s + *target : QString());
}

QString targetPlaceholder(const TasksOutput &output,
                          const std::optional<ToolConnection> &connection)
{
    if (const std::optional<QString> target = targetName(output, connection))
        return *target + u" (not found)"_s;
    return u"Pick a "_s + targetNoun(effectiveProvider(output, connection));
}

QString assigneeLabel(const TaskItem &item, const TasksOutput &output,
                      const std::optional<ToolConnection> &connection)
{
    if (item.assignee)
        return item.assignee->name;
    if (!item.assigneeName)
        return u"Unassigned"_s;
    if (!connection)
        return *item.assigneeName;
    const std::optional<ToolProvider> provider = effectiveProvider(output, connection);
    return *item.assigneeName + u" (not in "_s
        + (provider ? providerName(*provider) : u"your tasks app"_s) + u')';
}

QString unmatchedAssigneeLabel(const TaskItem &item,
                               const std::optional<ToolConnection> &connection)
{
    if (!item.assignee && item.assigneeName && connection)
        return *item.assigneeName + u" (not found)"_s;
    return u"Unassigned"_s;
}

QList<ToolPerson> people(const TaskItem &item, const std::optional<ToolDirectory> &directory)
{
    if (directory)
        return directory->people;
    if (item.assignee) {
        ToolPerson person;
        person.id = item.assignee->id;
        person.name = item.assignee->name;
        return { person };
    }
    return {};
}

TaskItem assigning(const std::optional<ToolPerson> &person, const TaskItem &item)
{
    TaskItem assigned = item;
    if (person) {
        assigned.assigneeName = person->name;
        assigned.assignee = ToolRef { person->id, person->name };
    } else {
        assigned.assigneeName.reset();
        assigned.assignee.reset();
    }
    return assigned;
}

TasksOutput removingItem(qsizetype index, const TasksOutput &output)
{
    if (output.items.size() <= 1 || index < 0 || index >= output.items.size())
        return output;
    TasksOutput removed = output;
    removed.items.removeAt(index);
    return removed;
}

bool githubDropsFields(const TasksOutput &output, const std::optional<ToolConnection> &connection)
{
    if (effectiveProvider(output, connection) != ToolProvider::github)
        return false;
    return std::any_of(output.items.begin(), output.items.end(),
                       [](const TaskItem &item) { return item.dueDate || item.priority; });
}

std::optional<QDateTime> dueDate(const QString &day, const std::optional<NoteCalendar> &calendar)
{
    QList<qint64> numbers;
    for (QStringView piece : QStringView(day).split(u'-', Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = integer(piece))
            numbers.append(*number);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    // Months and days past their range roll over as date arithmetic does; numbers no calendar
    // can hold give no date rather than an overflow.
    const qint64 year = numbers.at(0);
    const qint64 month = numbers.at(1);
    const qint64 dayOfMonth = numbers.at(2);
    if (std::llabs(year) > 1'000'000 || std::llabs(month) > 12'000'000
        || std::llabs(dayOfMonth) > 365'000'000)
        return std::nullopt;
    const QDate first(year <= 0 ? int(year) - 1 : int(year), 1, 1);
    const QDate date = first.addMonths(int(month - 1)).addDays(dayOfMonth - 1);
    if (!date.isValid())
        return std::nullopt;
    const NoteCalendar used = calendar.value_or(NoteCalendar::current());
    const QDateTime noon = used.timeZone ? QDateTime(date, QTime(12, 0), *used.timeZone)
                                         : QDateTime(date, QTime(12, 0));
    if (!noon.isValid())
        return std::nullopt;
    return noon;
}

QString dueLabel(const QString &day, const std::optional<NoteCalendar> &calendar)
{
    if (const std::optional<QDateTime> date = dueDate(day, calendar))
        return u"Due "_s
            + ConversationFormatting::weekdayDateLabel(*date,
                                                       calendar.value_or(NoteCalendar::current()));
    return u"Due "_s + day;
}

QString dayString(const QDateTime &date, const std::optional<NoteCalendar> &calendar)
{
    const NoteCalendar used = calendar.value_or(NoteCalendar::current());
    const QDate day = used.inZone(date).date();
    const QCalendar::YearMonthDay parts = used.calendar.partsFromDate(day);
    if (!parts.isValid())
        return u"1970-01-01"_s;
    return QString::asprintf("%04d-%02d-%02d", parts.year, parts.month, parts.day);
}

SlackDestinationLabel slackDestinationLabel(const SlackMessageOutput &message,
                                            const std::optional<ToolConnection> &connection)
{
    SlackDestinationLabel label;
    QString raw;
    if (message.channel) {
        const bool isChannel = message.channel->type == SlackDestination::Kind::channel;
        raw = isChannel ? u'#' + message.channel->name : message.channel->name;
        label.isDirect = !isChannel;
    } else {
        if (!message.channelName.isEmpty())
            raw = message.channelName;
        else if (connection && connection->defaultTarget)
            raw = u'#' + connection->defaultTarget->name;
        label.awaitsPick = connection.has_value();
        label.notFound = connection.has_value() && !raw.isEmpty();
    }
    if (raw.startsWith(u'#'))
        raw.remove(0, 1);
    label.title = raw.isEmpty() ? u"Pick where to post"_s : raw;
    return label;
}

QString slackPickerPlaceholder(const SlackMessageOutput &message)
{
    if (message.channelName.isEmpty())
        return u"Pick a channel or person"_s;
    return message.channelName + u" (not found)"_s;
}

SlackMessageOutput selectingSlackDestination(const QString &optionId,
                                             const SlackMessageOutput &message,
                                             const QList<ToolTargetOption> &channels,
                                             const QList<ToolPerson> &people)
{
    SlackMessageOutput selected = message;
    selected.channel.reset();
    selected.channelName.clear();
    const qsizetype colon = optionId.indexOf(u':');
    if (colon < 0)
        return selected;
    const QStringView kind = QStringView(optionId).first(colon);
    const QString id = optionId.mid(colon + 1);
    if (kind == u"channel") {
        for (const ToolTargetOption &channel : channels) {
            if (channel.id == id) {
                selected.channel
                    = SlackDestination { id, channel.name, SlackDestination::Kind::channel };
                selected.channelName = u'#' + channel.name;
                break;
            }
        }
    } else if (kind == u"dm") {
        for (const ToolPerson &person : people) {
            if (person.id == id) {
                selected.channel = SlackDestination { id, person.name, SlackDestination::Kind::dm };
                selected.channelName = person.name;
                break;
            }
        }
    }
    return selected;
}

ExecuteFailure executeFailure(const std::optional<QString> &code)
{
    if (!code)
        return ExecuteFailure::other;
    for (QStringView connect : { u"calendar_not_connected", u"calendar_reconnect",
                                 u"tool_not_connected", u"tool_reconnect", u"tool_read_only" }) {
        if (*code == connect)
            return ExecuteFailure::connect;
    }
    if (*code == u"not_pending")
        return ExecuteFailure::handled;
    return ExecuteFailure::other;
}

} // namespace vesko::ActToolPlan
