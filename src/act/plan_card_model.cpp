#include "act/plan_card_model.h"

#include "connections/integrations_model.h"
#include "model/conversation_formatting.h"
#include "model/invite_formatting.h"

#include <QDate>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace vesko {

namespace {

QString calendarName(IntegrationProvider provider)
{
    return provider == IntegrationProvider::microsoft ? u"Outlook Calendar"_s
                                                      : u"Google Calendar"_s;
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
    , m_output(m_plan.output)
    , m_directories(new ActPlanDirectoryLoader(integrations, this))
    , m_menu(new ActPlanOptionModel(this))
    , m_slack(new ActPlanSlackEditor(this))
    , m_tasks(new ActPlanTasksEditor(this))
    , m_invite(new ActPlanInviteEditor(this))
    , m_email(new ActPlanEmailEditor(this))
    , m_note(new ActPlanNoteEditor(this))
{
    QObject::connect(m_directories, &ActPlanDirectoryLoader::changed, this,
                     &ActPlanCardModel::refresh);
    if (const auto *email = m_output.as<AgentOutput::Email>())
        m_toInput = email->to.join(u", "_s);
    else if (const auto *event = m_output.as<CalendarEventOutput>())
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
    switch (m_output.kind()) {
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

void ActPlanCardModel::setOutput(AgentOutput output)
{
    if (m_output == output)
        return;
    m_output = std::move(output);
    refresh();
}

void ActPlanCardModel::refresh()
{
    m_tasks->refreshRows();
    m_directories->follow(directoryKey());
    Q_EMIT changed();
}

// --- Derived values ------------------------------------------------------------------------------

std::optional<ActToolPlan::Choice> ActPlanCardModel::toolChoice() const
{
    static const QList<ToolConnection> noTools;
    return ActToolPlan::choice(m_output, m_integrations ? m_integrations->tools() : noTools,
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
    return tool ? m_directories->directory(tool->id) : std::nullopt;
}

bool ActPlanCardModel::directoryFailed() const
{
    const std::optional<ToolConnection> tool = connection();
    return tool && m_directories->failed(tool->id);
}

std::optional<ConnectedAccount> ActPlanCardModel::defaultCalendarAccount() const
{
    if (!m_integrations)
        return std::nullopt;
    return ConnectedAccount::defaultCalendarAccount(m_integrations->accounts());
}

AgentOutput ActPlanCardModel::committedOutput() const
{
    AgentOutput committed = m_output;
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
    if (m_state != PlanState::pending || !isCalendarEvent() || !m_integrations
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
    return ActToolPlan::hint(m_output, *choice);
}

QString ActPlanCardModel::statusSection() const
{
    if (m_state != PlanState::pending)
        return u"none"_s;
    if (isCalendarEvent() && !defaultCalendarAccount())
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
    const QString icon = isTasks() ? u"listChecks"_s : u"send"_s;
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
    if (isCalendarEvent() && !defaultCalendarAccount())
        return false;
    return !needsToolConnection();
}

QString ActPlanCardModel::approveTitle() const
{
    if (const std::optional<QString> title
        = ActToolPlan::approveLabel(m_output, connection(), m_working))
        return *title;
    if (isCalendarEvent())
        return m_working ? u"Booking\u2026"_s : u"Book meeting"_s;
    if (m_working)
        return u"Saving\u2026"_s;
    if (m_output.kind() == AgentOutput::Kind::email)
        return u"Open in Mail"_s;
    return u"Save to Notes"_s;
}

QString ActPlanCardModel::approveIcon() const
{
    switch (m_output.kind()) {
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

QString ActPlanCardModel::mainText() const
{
    if (const auto *email = m_output.as<AgentOutput::Email>())
        return email->body;
    if (const auto *note = m_output.as<AgentOutput::Note>())
        return note->body;
    if (const auto *event = m_output.as<CalendarEventOutput>())
        return event->description;
    if (const auto *message = m_output.as<SlackMessageOutput>())
        return message->text;
    return {};
}

void ActPlanCardModel::setMainText(const QString &text)
{
    setOutput(m_output.withEditedText(text));
}

QString ActPlanCardModel::editorName() const
{
    if (isCalendarEvent())
        return u"Invite description"_s;
    if (isSlackMessage())
        return u"Slack message"_s;
    return u"Draft body"_s;
}

bool ActPlanCardModel::showsText() const
{
    if (showsEditor() || isTasks())
        return false;
    return !(isCalendarEvent() && mainText().isEmpty());
}

QString ActPlanCardModel::shownText() const
{
    const QString text = mainText();
    return m_expanded ? text : ConversationFormatting::clippedPreview(text);
}

bool ActPlanCardModel::showsToggle() const
{
    return !m_editing && !isTasks() && splitsIntoLongText(mainText());
}

QString ActPlanCardModel::toggleTitle() const
{
    return m_expanded ? u"Show less"_s : u"Show full draft"_s;
}

QDateTime ActPlanCardModel::now() const
{
    return m_clock->now();
}

// --- Menus ---------------------------------------------------------------------------------------

void ActPlanCardModel::openMenu(const QString &picker, int task)
{
    m_menuPicker = picker;
    m_menuTask = task;
    if (picker == u"slack"_s) {
        m_menu->setOptions(m_slack->options(), m_slack->tag());
    } else if (picker == u"target"_s) {
        m_menu->setOptions(m_tasks->targetOptions(), m_tasks->targetTag());
    } else if (picker == u"owner"_s) {
        m_menu->setOptions(m_tasks->ownerOptions(task), m_tasks->ownerTag(task));
    } else if (picker == u"priority"_s) {
        m_menu->setOptions(ActPlanTasksEditor::priorityOptions(), m_tasks->priorityTag(task));
    } else if (picker == u"duration"_s) {
        m_menu->setOptions(m_invite->durationOptions(),
                           QString::number(m_invite->durationMinutes()));
    } else {
        m_menuPicker.clear();
        m_menu->clear();
    }
}

void ActPlanCardModel::chooseMenuOption(const QString &tag)
{
    if (m_menuPicker == u"slack"_s)
        m_slack->select(tag);
    else if (m_menuPicker == u"target"_s)
        m_tasks->selectTarget(tag);
    else if (m_menuPicker == u"owner"_s)
        m_tasks->selectOwner(m_menuTask, tag);
    else if (m_menuPicker == u"priority"_s)
        m_tasks->setPriority(m_menuTask, tag);
    else if (m_menuPicker == u"duration"_s)
        m_invite->setDuration(tag.toInt());
    m_menuPicker.clear();
    m_menu->clear();
}

// --- Actions -------------------------------------------------------------------------------------

void ActPlanCardModel::commitAddresses()
{
    if (m_state != PlanState::pending)
        return;
    setOutput(committedOutput());
}

void ActPlanCardModel::approve()
{
    if (!showsApprove() || !approveEnabled() || m_state != PlanState::pending)
        return;
    const AgentOutput committed = committedOutput();
    m_output = committed;
    m_editing = false;
    refresh();
    Q_EMIT approveRequested(committed);
}

void ActPlanCardModel::copy()
{
    Q_EMIT copyRequested(committedOutput());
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

} // namespace vesko
