#include "act/plan_tasks_editor.h"

#include "act/plan_card_model.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace vesko {

namespace {

bool isTaskTool(ToolProvider provider)
{
    return provider != ToolProvider::slack;
}

// The task tool of a tasks plan: the connection's when it is a task tool, else the output's own.
std::optional<ToolProvider> taskProvider(const TasksOutput &tasks,
                                         const std::optional<ToolConnection> &connection)
{
    if (connection && connection->provider && isTaskTool(*connection->provider))
        return connection->provider;
    return tasks.provider;
}

QString destinationWord(const std::optional<ToolProvider> &provider)
{
    if (!provider)
        return u"team"_s;
    switch (*provider) {
    case ToolProvider::asana:
    case ToolProvider::jira:
        return u"project"_s;
    case ToolProvider::github:
        return u"repository"_s;
    case ToolProvider::linear:
    case ToolProvider::slack:
        break;
    }
    return u"team"_s;
}

QString priorityLabel(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::urgent:
        return u"Urgent"_s;
    case TaskPriority::high:
        return u"High"_s;
    case TaskPriority::medium:
        return u"Medium"_s;
    case TaskPriority::low:
        break;
    }
    return u"Low"_s;
}

} // namespace

ActPlanTasksEditor::ActPlanTasksEditor(ActPlanCardModel *card)
    : QObject(card)
    , m_card(card)
    , m_rows(new ActPlanTasksModel(this))
{
    QObject::connect(card, &ActPlanCardModel::changed, this, &ActPlanTasksEditor::changed);
}

const TasksOutput *ActPlanTasksEditor::tasks() const
{
    return m_card->output().as<TasksOutput>();
}

const TaskItem *ActPlanTasksEditor::item(int task) const
{
    const TasksOutput *tasks = this->tasks();
    if (!tasks || task < 0 || task >= tasks->items.size())
        return nullptr;
    return &tasks->items.at(task);
}

void ActPlanTasksEditor::refreshRows()
{
    if (const TasksOutput *tasks = this->tasks()) {
        const std::optional<ToolConnection> tool = m_card->connection();
        QList<ActPlanTaskRow> rows;
        rows.reserve(tasks->items.size());
        for (const TaskItem &item : tasks->items)
            rows.append(row(item, *tasks, tool));
        m_rows->update(std::move(rows));
    } else if (m_rows->rowCount() > 0) {
        m_rows->update({});
    }
}

ActPlanTaskRow ActPlanTasksEditor::row(const TaskItem &item, const TasksOutput &tasks,
                                       const std::optional<ToolConnection> &connection) const
{
    const NoteContent::NoteCalendar &calendar = m_card->calendar();
    ActPlanTaskRow row;
    row.title = item.title;
    row.description = item.description;
    row.ownerLabel = ActToolPlan::assigneeLabel(item, tasks, connection);
    row.ownerFlagged = !item.assignee && item.assigneeName && connection;
    if (item.dueDate) {
        row.dueLabel = ActToolPlan::dueLabel(*item.dueDate, calendar);
        if (const std::optional<QDateTime> date = ActToolPlan::dueDate(*item.dueDate, calendar)) {
            row.hasDueDate = true;
            row.dueDay = ActToolPlan::dayString(*date, calendar);
        }
    }
    if (item.priority) {
        row.priorityTag = rawValue(*item.priority);
        row.priorityLabel = priorityLabel(*item.priority);
    }
    return row;
}

bool ActPlanTasksEditor::targetPicks() const
{
    return m_card->editing() && m_card->state() == PlanState::pending
        && m_card->loadedDirectory().has_value();
}

QString ActPlanTasksEditor::targetLine() const
{
    const TasksOutput *tasks = this->tasks();
    return tasks ? ActToolPlan::destinationLabel(*tasks, m_card->connection()) : QString();
}

QString ActPlanTasksEditor::targetPickerTitle() const
{
    const TasksOutput *tasks = this->tasks();
    QString word
        = destinationWord(tasks ? taskProvider(*tasks, m_card->connection()) : std::nullopt);
    word[0] = word[0].toUpper();
    return word;
}

bool ActPlanTasksEditor::targetLoadFailed() const
{
    return m_card->editing() && m_card->directoryFailed();
}

bool ActPlanTasksEditor::ownerPickable() const
{
    return m_card->loadedDirectory().has_value();
}

bool ActPlanTasksEditor::canRemove() const
{
    const TasksOutput *tasks = this->tasks();
    return tasks && tasks->items.size() > 1;
}

bool ActPlanTasksEditor::githubNote() const
{
    const TasksOutput *tasks = this->tasks();
    return tasks && ActToolPlan::githubDropsFields(*tasks, m_card->connection());
}

QString ActPlanTasksEditor::targetTag() const
{
    const TasksOutput *tasks = this->tasks();
    return tasks && tasks->target ? tasks->target->id : QString();
}

QList<ActPlanOption> ActPlanTasksEditor::targetOptions() const
{
    QList<ActPlanOption> options;
    const TasksOutput *tasks = this->tasks();
    const std::optional<ToolDirectory> directory = m_card->loadedDirectory();
    if (!tasks || !directory)
        return options;
    const std::optional<ToolConnection> tool = m_card->connection();
    if (tasks->target) {
        const bool known = std::any_of(
            directory->targets.begin(), directory->targets.end(),
            [&](const ToolTargetOption &option) { return option.id == tasks->target->id; });
        if (!known)
            options.append({ tasks->target->id, tasks->target->name });
    } else {
        options.append({ QString(), ActToolPlan::targetPlaceholder(*tasks, tool) });
    }
    const std::optional<ToolProvider> provider = taskProvider(*tasks, tool);
    for (const ToolTargetOption &option : directory->targets)
        options.append({ option.id, provider ? option.displayLabel(*provider) : option.name });
    return options;
}

QString ActPlanTasksEditor::targetPickerLabel() const
{
    const QString tag = targetTag();
    for (const ActPlanOption &option : targetOptions())
        if (option.tag == tag)
            return option.label;
    return targetLine();
}

void ActPlanTasksEditor::selectTarget(const QString &id)
{
    const TasksOutput *tasks = this->tasks();
    if (!tasks || id == targetTag())
        return;
    TasksOutput changed = *tasks;
    changed.target.reset();
    if (const std::optional<ToolDirectory> directory = m_card->loadedDirectory()) {
        for (const ToolTargetOption &option : directory->targets) {
            if (option.id == id) {
                changed.target = ToolRef { option.id, option.name };
                break;
            }
        }
    }
    m_card->setOutput(AgentOutput { changed });
}

QList<ActPlanOption> ActPlanTasksEditor::ownerOptions(int task) const
{
    QList<ActPlanOption> options;
    const TaskItem *item = this->item(task);
    if (!item)
        return options;
    QList<ToolPerson> choices = ActToolPlan::people(*item, m_card->loadedDirectory());
    if (item->assignee
        && std::none_of(choices.begin(), choices.end(), [&](const ToolPerson &person) {
               return person.id == item->assignee->id;
           })) {
        ToolPerson current;
        current.id = item->assignee->id;
        current.name = item->assignee->name;
        choices.prepend(current);
    }
    options.reserve(choices.size() + 1);
    options.append({ QString(), ActToolPlan::unmatchedAssigneeLabel(*item, m_card->connection()) });
    for (const ToolPerson &person : choices)
        options.append({ person.id, person.name });
    return options;
}

QString ActPlanTasksEditor::ownerTag(int task) const
{
    const TaskItem *item = this->item(task);
    return item && item->assignee ? item->assignee->id : QString();
}

void ActPlanTasksEditor::edit(int task, const std::function<void(TaskItem &)> &edit)
{
    const TasksOutput *tasks = this->tasks();
    // A row can outlive its task by a frame: an edit for a position that is gone is dropped.
    if (!tasks || task < 0 || task >= tasks->items.size())
        return;
    TasksOutput changed = *tasks;
    edit(changed.items[task]);
    m_card->setOutput(AgentOutput { changed });
}

void ActPlanTasksEditor::setTitle(int task, const QString &title)
{
    edit(task, [&](TaskItem &item) { item.title = title; });
}

void ActPlanTasksEditor::setDescription(int task, const QString &description)
{
    edit(task, [&](TaskItem &item) { item.description = description; });
}

void ActPlanTasksEditor::selectOwner(int task, const QString &personId)
{
    if (!item(task) || ownerTag(task) == personId)
        return;
    std::optional<ToolPerson> chosen;
    for (const ActPlanOption &option : ownerOptions(task)) {
        if (!option.tag.isEmpty() && option.tag == personId) {
            ToolPerson person;
            person.id = option.tag;
            person.name = option.label;
            chosen = person;
            break;
        }
    }
    edit(task, [&](TaskItem &edited) { edited = ActToolPlan::assigning(chosen, edited); });
}

QList<ActPlanOption> ActPlanTasksEditor::priorityOptions()
{
    QList<ActPlanOption> options { { QString(), u"No priority"_s } };
    for (TaskPriority priority : allTaskPriorities)
        options.append({ rawValue(priority), priorityLabel(priority) });
    return options;
}

QString ActPlanTasksEditor::priorityTag(int task) const
{
    const TaskItem *item = this->item(task);
    return item && item->priority ? rawValue(*item->priority) : QString();
}

void ActPlanTasksEditor::setPriority(int task, const QString &tag)
{
    edit(task, [&](TaskItem &item) { item.priority = taskPriorityFromRawValue(tag); });
}

void ActPlanTasksEditor::addDueDate(int task)
{
    const QString today = ActToolPlan::dayString(m_card->now(), m_card->calendar());
    edit(task, [&](TaskItem &item) { item.dueDate = today; });
}

void ActPlanTasksEditor::setDueDay(int task, int year, int month, int day)
{
    if (!QDate(year, month, day).isValid())
        return;
    edit(task, [&](TaskItem &item) {
        item.dueDate = QString::asprintf("%04d-%02d-%02d", year, month, day);
    });
}

void ActPlanTasksEditor::clearDueDate(int task)
{
    edit(task, [&](TaskItem &item) { item.dueDate.reset(); });
}

void ActPlanTasksEditor::remove(int task)
{
    const TasksOutput *tasks = this->tasks();
    if (!tasks)
        return;
    m_card->setOutput(AgentOutput { ActToolPlan::removingItem(task, *tasks) });
}

} // namespace vesko
