#include "act/plan_card_model.h"

#include "connections/integrations_model.h"
#include "model/conversation_formatting.h"
#include "model/invite_formatting.h"

#include <QDate>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace vesko {

namespace {

bool isTaskTool(ToolProvider provider)
{
    return provider != ToolProvider::slack;
}

// The task tool of a tasks draft: the connection's when it is a task tool, else the draft's own.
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

QString calendarName(IntegrationProvider provider)
{
    return provider == IntegrationProvider::microsoft ? u"Outlook Calendar"_s
                                                      : u"Google Calendar"_s;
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

QString dayText(int year, int month, int day)
{
    return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

bool splitsIntoLongText(const QString &text)
{
    return text.count(u'\n') + 1 >= 10 || text.size() >= 521;
}

} // namespace

ActPlanCardModel::ActPlanCardModel(QString messageId, AgentPlan plan,
                                   IntegrationsModel *integrations, QObject *parent)
    : QObject(parent)
    , m_messageId(std::move(messageId))
    , m_plan(std::move(plan))
    , m_integrations(integrations)
    , m_draft(m_plan.output)
    , m_tasks(new ActPlanTasksModel(this))
    , m_menu(new ActPlanOptionModel(this))
{
    if (const auto *email = m_draft.as<AgentOutput::Email>())
        m_toInput = email->to.join(u", "_s);
    else if (const auto *event = m_draft.as<CalendarEventOutput>())
        m_toInput = event->attendees.join(u", "_s);
    if (m_integrations) {
        for (auto signal :
             { &IntegrationsModel::loadedChanged, &IntegrationsModel::errorChanged,
               &IntegrationsModel::accountsChanged, &IntegrationsModel::providersChanged,
               &IntegrationsModel::toolsChanged, &IntegrationsModel::toolProvidersChanged,
               &IntegrationsModel::startingChanged, &IntegrationsModel::connectingChanged,
               &IntegrationsModel::connectingToolChanged })
            QObject::connect(m_integrations, signal, this, &ActPlanCardModel::refresh);
    }
    refresh();
}

ActPlanCardModel::~ActPlanCardModel() = default;

void ActPlanCardModel::setCalendar(NoteContent::NoteCalendar calendar)
{
    m_calendar = std::move(calendar);
    refresh();
}

void ActPlanCardModel::setState(PlanState state)
{
    if (m_state == state)
        return;
    m_state = state;
    refresh();
}

void ActPlanCardModel::setDoneInfo(std::optional<PlanDoneInfo> info)
{
    if (m_doneInfo == info)
        return;
    m_doneInfo = std::move(info);
    refresh();
}

void ActPlanCardModel::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    refresh();
}

void ActPlanCardModel::setDraftedAt(std::optional<QDateTime> draftedAt)
{
    if (m_draftedAt == draftedAt)
        return;
    m_draftedAt = std::move(draftedAt);
    refresh();
}

QString ActPlanCardModel::stateText() const
{
    return rawValue(m_state);
}

void ActPlanCardModel::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    refresh();
}

void ActPlanCardModel::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    refresh();
}

void ActPlanCardModel::setToInput(const QString &text)
{
    if (m_toInput == text)
        return;
    m_toInput = text;
    refresh();
}

QString ActPlanCardModel::kindText() const
{
    switch (m_draft.kind()) {
    case AgentOutput::Kind::email:
        return u"email"_s;
    case AgentOutput::Kind::note:
        return u"note"_s;
    case AgentOutput::Kind::calendarEvent:
        return u"calendarEvent"_s;
    case AgentOutput::Kind::tasks:
        return u"tasks"_s;
    case AgentOutput::Kind::slackMessage:
        break;
    }
    return u"slackMessage"_s;
}

void ActPlanCardModel::setDraft(AgentOutput draft)
{
    if (m_draft == draft)
        return;
    m_draft = std::move(draft);
    refresh();
}

void ActPlanCardModel::refresh()
{
    if (const TasksOutput *tasks = m_draft.as<TasksOutput>()) {
        const std::optional<ToolConnection> tool = connection();
        QList<ActPlanTaskRow> rows;
        rows.reserve(tasks->items.size());
        for (const TaskItem &item : tasks->items)
            rows.append(taskRow(item, *tasks, tool));
        m_tasks->update(std::move(rows));
    } else if (m_tasks->rowCount() > 0) {
        m_tasks->update({});
    }
    restartDirectoryTask();
    Q_EMIT changed();
}

// --- Derived values ------------------------------------------------------------------------------

std::optional<ActToolPlan::Choice> ActPlanCardModel::toolChoice() const
{
    static const QList<ToolConnection> noTools;
    return ActToolPlan::choice(m_draft, m_integrations ? m_integrations->tools() : noTools,
                               m_integrations ? m_integrations->toolProviders() : ToolProviders {});
}

std::optional<ToolConnection> ActPlanCardModel::connection() const
{
    const std::optional<ActToolPlan::Choice> choice = toolChoice();
    return choice ? choice->connection : std::nullopt;
}

bool ActPlanCardModel::needsToolConnection() const
{
    const std::optional<ActToolPlan::Choice> choice = toolChoice();
    return choice && !choice->connection;
}

std::optional<QString> ActPlanCardModel::directoryKey() const
{
    if (!m_editing || m_state != PlanState::pending)
        return std::nullopt;
    const std::optional<ToolConnection> tool = connection();
    return tool ? std::optional(tool->id) : std::nullopt;
}

std::optional<ToolDirectory> ActPlanCardModel::loadedDirectory() const
{
    const std::optional<ToolConnection> tool = connection();
    if (m_directory && tool && m_directory->connectionId == tool->id)
        return m_directory->value;
    return std::nullopt;
}

bool ActPlanCardModel::directoryFailed() const
{
    const std::optional<ToolConnection> tool = connection();
    return tool && m_directoryFailedFor == tool->id;
}

std::optional<ConnectedAccount> ActPlanCardModel::defaultCalendarAccount() const
{
    if (!m_integrations)
        return std::nullopt;
    return ConnectedAccount::defaultCalendarAccount(m_integrations->accounts());
}

AgentOutput ActPlanCardModel::committedDraft() const
{
    AgentOutput committed = m_draft;
    if (auto *email = std::get_if<AgentOutput::Email>(&committed.payload)) {
        email->to = ConversationFormatting::emailAddresses(m_toInput);
    } else if (auto *event = std::get_if<CalendarEventOutput>(&committed.payload)) {
        event->attendees = ConversationFormatting::emailAddresses(m_toInput);
        if (event->videoCall) {
            event->location.reset();
        } else if (event->location) {
            const QString trimmed = event->location->trimmed();
            if (trimmed.isEmpty())
                event->location.reset();
            else
                event->location = trimmed;
        }
    }
    return committed;
}

QString ActPlanCardModel::accessibleName() const
{
    return u"Vesko\u2019s plan: "_s + m_plan.title;
}

QVariantList ActPlanCardModel::sources() const
{
    QVariantList list;
    for (const AgentSource &source : m_plan.sources) {
        const std::optional<QDateTime> date = NoteContent::parseNoteDate(source.createdAt);
        list.append(QVariantMap {
            { u"noteId"_s, source.noteId },
            { u"title"_s, source.title },
            { u"dateText"_s,
              date
                  ? QString(u"\u00B7 "_s + ConversationFormatting::monthDayLabel(*date, m_calendar))
                  : QString() },
            { u"accessibleName"_s, QString(u"Open "_s + source.title) },
        });
    }
    return list;
}

QVariantList ActPlanCardModel::steps() const
{
    QVariantList list;
    for (const AgentStep &step : m_plan.steps) {
        const bool done = step.status == AgentStepStatus::done || m_state == PlanState::done;
        list.append(QVariantMap {
            { u"label"_s, step.label },
            { u"done"_s, done },
            { u"needsBadge"_s, !done && m_state == PlanState::pending },
        });
    }
    return list;
}

QString ActPlanCardModel::staleNote() const
{
    if (m_state != PlanState::pending || !m_draftedAt)
        return {};
    return u"This draft is from "_s
        + ConversationFormatting::weekdayDateLabel(*m_draftedAt, m_calendar)
        + u". Check it\u2019s still right before you use it."_s;
}

QString ActPlanCardModel::bottom() const
{
    switch (m_state) {
    case PlanState::cancelled:
        return u"cancelled"_s;
    case PlanState::done:
        return m_doneInfo ? u"done"_s : u"doneEmpty"_s;
    case PlanState::pending:
        break;
    }
    return u"pending"_s;
}

QString ActPlanCardModel::doneLabel() const
{
    return m_doneInfo ? m_doneInfo->label : QString();
}

QVariantList ActPlanCardModel::doneLinks() const
{
    QVariantList links;
    if (m_state != PlanState::done || !m_doneInfo)
        return links;
    const auto link
        = [](const QString &kind, const QString &title, const QString &target, bool icon) {
              return QVariantMap { { u"kind"_s, kind },
                                   { u"title"_s, title },
                                   { u"target"_s, target },
                                   { u"showsIcon"_s, icon } };
          };
    if (m_doneInfo->noteId)
        links.append(link(u"note"_s, u"Open note"_s, *m_doneInfo->noteId, false));
    if (const std::optional<QString> url = webLinkString(m_doneInfo->url))
        links.append(link(u"url"_s, ConversationFormatting::openLabel(m_plan.output, *m_doneInfo),
                          *url, true));
    if (const std::optional<QString> join = webLinkString(m_doneInfo->joinUrl))
        links.append(link(u"join"_s, u"Join link"_s, *join, true));
    return links;
}

QString ActPlanCardModel::calendarHint() const
{
    if (m_state != PlanState::pending || !isCalendarDraft() || !m_integrations
        || !m_integrations->loaded())
        return {};
    if (const std::optional<ConnectedAccount> account = defaultCalendarAccount()) {
        const bool several = ConversationFormatting::emailAddresses(m_toInput).size() >= 2;
        return u"Books on "_s + account->email + u" and sends the invite"_s
            + (several ? u"s"_s : QString()) + u'.';
    }
    if (m_integrations->error() && m_integrations->accounts().isEmpty())
        return u"Couldn\u2019t load your calendars. Check your connection and try again."_s;
    if (!m_integrations->providers().configuredProviders().isEmpty())
        return u"Connect your calendar to book this. Vesko only adds meetings you approve."_s;
    return u"Calendar booking isn\u2019t set up on this server yet."_s;
}

QString ActPlanCardModel::toolHint() const
{
    if (m_state != PlanState::pending || !m_integrations || !m_integrations->loaded())
        return {};
    const std::optional<ActToolPlan::Choice> choice = toolChoice();
    if (!choice)
        return {};
    // A failed load of the connections list is no proof that nothing is connected.
    if (m_integrations->error() && m_integrations->tools().isEmpty())
        return u"Couldn\u2019t load your apps. Check your connection and try again."_s;
    return ActToolPlan::hint(m_draft, *choice);
}

QString ActPlanCardModel::statusSection() const
{
    if (m_state != PlanState::pending)
        return u"none"_s;
    if (isCalendarDraft() && !defaultCalendarAccount())
        return u"calendar"_s;
    if (needsToolConnection())
        return u"apps"_s;
    return u"none"_s;
}

QVariantList ActPlanCardModel::statusButtons() const
{
    QVariantList buttons;
    const QString section = statusSection();
    if (section == u"none"_s)
        return buttons;
    const bool loaded = m_integrations && m_integrations->loaded();
    const bool starting = m_integrations && m_integrations->starting();
    const auto button
        = [](const QString &title, const QString &icon, bool primary, bool busy, bool enabled,
             const QString &name, const QString &action, const QString &provider) {
              return QVariantMap { { u"title"_s, title },     { u"icon"_s, icon },
                                   { u"primary"_s, primary }, { u"busy"_s, busy },
                                   { u"enabled"_s, enabled }, { u"accessibleName"_s, name },
                                   { u"action"_s, action },   { u"provider"_s, provider } };
          };
    if (section == u"calendar"_s) {
        if (!loaded) {
            const QString title = u"Checking your calendar\u2026"_s;
            buttons.append(
                button(title, u"calendarCheck"_s, true, false, false, title, u"none"_s, {}));
            return buttons;
        }
        const QList<IntegrationProvider> providers
            = m_integrations->providers().configuredProviders();
        for (qsizetype offset = 0; offset < providers.size(); ++offset) {
            const IntegrationProvider provider = providers.at(offset);
            const QString name = calendarName(provider);
            const bool busy = m_integrations->connecting() == provider;
            buttons.append(button(busy              ? u"Connecting\u2026"_s
                                      : offset == 0 ? QString(u"Connect "_s + name)
                                                    : name,
                                  u"calendarCheck"_s, offset == 0, busy, !starting,
                                  QString((busy ? u"Connecting "_s : u"Connect "_s) + name),
                                  u"connect"_s, rawValue(provider)));
        }
        return buttons;
    }
    const QString icon = isTasksDraft() ? u"listChecks"_s : u"send"_s;
    if (!loaded) {
        const QString title = u"Checking your apps\u2026"_s;
        buttons.append(button(title, icon, true, false, false, title, u"none"_s, {}));
        return buttons;
    }
    const ActToolPlan::Choice choice = *toolChoice();
    if (choice.reconnect && choice.reconnect->provider) {
        const ToolProvider provider = *choice.reconnect->provider;
        const QString name = displayName(provider);
        const bool busy = m_integrations->connectingTool() == provider;
        buttons.append(button(busy ? u"Connecting\u2026"_s : QString(u"Reconnect "_s + name),
                              u"refreshCw"_s, true, busy, !starting,
                              QString((busy ? u"Connecting "_s : u"Reconnect "_s) + name),
                              u"reconnect"_s, rawValue(provider)));
        return buttons;
    }
    for (qsizetype offset = 0; offset < choice.connectable.size(); ++offset) {
        const ToolProvider provider = choice.connectable.at(offset);
        const QString name = displayName(provider);
        const bool busy = m_integrations->connectingTool() == provider;
        buttons.append(button(busy              ? u"Connecting\u2026"_s
                                  : offset == 0 ? QString(u"Connect "_s + name)
                                                : name,
                              icon, offset == 0, busy, !starting,
                              QString((busy ? u"Connecting "_s : u"Connect "_s) + name),
                              u"connectTool"_s, rawValue(provider)));
    }
    return buttons;
}

bool ActPlanCardModel::showsApprove() const
{
    if (isCalendarDraft() && !defaultCalendarAccount())
        return false;
    return !needsToolConnection();
}

QString ActPlanCardModel::approveTitle() const
{
    if (const std::optional<QString> title
        = ActToolPlan::approveLabel(m_draft, connection(), m_working))
        return *title;
    if (isCalendarDraft())
        return m_working ? u"Booking\u2026"_s : u"Book meeting"_s;
    if (m_working)
        return u"Saving\u2026"_s;
    if (m_draft.kind() == AgentOutput::Kind::email)
        return u"Open in Mail"_s;
    return u"Save to Notes"_s;
}

QString ActPlanCardModel::approveIcon() const
{
    switch (m_draft.kind()) {
    case AgentOutput::Kind::email:
        return u"mail"_s;
    case AgentOutput::Kind::calendarEvent:
        return u"calendarCheck"_s;
    case AgentOutput::Kind::tasks:
        return u"listChecks"_s;
    case AgentOutput::Kind::slackMessage:
        return u"send"_s;
    case AgentOutput::Kind::note:
        break;
    }
    return u"luCheck"_s;
}

bool ActPlanCardModel::approveEnabled() const
{
    const std::optional<ToolConnection> tool = connection();
    return !m_working && !(tool && tool->access == ToolAccess::readOnly);
}

bool ActPlanCardModel::missingAddress() const
{
    return ConversationFormatting::emailAddresses(m_toInput).isEmpty();
}

QString ActPlanCardModel::recipientsText() const
{
    const auto *email = m_draft.as<AgentOutput::Email>();
    if (!email || email->to.isEmpty())
        return u"No recipient"_s;
    return email->to.join(u", "_s);
}

QString ActPlanCardModel::subject() const
{
    const auto *email = m_draft.as<AgentOutput::Email>();
    return email ? email->subject : QString();
}

void ActPlanCardModel::setSubject(const QString &subject)
{
    const auto *email = m_draft.as<AgentOutput::Email>();
    if (!email)
        return;
    AgentOutput::Email changed = *email;
    changed.subject = subject;
    setDraft(AgentOutput { changed });
}

QString ActPlanCardModel::subjectText() const
{
    const QString text = subject();
    return text.isEmpty() ? u"(no subject)"_s : text;
}

QString ActPlanCardModel::noteTitle() const
{
    const auto *note = m_draft.as<AgentOutput::Note>();
    return note ? note->title : QString();
}

void ActPlanCardModel::setNoteTitle(const QString &title)
{
    const auto *note = m_draft.as<AgentOutput::Note>();
    if (!note)
        return;
    AgentOutput::Note changed = *note;
    changed.title = title;
    setDraft(AgentOutput { changed });
}

QString ActPlanCardModel::mainText() const
{
    if (const auto *email = m_draft.as<AgentOutput::Email>())
        return email->body;
    if (const auto *note = m_draft.as<AgentOutput::Note>())
        return note->body;
    if (const auto *event = m_draft.as<CalendarEventOutput>())
        return event->description;
    if (const auto *message = m_draft.as<SlackMessageOutput>())
        return message->text;
    return {};
}

void ActPlanCardModel::setMainText(const QString &text)
{
    setDraft(m_draft.withEditedText(text));
}

QString ActPlanCardModel::editorName() const
{
    if (isCalendarDraft())
        return u"Invite description"_s;
    if (isSlackDraft())
        return u"Slack message"_s;
    return u"Draft body"_s;
}

bool ActPlanCardModel::showsText() const
{
    if (showsEditor() || isTasksDraft())
        return false;
    return !(isCalendarDraft() && mainText().isEmpty());
}

QString ActPlanCardModel::shownText() const
{
    const QString text = mainText();
    return m_expanded ? text : ConversationFormatting::clippedPreview(text);
}

bool ActPlanCardModel::showsToggle() const
{
    return !m_editing && !isTasksDraft() && splitsIntoLongText(mainText());
}

QString ActPlanCardModel::toggleTitle() const
{
    return m_expanded ? u"Show less"_s : u"Show full draft"_s;
}

// --- Calendar invitation -------------------------------------------------------------------------

void ActPlanCardModel::editEvent(const std::function<void(CalendarEventOutput &)> &edit)
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    if (!event)
        return;
    CalendarEventOutput changed = *event;
    edit(changed);
    setDraft(AgentOutput { changed });
}

QString ActPlanCardModel::eventTitle() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    return event ? event->title : QString();
}

void ActPlanCardModel::setEventTitle(const QString &title)
{
    editEvent([&](CalendarEventOutput &event) { event.title = title; });
}

bool ActPlanCardModel::picksWhen() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    return m_editing && event && InviteFormatting::zone(event->timeZone).has_value();
}

QString ActPlanCardModel::whenText() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    return event ? InviteFormatting::whenText(*event) : QString();
}

QDateTime ActPlanCardModel::now() const
{
    return m_clock->now();
}

namespace {

// The start's wall-clock parts in the event's zone; the current moment there when the start does
// not read.
std::optional<InviteFormatting::LocalParts> startParts(const CalendarEventOutput &event,
                                                       const QDateTime &now)
{
    const std::optional<QTimeZone> zone = InviteFormatting::zone(event.timeZone);
    if (!zone)
        return std::nullopt;
    const std::optional<QDateTime> start = InviteFormatting::localDate(event.start, event.timeZone);
    return InviteFormatting::localParts(start.value_or(now), *zone);
}

} // namespace

QString ActPlanCardModel::startDay() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    const std::optional<InviteFormatting::LocalParts> parts
        = event ? startParts(*event, now()) : std::nullopt;
    return parts ? dayText(parts->year, parts->month, parts->day) : QString();
}

QString ActPlanCardModel::startTime() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    const std::optional<InviteFormatting::LocalParts> parts
        = event ? startParts(*event, now()) : std::nullopt;
    return parts ? QString::asprintf("%02d:%02d", parts->hour, parts->minute) : QString();
}

void ActPlanCardModel::setStartDay(int year, int month, int day)
{
    if (!QDate(year, month, day).isValid())
        return;
    editEvent([&](CalendarEventOutput &event) {
        std::optional<InviteFormatting::LocalParts> parts = startParts(event, now());
        if (!parts)
            return;
        parts->year = year;
        parts->month = month;
        parts->day = day;
        event.start = InviteFormatting::localTimestamp(*parts);
    });
}

void ActPlanCardModel::setStartTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    editEvent([&](CalendarEventOutput &event) {
        std::optional<InviteFormatting::LocalParts> parts = startParts(event, now());
        if (!parts)
            return;
        parts->hour = hour;
        parts->minute = minute;
        event.start = InviteFormatting::localTimestamp(*parts);
    });
}

int ActPlanCardModel::durationMinutes() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    return event ? int(event->durationMinutes) : 0;
}

QString ActPlanCardModel::durationLabel() const
{
    return InviteFormatting::durationLabel(durationMinutes());
}

void ActPlanCardModel::setDuration(int minutes)
{
    if (minutes <= 0)
        return;
    editEvent([&](CalendarEventOutput &event) { event.durationMinutes = minutes; });
}

QString ActPlanCardModel::guestsText() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    if (!event || event->attendees.isEmpty())
        return u"Just you"_s;
    return event->attendees.join(u", "_s);
}

QString ActPlanCardModel::videoLinkLabel() const
{
    const std::optional<ConnectedAccount> account = defaultCalendarAccount();
    if (!account)
        return u"Video call link"_s;
    return account->provider == IntegrationProvider::microsoft ? u"Teams link"_s
                                                               : u"Google Meet link"_s;
}

bool ActPlanCardModel::videoCall() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    return event && event->videoCall;
}

void ActPlanCardModel::setVideoCall(bool on)
{
    editEvent([&](CalendarEventOutput &event) {
        event.videoCall = on;
        if (on)
            event.location.reset();
    });
}

QString ActPlanCardModel::location() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    return event && event->location ? *event->location : QString();
}

void ActPlanCardModel::setLocation(const QString &text)
{
    editEvent([&](CalendarEventOutput &event) {
        event.location = text.isEmpty() ? std::nullopt : std::optional(text);
    });
}

QString ActPlanCardModel::whereKind() const
{
    const auto *event = m_draft.as<CalendarEventOutput>();
    if (!event)
        return u"none"_s;
    if (event->location)
        return u"location"_s;
    return event->videoCall ? u"video"_s : u"none"_s;
}

QList<ActPlanOption> ActPlanCardModel::durationOptions() const
{
    QList<ActPlanOption> options;
    for (qint64 minutes : InviteFormatting::durationChoices(durationMinutes()))
        options.append({ QString::number(minutes), InviteFormatting::durationLabel(minutes) });
    return options;
}

// --- Slack message -------------------------------------------------------------------------------

bool ActPlanCardModel::slackPicks() const
{
    return m_editing && m_state == PlanState::pending && loadedDirectory().has_value();
}

QString ActPlanCardModel::slackLabel() const
{
    const auto *message = m_draft.as<SlackMessageOutput>();
    if (!message)
        return {};
    const ActToolPlan::SlackDestinationLabel label
        = ActToolPlan::slackDestinationLabel(*message, connection());
    return label.notFound ? QString(label.title + u" (not found)"_s) : label.title;
}

bool ActPlanCardModel::slackDirect() const
{
    const auto *message = m_draft.as<SlackMessageOutput>();
    return message && ActToolPlan::slackDestinationLabel(*message, connection()).isDirect;
}

bool ActPlanCardModel::slackUnresolved() const
{
    const auto *message = m_draft.as<SlackMessageOutput>();
    return message && ActToolPlan::slackDestinationLabel(*message, connection()).awaitsPick;
}

QString ActPlanCardModel::slackTag() const
{
    const auto *message = m_draft.as<SlackMessageOutput>();
    if (!message || !message->channel)
        return {};
    return (message->channel->type == SlackDestination::Kind::dm ? u"dm:"_s : u"channel:"_s)
        + message->channel->id;
}

QList<ActPlanOption> ActPlanCardModel::slackOptions() const
{
    QList<ActPlanOption> options;
    const auto *message = m_draft.as<SlackMessageOutput>();
    const std::optional<ToolDirectory> directory = loadedDirectory();
    if (!message || !directory)
        return options;
    if (message->channel) {
        const SlackDestination &channel = *message->channel;
        const bool direct = channel.type == SlackDestination::Kind::dm;
        const bool known = direct
            ? std::any_of(directory->people.begin(), directory->people.end(),
                          [&](const ToolPerson &person) { return person.id == channel.id; })
            : std::any_of(directory->targets.begin(), directory->targets.end(),
                          [&](const ToolTargetOption &target) { return target.id == channel.id; });
        if (!known)
            options.append({ slackTag(), direct ? channel.name : QString(u'#' + channel.name) });
    } else {
        options.append({ QString(), ActToolPlan::slackPickerPlaceholder(*message) });
    }
    options.append({ QString(), u"Channels"_s, true });
    for (const ToolTargetOption &target : directory->targets)
        options.append({ QString(u"channel:"_s + target.id), QString(u'#' + target.name) });
    options.append({ QString(), u"People"_s, true });
    for (const ToolPerson &person : directory->people)
        options.append({ QString(u"dm:"_s + person.id), person.name });
    return options;
}

QString ActPlanCardModel::slackPickerLabel() const
{
    const QString tag = slackTag();
    for (const ActPlanOption &option : slackOptions())
        if (!option.isHeader && option.tag == tag)
            return option.label;
    return slackLabel();
}

void ActPlanCardModel::selectSlackDestination(const QString &tag)
{
    const auto *message = m_draft.as<SlackMessageOutput>();
    if (!message || tag == slackTag())
        return;
    const ToolDirectory directory = loadedDirectory().value_or(ToolDirectory {});
    setDraft(AgentOutput { ActToolPlan::selectingSlackDestination(tag, *message, directory.targets,
                                                                  directory.people) });
}

// --- Tasks ---------------------------------------------------------------------------------------

ActPlanTaskRow ActPlanCardModel::taskRow(const TaskItem &item, const TasksOutput &tasks,
                                         const std::optional<ToolConnection> &connection) const
{
    ActPlanTaskRow row;
    row.title = item.title;
    row.description = item.description;
    row.ownerLabel = ActToolPlan::assigneeLabel(item, tasks, connection);
    row.ownerFlagged = !item.assignee && item.assigneeName && connection;
    if (item.dueDate) {
        row.dueLabel = ActToolPlan::dueLabel(*item.dueDate, m_calendar);
        if (const std::optional<QDateTime> date = ActToolPlan::dueDate(*item.dueDate, m_calendar)) {
            row.hasDueDate = true;
            row.dueDay = ActToolPlan::dayString(*date, m_calendar);
        }
    }
    if (item.priority) {
        row.priorityTag = rawValue(*item.priority);
        row.priorityLabel = priorityLabel(*item.priority);
    }
    return row;
}

bool ActPlanCardModel::targetPicks() const
{
    return m_editing && m_state == PlanState::pending && loadedDirectory().has_value();
}

QString ActPlanCardModel::targetLine() const
{
    const auto *tasks = m_draft.as<TasksOutput>();
    return tasks ? ActToolPlan::destinationLabel(*tasks, connection()) : QString();
}

QString ActPlanCardModel::targetPickerTitle() const
{
    const auto *tasks = m_draft.as<TasksOutput>();
    QString word = destinationWord(tasks ? taskProvider(*tasks, connection()) : std::nullopt);
    word[0] = word[0].toUpper();
    return word;
}

bool ActPlanCardModel::canRemoveTasks() const
{
    const auto *tasks = m_draft.as<TasksOutput>();
    return tasks && tasks->items.size() > 1;
}

bool ActPlanCardModel::githubNote() const
{
    const auto *tasks = m_draft.as<TasksOutput>();
    return tasks && ActToolPlan::githubDropsFields(*tasks, connection());
}

QList<ActPlanOption> ActPlanCardModel::targetOptions() const
{
    QList<ActPlanOption> options;
    const auto *tasks = m_draft.as<TasksOutput>();
    const std::optional<ToolDirectory> directory = loadedDirectory();
    if (!tasks || !directory)
        return options;
    const std::optional<ToolConnection> tool = connection();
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

QString ActPlanCardModel::targetPickerLabel() const
{
    const auto *tasks = m_draft.as<TasksOutput>();
    const QString tag = tasks && tasks->target ? tasks->target->id : QString();
    for (const ActPlanOption &option : targetOptions())
        if (option.tag == tag)
            return option.label;
    return targetLine();
}

void ActPlanCardModel::selectTarget(const QString &id)
{
    const auto *tasks = m_draft.as<TasksOutput>();
    if (!tasks || id == (tasks->target ? tasks->target->id : QString()))
        return;
    TasksOutput changed = *tasks;
    changed.target.reset();
    if (const std::optional<ToolDirectory> directory = loadedDirectory()) {
        for (const ToolTargetOption &option : directory->targets) {
            if (option.id == id) {
                changed.target = ToolRef { option.id, option.name };
                break;
            }
        }
    }
    setDraft(AgentOutput { changed });
}

QList<ActPlanOption> ActPlanCardModel::ownerOptions(int task) const
{
    QList<ActPlanOption> options;
    const auto *tasks = m_draft.as<TasksOutput>();
    if (!tasks || task < 0 || task >= tasks->items.size())
        return options;
    const TaskItem &item = tasks->items.at(task);
    QList<ToolPerson> choices = ActToolPlan::people(item, loadedDirectory());
    if (item.assignee
        && std::none_of(choices.begin(), choices.end(),
                        [&](const ToolPerson &person) { return person.id == item.assignee->id; })) {
        ToolPerson current;
        current.id = item.assignee->id;
        current.name = item.assignee->name;
        choices.prepend(current);
    }
    options.reserve(choices.size() + 1);
    options.append({ QString(), ActToolPlan::unmatchedAssigneeLabel(item, connection()) });
    for (const ToolPerson &person : choices)
        options.append({ person.id, person.name });
    return options;
}

void ActPlanCardModel::editTask(int task, const std::function<void(TaskItem &)> &edit)
{
    const auto *tasks = m_draft.as<TasksOutput>();
    // A row can outlive its task by a frame: an edit for a position that is gone is dropped.
    if (!tasks || task < 0 || task >= tasks->items.size())
        return;
    TasksOutput changed = *tasks;
    edit(changed.items[task]);
    setDraft(AgentOutput { changed });
}

void ActPlanCardModel::setTaskTitle(int task, const QString &title)
{
    editTask(task, [&](TaskItem &item) { item.title = title; });
}

void ActPlanCardModel::setTaskDescription(int task, const QString &description)
{
    editTask(task, [&](TaskItem &item) { item.description = description; });
}

void ActPlanCardModel::selectOwner(int task, const QString &personId)
{
    const auto *tasks = m_draft.as<TasksOutput>();
    if (!tasks || task < 0 || task >= tasks->items.size())
        return;
    const TaskItem &item = tasks->items.at(task);
    if ((item.assignee ? item.assignee->id : QString()) == personId)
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
    editTask(task, [&](TaskItem &edited) { edited = ActToolPlan::assigning(chosen, edited); });
}

QList<ActPlanOption> ActPlanCardModel::priorityOptions()
{
    QList<ActPlanOption> options { { QString(), u"No priority"_s } };
    for (TaskPriority priority : allTaskPriorities)
        options.append({ rawValue(priority), priorityLabel(priority) });
    return options;
}

void ActPlanCardModel::setTaskPriority(int task, const QString &tag)
{
    editTask(task, [&](TaskItem &item) { item.priority = taskPriorityFromRawValue(tag); });
}

void ActPlanCardModel::addDueDate(int task)
{
    const QString today = ActToolPlan::dayString(now(), m_calendar);
    editTask(task, [&](TaskItem &item) { item.dueDate = today; });
}

void ActPlanCardModel::setDueDay(int task, int year, int month, int day)
{
    if (!QDate(year, month, day).isValid())
        return;
    editTask(task, [&](TaskItem &item) { item.dueDate = dayText(year, month, day); });
}

void ActPlanCardModel::clearDueDate(int task)
{
    editTask(task, [&](TaskItem &item) { item.dueDate.reset(); });
}

void ActPlanCardModel::removeTask(int task)
{
    const auto *tasks = m_draft.as<TasksOutput>();
    if (!tasks)
        return;
    setDraft(AgentOutput { ActToolPlan::removingItem(task, *tasks) });
}

// --- Menus ---------------------------------------------------------------------------------------

void ActPlanCardModel::openMenu(const QString &picker, int task)
{
    m_menuPicker = picker;
    m_menuTask = task;
    if (picker == u"slack"_s) {
        m_menu->setOptions(slackOptions(), slackTag());
    } else if (picker == u"target"_s) {
        const auto *tasks = m_draft.as<TasksOutput>();
        m_menu->setOptions(targetOptions(), tasks && tasks->target ? tasks->target->id : QString());
    } else if (picker == u"owner"_s) {
        const auto *tasks = m_draft.as<TasksOutput>();
        const bool valid = tasks && task >= 0 && task < tasks->items.size();
        const TaskItem *item = valid ? &tasks->items.at(task) : nullptr;
        m_menu->setOptions(ownerOptions(task),
                           item && item->assignee ? item->assignee->id : QString());
    } else if (picker == u"priority"_s) {
        const auto *tasks = m_draft.as<TasksOutput>();
        const bool valid = tasks && task >= 0 && task < tasks->items.size();
        const TaskItem *item = valid ? &tasks->items.at(task) : nullptr;
        m_menu->setOptions(priorityOptions(),
                           item && item->priority ? rawValue(*item->priority) : QString());
    } else if (picker == u"duration"_s) {
        m_menu->setOptions(durationOptions(), QString::number(durationMinutes()));
    } else {
        m_menuPicker.clear();
        m_menu->clear();
    }
}

void ActPlanCardModel::chooseMenuOption(const QString &tag)
{
    if (m_menuPicker == u"slack"_s)
        selectSlackDestination(tag);
    else if (m_menuPicker == u"target"_s)
        selectTarget(tag);
    else if (m_menuPicker == u"owner"_s)
        selectOwner(m_menuTask, tag);
    else if (m_menuPicker == u"priority"_s)
        setTaskPriority(m_menuTask, tag);
    else if (m_menuPicker == u"duration"_s)
        setDuration(tag.toInt());
    m_menuPicker.clear();
    m_menu->clear();
}

// --- Actions -------------------------------------------------------------------------------------

void ActPlanCardModel::commitAddresses()
{
    if (m_state != PlanState::pending)
        return;
    setDraft(committedDraft());
}

void ActPlanCardModel::approve()
{
    if (!showsApprove() || !approveEnabled() || m_state != PlanState::pending)
        return;
    const AgentOutput committed = committedDraft();
    m_draft = committed;
    m_editing = false;
    refresh();
    Q_EMIT approveRequested(committed);
}

void ActPlanCardModel::copy()
{
    Q_EMIT copyRequested(committedDraft());
}

void ActPlanCardModel::cancel()
{
    Q_EMIT cancelRequested();
}

void ActPlanCardModel::startConnect(const QString &action, const QString &provider)
{
    if (m_integrations && m_integrations->starting())
        return;
    if (action == u"connect"_s) {
        if (const std::optional<IntegrationProvider> calendar
            = integrationProviderFromRawValue(provider))
            Q_EMIT connectCalendarRequested(*calendar);
    } else if (action == u"connectTool"_s || action == u"reconnect"_s) {
        if (const std::optional<ToolProvider> tool = toolProviderFromRawValue(provider))
            Q_EMIT connectToolRequested(*tool, action == u"reconnect"_s);
    }
}

void ActPlanCardModel::openNote(const QString &noteId)
{
    if (!noteId.isEmpty())
        Q_EMIT openNoteRequested(noteId);
}

void ActPlanCardModel::openLink(const QString &url)
{
    if (const std::optional<QString> link = webLinkString(url))
        Q_EMIT openUrlRequested(QUrl(*link));
}

// --- Directory -----------------------------------------------------------------------------------

void ActPlanCardModel::restartDirectoryTask()
{
    const std::optional<QString> key = directoryKey();
    if (key == m_runningKey)
        return;
    m_runningKey = key;
    if (!key) {
        m_directoryTask.cancel();
        return;
    }
    m_directoryTask.start([this](CancellationToken token) { return loadDirectory(token); });
}

QCoro::Task<> ActPlanCardModel::loadDirectory(CancellationToken token)
{
    const std::optional<QString> key = directoryKey();
    if (!key)
        co_return;
    const QString id = *key;
    QPointer<ActPlanCardModel> guard(this);
    std::optional<ToolDirectory> loaded;
    bool failed = false;
    try {
        if (m_directorySource) {
            loaded = co_await m_directorySource(id);
        } else if (m_integrations) {
            loaded = co_await m_integrations->directory(id);
        } else {
            co_return;
        }
    } catch (...) {
        failed = true;
    }
    if (!guard)
        co_return;
    if (loaded) {
        // Stored even when the load was cancelled meanwhile: it carries its connection id, so it
        // only shows while that connection is the current one.
        m_directory = LoadedDirectory { id, std::move(*loaded) };
        if (m_directoryFailedFor == id)
            m_directoryFailedFor.reset();
        refresh();
    } else if (failed && !token.isCancelled()) {
        m_directoryFailedFor = id;
        refresh();
    }
}

} // namespace vesko
