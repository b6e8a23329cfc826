#include "act/act_thread_model.h"

#include "connections/integrations_model.h"
#include "design/clipboard.h"
#include "model/act_tool_plan.h"
#include "model/conversation_formatting.h"
#include "model/user_characters.h"
#include "platform/desktop_opener.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QJsonObject>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

const QString kMailFailed = u"Couldn\u2019t open your mail app. Copy the draft instead."_s;
const QString kAnotherPlanRuns = u"Another plan is still running. Try again when it\u2019s done."_s;

QString executeFallback(AgentOutput::Kind kind)
{
    switch (kind) {
    case AgentOutput::Kind::calendarEvent:
        return u"Couldn\u2019t book the meeting. Try again."_s;
    case AgentOutput::Kind::tasks:
        return u"Couldn\u2019t create those. Try again."_s;
    case AgentOutput::Kind::slackMessage:
        return u"Couldn\u2019t post that. Try again."_s;
    case AgentOutput::Kind::note:
        return u"Couldn\u2019t save the note. Try again."_s;
    case AgentOutput::Kind::email:
        break;
    }
    return u"Something went wrong. Please try again."_s;
}

QList<ActMessage> withPlanState(QList<ActMessage> messages, const QString &id, PlanState state,
                                const std::optional<PlanDoneInfo> &doneInfo, bool setsDoneInfo)
{
    for (ActMessage &message : messages) {
        if (message.id != id)
            continue;
        message.planState = state;
        if (setsDoneInfo)
            message.doneInfo = doneInfo;
    }
    return messages;
}

} // namespace

void ActThreadModel::approve(const QString &messageId, const QVariantMap &output)
{
    try {
        approve(messageId, AgentOutput::read(QJsonObject::fromVariantMap(output)));
    } catch (const std::exception &) {
        showToast(u"Something went wrong. Please try again."_s, true);
    }
}

void ActThreadModel::approve(const QString &messageId, const AgentOutput &output)
{
    if (!m_store)
        return;
    const auto found
        = std::find_if(messages().cbegin(), messages().cend(),
                       [&](const ActMessage &message) { return message.id == messageId; });
    if (found == messages().cend())
        return;
    // A plan under way is not started again, or a second click would book, create, post or
    // save it twice.
    if (m_planRuns.isRunning(messageId))
        return;
    const ActMessage message = *found;
    const QString time = ConversationFormatting::timeLabel(m_clock->now(), m_store->calendar());
    switch (output.kind()) {
    case AgentOutput::Kind::email:
        approveEmail(message, output, time);
        break;
    case AgentOutput::Kind::note:
        approveNote(message, output, time);
        break;
    default:
        execute(message, output, m_store);
        break;
    }
}

void ActThreadModel::approveEmail(const ActMessage &message, const AgentOutput &output,
                                  const QString &time)
{
    const AgentOutput::Email &email = *output.as<AgentOutput::Email>();
    if (hasMoreCharactersThan(email.body, kMailBodyLimit)) {
        copyToClipboard(email.body);
        showToast(u"Long draft: full text copied, paste it into the email"_s, false);
    }
    const QUrl link(ConversationFormatting::mailtoURL(email.to, email.subject, email.body),
                    QUrl::StrictMode);
    if (!link.isValid() || link.scheme() != "mailto"_L1) {
        showToast(kMailFailed, false);
        return;
    }
    const std::optional<ActPlanRuns::Ticket> run
        = beginRun(message.id, ActPlanRuns::Kind::handingOff);
    if (!run)
        return;
    runEmailHandOff(QPointer(this), *run, output, time, link, lifetime());
}

QCoro::Task<> ActThreadModel::runEmailHandOff(QPointer<ActThreadModel> model,
                                              ActPlanRuns::Ticket run, AgentOutput output,
                                              QString time, QUrl link, CancellationToken life)
{
    const QString messageId = run.messageId;
    auto opening = DesktopOpener::open(link, *model->m_clock, DesktopOpener::kPatience, life);
    const bool opened = co_await std::move(opening);
    if (ended(model))
        co_return;
    if (!opened) {
        // No mail app took the draft: the plan stays as it was.
        model->showToast(kMailFailed, false);
        model->endRun(run);
        co_return;
    }
    const auto found
        = std::find_if(model->messages().cbegin(), model->messages().cend(),
                       [&](const ActMessage &message) { return message.id == messageId; });
    if (found != model->messages().cend()) {
        const ActMessage message = *found;
        PlanDoneInfo info;
        info.label = u"Opened in your mail app \u00B7 "_s + time;
        info.confirmation = ConversationFormatting::doneSummary(output);
        model->setMessages(
            withPlanState(model->messages(), messageId, PlanState::done, info, true));
        model->updatePlanState(message, PlanState::done, info);
    }
    const bool slept = co_await sleep(*model->m_clock, kHandOff, life);
    if (!slept || ended(model))
        co_return;
    model->endRun(run);
}

void ActThreadModel::approveNote(const ActMessage &message, const AgentOutput &output,
                                 const QString &time)
{
    const std::optional<ActPlanRuns::Ticket> run
        = beginRun(message.id, ActPlanRuns::Kind::savingNote);
    if (!run)
        return;
    runNoteSave(QPointer(this), m_store, *run, message, output,
                m_planRuns.noteId(message.id, message.serverId), time);
}

QCoro::Task<> ActThreadModel::runNoteSave(QPointer<ActThreadModel> model,
                                          QPointer<WorkspaceStore> store, ActPlanRuns::Ticket run,
                                          ActMessage message, AgentOutput output, QString noteId,
                                          QString time)
{
    const AgentOutput::Note &note = *output.as<AgentOutput::Note>();
    QString savedId;
    std::exception_ptr failure;
    try {
        // Not cut short when the screen goes: the note may exist by then, and its plan must be
        // recorded done, or a second approval would save it again.
        auto creating
            = store->api()->createNote(noteId, note.title, note.body, { u"Vesko AI"_s, u"Act"_s });
        savedId = co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (store && !ended(model))
            store->handleError(failure, true);
        if (ended(model))
            co_return;
        model->showToast(u"Couldn\u2019t save the note. Try again."_s, false);
        model->endRun(run);
        co_return;
    }
    if (store) {
        auto syncing = store->sync();
        co_await std::move(syncing);
    }

    PlanDoneInfo info;
    info.label = u"Saved to Notes \u00B7 "_s + time;
    if (!savedId.isEmpty())
        info.noteId = savedId;
    info.confirmation = ConversationFormatting::doneSummary(output);
    if (ended(model)) {
        // The note exists: the service learns that the plan is done even with the screen gone,
        // or approving it again would save it a second time.
        sendPlanState(nullptr, store, message, PlanState::done, info);
        co_return;
    }
    model->setMessages(withPlanState(model->messages(), message.id, PlanState::done, info, true));
    model->updatePlanState(message, PlanState::done, info);
    model->endRun(run);
}

void ActThreadModel::execute(const ActMessage &message, const AgentOutput &output,
                             WorkspaceStore *store)
{
    if (!message.serverId) {
        showToast(u"Still saving this plan. Try again in a moment."_s, false);
        return;
    }
    // One execution or note save at a time, whichever plan it is for. The click is answered,
    // or the user would take the plan for carried out.
    if (m_planRuns.any(ActPlanRuns::Kind::executing)
        || m_planRuns.any(ActPlanRuns::Kind::savingNote)) {
        showToast(kAnotherPlanRuns, false);
        return;
    }
    const std::optional<ActPlanRuns::Ticket> run
        = beginRun(message.id, ActPlanRuns::Kind::executing);
    if (!run)
        return;
    runExecute(QPointer(this), store, *run, message, output);
}

QCoro::Task<> ActThreadModel::runExecute(QPointer<ActThreadModel> model,
                                         QPointer<WorkspaceStore> store, ActPlanRuns::Ticket run,
                                         ActMessage message, AgentOutput output)
{
    std::optional<ConversationMessage> reply;
    std::exception_ptr failure;
    try {
        // Carried out to its end whatever the screen does; only its result needs the model.
        auto executing = store->api()->executeAgentMessage(*message.serverId, output);
        reply = co_await std::move(executing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ended(model))
        co_return;
    if (failure) {
        model->handleExecuteFailure(failure, output, store);
        if (ended(model))
            co_return;
        model->endRun(run);
        co_return;
    }
    QList<ActMessage> list = model->messages();
    for (ActMessage &held : list) {
        if (held.id == message.id)
            applyExecuteReply(held, *reply, output);
    }
    model->setMessages(std::move(list));
    model->endRun(run);
}

void ActThreadModel::applyExecuteReply(ActMessage &message, const ConversationMessage &reply,
                                       const AgentOutput &output)
{
    message.planState = reply.planState.value_or(PlanState::done);
    message.doneInfo = reply.doneInfo;
    if (reply.turn && reply.turn->plan) {
        message.turn = reply.turn;
    } else if (message.turn && message.turn->plan) {
        message.turn->plan->output = output;
    }
}

void ActThreadModel::handleExecuteFailure(std::exception_ptr error, const AgentOutput &output,
                                          WorkspaceStore *store)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoServerError &serverError) {
        switch (ActToolPlan::executeFailure(serverError.code)) {
        case ActToolPlan::ExecuteFailure::connect:
            loadIntegrations(QPointer(this), store);
            showToast(serverError.message, true);
            return;
        case ActToolPlan::ExecuteFailure::handled:
            showToast(u"This plan was already handled."_s, false);
            if (store)
                refreshPlans(QPointer(this), store, lifetime());
            return;
        case ActToolPlan::ExecuteFailure::other:
            showToast(serverError.message, true);
            return;
        }
    } catch (...) {
    }
    if (store)
        store->handleError(error, true);
    showToast(errorMessage(error, executeFallback(output.kind())), true);
}

QCoro::Task<> ActThreadModel::refreshPlans(QPointer<ActThreadModel> model,
                                           QPointer<WorkspaceStore> store, CancellationToken life)
{
    std::optional<ConversationPage> page;
    std::exception_ptr failure;
    try {
        auto fetching = store->api()->fetchAgentThread(kPageSize, std::nullopt, life);
        page = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (store && !ended(model))
            store->handleError(failure, true);
        co_return;
    }
    if (ended(model))
        co_return;
    model->setMessages(ActMessage::refreshingPlans(model->messages(), page->messages));
}

void ActThreadModel::updatePlanState(const ActMessage &message, PlanState state,
                                     std::optional<PlanDoneInfo> doneInfo)
{
    if (!m_store || !message.serverId)
        return;
    sendPlanState(QPointer(this), m_store, message, state, std::move(doneInfo));
}

QCoro::Task<> ActThreadModel::sendPlanState(QPointer<ActThreadModel> model,
                                            QPointer<WorkspaceStore> store, ActMessage message,
                                            PlanState state, std::optional<PlanDoneInfo> doneInfo)
{
    if (!store || !message.serverId)
        co_return;
    std::optional<ConversationMessage> reply;
    std::exception_ptr failure;
    try {
        // Not tied to the model's life: a result recorded locally is worth recording remotely.
        auto updating = store->api()->updatePlanState(*message.serverId, state, doneInfo);
        reply = co_await std::move(updating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The local state stays as it is.
        if (store && !ended(model))
            store->handleError(failure, true);
        co_return;
    }
    if (state != PlanState::done || !reply || reply->planState != PlanState::done
        || !reply->doneInfo || ended(model))
        co_return;
    QList<ActMessage> list = model->messages();
    for (ActMessage &held : list) {
        if (held.id != message.id || held.planState != PlanState::done)
            continue;
        PlanDoneInfo info = *reply->doneInfo;
        if (!info.confirmation && held.doneInfo && held.doneInfo->confirmation)
            info.confirmation = held.doneInfo->confirmation;
        held.doneInfo = info;
    }
    model->setMessages(std::move(list));
}

void ActThreadModel::cancelPlan(const QString &messageId)
{
    const auto found
        = std::find_if(messages().cbegin(), messages().cend(),
                       [&](const ActMessage &message) { return message.id == messageId; });
    if (found == messages().cend())
        return;
    const ActMessage message = *found;
    setMessages(withPlanState(messages(), messageId, PlanState::cancelled, std::nullopt, false));
    updatePlanState(message, PlanState::cancelled, std::nullopt);
}

void ActThreadModel::copyDraft(const AgentOutput &output)
{
    if (copyToClipboard(ConversationFormatting::draftText(output)))
        showToast(u"Draft copied"_s, false);
    else
        showToast(u"Couldn\u2019t copy. Select the text instead."_s, false);
}

void ActThreadModel::connectCalendar(const QString &provider)
{
    if (const auto parsed = integrationProviderFromRawValue(provider))
        connectCalendar(*parsed);
}

void ActThreadModel::connectTool(const QString &provider, bool reconnecting)
{
    if (const auto parsed = toolProviderFromRawValue(provider))
        connectTool(*parsed, reconnecting);
}

void ActThreadModel::connectCalendar(IntegrationProvider provider)
{
    if (!m_store)
        return;
    runConnect(QPointer(this), m_store, provider);
}

QCoro::Task<> ActThreadModel::runConnect(QPointer<ActThreadModel> model,
                                         QPointer<WorkspaceStore> store,
                                         IntegrationProvider provider)
{
    QPointer<IntegrationsModel> integrations
        = qobject_cast<IntegrationsModel *>(store->integrations());
    if (!integrations)
        co_return;
    bool connected = false;
    std::exception_ptr failure;
    try {
        auto connecting = integrations->connect(provider);
        connected = co_await std::move(connecting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (store && !ended(model))
            store->handleError(failure, true);
        if (!ended(model))
            model->showToast(errorMessage(failure, u"Couldn\u2019t start connecting. Try again."_s),
                             false);
        co_return;
    }
    if (connected && !ended(model))
        model->showToast(provider == IntegrationProvider::microsoft
                             ? u"Outlook connected"_s
                             : u"Google Calendar connected"_s,
                         false);
}

void ActThreadModel::connectTool(ToolProvider provider, bool reconnecting)
{
    if (!m_store)
        return;
    runConnectTool(QPointer(this), m_store, provider, reconnecting);
}

QCoro::Task<> ActThreadModel::runConnectTool(QPointer<ActThreadModel> model,
                                             QPointer<WorkspaceStore> store, ToolProvider provider,
                                             bool reconnecting)
{
    QPointer<IntegrationsModel> integrations
        = qobject_cast<IntegrationsModel *>(store->integrations());
    if (!integrations)
        co_return;
    bool connected = false;
    std::exception_ptr failure;
    try {
        auto connecting = integrations->connectTool(provider);
        connected = co_await std::move(connecting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (connected && !ended(model))
            model->showToast(ConversationFormatting::toolName(provider) + u" connected"_s, false);
        co_return;
    }
    if (store && !ended(model))
        store->handleError(failure, true);
    bool notConfigured = false;
    try {
        std::rethrow_exception(failure);
    } catch (const VeskoServerError &serverError) {
        notConfigured = serverError.code == u"not_configured"_s;
    } catch (...) {
    }
    std::optional<QString> text;
    if (notConfigured)
        text = u"Not available yet"_s;
    else
        text = connectFailureMessage(failure, provider, reconnecting);
    if (!text) {
        if (!ended(model))
            model->showToast(errorMessage(failure, u"Couldn\u2019t start connecting. Try again."_s),
                             true);
        co_return;
    }
    if (!ended(model))
        model->showToast(*text, true);
    if (integrations) {
        auto loading = integrations->load();
        co_await std::move(loading);
    }
}

} // namespace vesko
