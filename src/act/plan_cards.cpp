#include "act/plan_cards.h"

#include "act/act_messages_model.h"
#include "act/act_plan_runner.h"
#include "act/act_thread_model.h"
#include "connections/integrations_model.h"

#include <QDesktopServices>
#include <QQmlEngine>

namespace vesko {

namespace {

const ActMessage *findMessage(const ActThreadModel &thread, const QString &id)
{
    for (const ActMessage &message : thread.messages())
        if (message.id == id)
            return &message;
    return nullptr;
}

} // namespace

ActPlanCards::ActPlanCards(QObject *parent)
    : QObject(parent)
{
}

ActPlanCards::~ActPlanCards() = default;

void ActPlanCards::setThread(ActThreadModel *thread)
{
    if (m_thread == thread)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_threadConnections))
        disconnect(connection);
    m_threadConnections.clear();
    m_thread = thread;
    if (thread) {
        ActMessagesModel *messages = thread->messagesModel();
        m_threadConnections = {
            connect(messages, &QAbstractItemModel::dataChanged, this, &ActPlanCards::sync),
            connect(messages, &QAbstractItemModel::rowsRemoved, this, &ActPlanCards::sync),
            connect(messages, &QAbstractItemModel::modelReset, this, &ActPlanCards::sync),
            connect(thread->plans(), &ActPlanRunner::runsChanged, this, &ActPlanCards::sync),
        };
    }
    sync();
    Q_EMIT threadChanged();
}

void ActPlanCards::setIntegrations(IntegrationsModel *integrations)
{
    if (m_integrations == integrations)
        return;
    m_integrations = integrations;
    Q_EMIT integrationsChanged();
}

void ActPlanCards::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT integrationsChanged();
}

void ActPlanCards::setDirectorySource(ActPlanDirectoryLoader::Source source)
{
    m_directorySource = std::move(source);
}

ActPlanCardModel *ActPlanCards::cardFor(const QString &messageId)
{
    if (ActPlanCardModel *card = m_cards.value(messageId))
        return card;
    if (!m_thread)
        return nullptr;
    const ActMessage *message = findMessage(*m_thread, messageId);
    if (!message || !message->turn || !message->turn->plan)
        return nullptr;
    IntegrationsModel *integrations = m_integrations ? m_integrations.data()
        : m_store ? qobject_cast<IntegrationsModel *>(m_store->integrations())
                  : nullptr;
    auto *card = new ActPlanCardModel(messageId, *message->turn->plan, integrations, this);
    // The registry owns its cards: a view that asked for one must not collect it.
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    card->setClock(m_clock);
    if (m_directorySource)
        card->setDirectorySource(m_directorySource);
    m_cards.insert(messageId, card);
    wire(card);
    sync();
    return card;
}

void ActPlanCards::wire(ActPlanCardModel *card)
{
    const QString id = card->messageId();
    connect(card, &ActPlanCardModel::approveRequested, this, [this, id](const AgentOutput &output) {
        if (m_thread)
            m_thread->plans()->approve(id, output);
    });
    connect(card, &ActPlanCardModel::copyRequested, this, [this](const AgentOutput &output) {
        if (m_thread)
            m_thread->plans()->copyOutput(output);
    });
    connect(card, &ActPlanCardModel::cancelRequested, this, [this, id] {
        if (m_thread)
            m_thread->plans()->cancelPlan(id);
    });
    connect(card, &ActPlanCardModel::connectCalendarRequested, this,
            [this](IntegrationProvider provider) {
                if (m_thread)
                    m_thread->plans()->connectCalendar(provider);
            });
    connect(card, &ActPlanCardModel::connectToolRequested, this,
            [this](ToolProvider provider, bool reconnect) {
                if (m_thread)
                    m_thread->plans()->connectTool(provider, reconnect);
            });
    connect(card, &ActPlanCardModel::openNoteRequested, this, &ActPlanCards::openNoteRequested);
    connect(card, &ActPlanCardModel::openUrlRequested, this,
            [](const QUrl &url) { QDesktopServices::openUrl(url); });
}

void ActPlanCards::sync()
{
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        ActPlanCardModel *card = it.value();
        const ActMessage *message = m_thread ? findMessage(*m_thread, it.key()) : nullptr;
        if (!message || !message->turn || !message->turn->plan) {
            card->deleteLater();
            it = m_cards.erase(it);
            continue;
        }
        const PlanState state = message->planState.value_or(PlanState::pending);
        card->setState(state);
        card->setDoneInfo(message->doneInfo);
        // The e-mail hand-off counts too: the opener may take seconds without a desktop, and
        // every click meanwhile would open another compose window.
        card->setWorking(m_thread->plans()->isRunning(message->id));
        card->setDraftedAt(message->staleDraftedAt(m_thread->openedAt()));
        ++it;
    }
}

} // namespace vesko
