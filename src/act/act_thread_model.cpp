#include "act/act_thread_model.h"

#include "act/act_composer_model.h"
#include "act/act_plan_runner.h"
#include "act/act_thread_scroll.h"
#include "act/act_turn_runner.h"

#include "connections/integrations_model.h"
#include "platform/logging.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QSet>
#include <QUuid>

namespace vesko {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

VESKO_LOGGING_CATEGORY(lcAct, "Act")

ActThreadModel::ActThreadModel(QObject *parent)
    : ActThreadModel(Clock::system(), parent)
{
}

ActThreadModel::ActThreadModel(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_messages(new ActMessagesModel(this))
    , m_composer(new ActComposerModel(*this))
    , m_turns(new ActTurnRunner(*this))
    , m_plans(new ActPlanRunner(*this))
    , m_scroll(new ActThreadScroll(*this))
    , m_openedAt(m_clock->now())
{
    m_messages->setOpenedAt(m_openedAt);
}

ActThreadModel::~ActThreadModel()
{
    // Tasks that wake up from here on find the model ending and leave it alone; a sleep wakes
    // at once, a request is aborted, a stream ends.
    m_destroying = true;
    m_lifetime.cancel();
    m_turns->stop();
    m_mascotTask.cancel();
    m_toastTask.cancel();
    // The parts go while the thread is still whole, so that a task of theirs that wakes up as
    // they go finds the thread ending.
    delete m_scroll;
    delete m_plans;
    delete m_turns;
    delete m_composer;
}

bool ActThreadModel::ended(const QPointer<ActThreadModel> &model)
{
    return !model || model->m_destroying;
}

void ActThreadModel::release()
{
    m_released = true;
    deleteIfReleased();
}

void ActThreadModel::deleteIfReleased()
{
    if (m_released && !m_turns->outbox().inFlight && !m_destroying)
        deleteLater();
}

WorkspaceStore *ActThreadModel::store() const
{
    return m_store;
}

QString ActThreadModel::newMessageId() const
{
    return u"act-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// --- Setters ----------------------------------------------------------------------------------

void ActThreadModel::setLoaded(bool value)
{
    if (m_loaded == value)
        return;
    m_loaded = value;
    Q_EMIT loadedChanged();
}

void ActThreadModel::setLoadFailed(bool value)
{
    if (m_loadFailed == value)
        return;
    m_loadFailed = value;
    Q_EMIT loadFailedChanged();
}

void ActThreadModel::setHasMore(bool value)
{
    if (m_hasMore == value)
        return;
    m_hasMore = value;
    Q_EMIT hasMoreChanged();
}

void ActThreadModel::setLoadingOlder(bool value)
{
    if (m_loadingOlder == value)
        return;
    m_loadingOlder = value;
    Q_EMIT loadingOlderChanged();
}

void ActThreadModel::setOlderFailed(bool value)
{
    if (m_olderFailed == value)
        return;
    m_olderFailed = value;
    Q_EMIT olderFailedChanged();
}

void ActThreadModel::setMascotState(MascotState state)
{
    if (m_mascotState == state)
        return;
    m_mascotState = state;
    Q_EMIT mascotStateChanged();
}

void ActThreadModel::setToast(std::optional<QString> text, bool isError)
{
    if (m_toast == text && m_toastIsError == isError)
        return;
    m_toast = std::move(text);
    m_toastIsError = isError;
    Q_EMIT toastChanged();
}

void ActThreadModel::assignMessages(QList<ActMessage> messages)
{
    m_messages->setMessages(std::move(messages));
}

// --- Lifecycle and paging ---------------------------------------------------------------------

void ActThreadModel::start(WorkspaceStore *store)
{
    m_store = store;
    // Every showing reloads the connected apps; a plan card reads them.
    loadIntegrations(m_store);
    if (m_started) {
        if (m_loadFailed)
            startFirstPage();
        return;
    }
    m_started = true;
    m_composer->bumpFocusRequest();
    warmUp(m_store, lifetime());
    startFirstPage();
}

void ActThreadModel::startFirstPage()
{
    if (m_loadingFirst || m_loaded)
        return;
    m_loadingFirst = true;
    loadFirstPage(QPointer(this), m_store, lifetime());
}

QCoro::Task<> ActThreadModel::loadIntegrations(QPointer<WorkspaceStore> store)
{
    if (!store)
        co_return;
    QPointer<IntegrationsModel> integrations
        = qobject_cast<IntegrationsModel *>(store->integrations());
    if (!integrations)
        co_return;
    auto loading = integrations->load();
    co_await std::move(loading);
}

QCoro::Task<> ActThreadModel::warmUp(QPointer<WorkspaceStore> store, CancellationToken life)
{
    if (!store)
        co_return;
    auto waking = store->api()->warmUpAgent(life);
    co_await std::move(waking);
}

QCoro::Task<> ActThreadModel::loadFirstPage(QPointer<ActThreadModel> model,
                                            QPointer<WorkspaceStore> store, CancellationToken life)
{
    if (!store) {
        if (model)
            model->m_loadingFirst = false;
        co_return;
    }
    auto fetching = outcomeOf(store->api()->fetchAgentThread(kPageSize, std::nullopt, life));
    const ServiceOutcome<ConversationPage> page = co_await std::move(fetching);
    if (ended(model))
        co_return;
    model->m_loadingFirst = false;
    if (page.failed()) {
        if (store)
            store->handleError(page.error, true);
        // An empty thread would read as a new one, greeting the user over a conversation that
        // merely failed to come: the failure stays until a page arrives.
        model->setLoadFailed(true);
        co_return;
    }
    model->setLoadFailed(false);
    // Messages sent before the page came stay after it, unless the page holds them already.
    model->assignMessages(ActMessage::withFirstPage(page.value->messages, model->messages()));
    model->setHasMore(page.value->hasMore);
    model->m_scroll->showFirstPage();
    model->setLoaded(true);
}

void ActThreadModel::loadOlder()
{
    if (!m_store || !m_hasMore || m_loadingOlder || m_clock->monotonic() < m_olderRetryAfter)
        return;
    const std::optional<qint64> before = ActMessage::firstServerSeq(messages());
    if (!before)
        return;
    setLoadingOlder(true);
    setOlderFailed(false);
    std::optional<QString> anchor;
    if (!messages().isEmpty())
        anchor = messages().first().id;
    fetchOlder(QPointer(this), m_store, *before, anchor, lifetime());
}

QCoro::Task<> ActThreadModel::fetchOlder(QPointer<ActThreadModel> model,
                                         QPointer<WorkspaceStore> store, qint64 before,
                                         std::optional<QString> anchor, CancellationToken life)
{
    auto fetching = outcomeOf(store->api()->fetchAgentThread(kPageSize, before, life));
    const ServiceOutcome<ConversationPage> page = co_await std::move(fetching);
    if (page.failed()) {
        if (store && !ended(model))
            store->handleError(page.error, true);
        if (ended(model))
            co_return;
        model->setOlderFailed(true);
        model->m_olderRetryAfter = model->m_clock->monotonic() + kOlderRetryGate;
        model->setLoadingOlder(false);
        co_return;
    }
    if (ended(model))
        co_return;
    model->assignMessages(ActMessage::prependingOlder(page.value->messages, model->messages()));
    model->setHasMore(page.value->hasMore);
    if (anchor)
        model->m_scroll->keepInPlace(*anchor);
    model->setLoadingOlder(false);
}

void ActThreadModel::setMessages(QList<ActMessage> list)
{
    assignMessages(std::move(list));
    m_scroll->followMessages();
}

void ActThreadModel::refresh()
{
    if (m_store && m_started && m_loadFailed) {
        startFirstPage();
        return;
    }
    if (!m_store || !m_started || !m_loaded || m_turns->phase() != ActTurnRunner::Phase::idle
        || m_turns->outbox().inFlight || m_refreshing)
        return;
    m_refreshing = true;
    runRefresh(QPointer(this), m_store, lifetime());
}

QCoro::Task<> ActThreadModel::runRefresh(QPointer<ActThreadModel> model,
                                         QPointer<WorkspaceStore> store, CancellationToken life)
{
    auto fetching = outcomeOf(store->api()->fetchAgentThread(kPageSize, std::nullopt, life));
    const ServiceOutcome<ConversationPage> page = co_await std::move(fetching);
    if (page.failed()) {
        if (store && !ended(model))
            store->handleError(page.error, true);
    } else if (!ended(model) && model->m_turns->phase() == ActTurnRunner::Phase::idle
               && !model->m_turns->outbox().inFlight) {
        model->mergeRefreshedPage(*page.value);
    }
    if (!ended(model))
        model->m_refreshing = false;
}

void ActThreadModel::mergeRefreshedPage(const ConversationPage &page)
{
    QSet<QString> held;
    for (const ActMessage &message : messages())
        held.insert(message.id);
    QList<ActMessage> merged = ActMessage::mergingPage(page, messages());
    if (merged != messages()) {
        const bool bringsNew
            = std::any_of(merged.cbegin(), merged.cend(),
                          [&](const ActMessage &m) { return !held.contains(m.id); });
        if (bringsNew)
            setMessages(std::move(merged));
        else
            assignMessages(std::move(merged));
    }
    const std::optional<qint64> firstSeq = ActMessage::firstServerSeq(messages());
    if ((page.messages.isEmpty() && !firstSeq)
        || (!page.messages.isEmpty() && firstSeq == page.messages.first().seq))
        setHasMore(page.hasMore);
}

void ActThreadModel::showToast(const QString &text, bool isError)
{
    setToast(text, isError);
    m_toastTask.start(
        [this, guard = QPointer(this), text](CancellationToken token) -> QCoro::Task<> {
            const bool slept = co_await sleep(*m_clock, kToastLifetime, token);
            if (!slept || ended(guard))
                co_return;
            if (m_toast == text)
                setToast(std::nullopt, m_toastIsError);
        });
}

MascotState ActThreadModel::targetMascotState() const
{
    const ActTurnRunner::Phase phase = m_turns->phase();
    if (!m_plans->runs().isEmpty() || phase == ActTurnRunner::Phase::drafting)
        return MascotState::working;
    if (phase == ActTurnRunner::Phase::thinking || phase == ActTurnRunner::Phase::replying)
        return MascotState::thinking;
    return MascotState::idle;
}

void ActThreadModel::refreshMascot()
{
    // A state other than idle stays on screen for at least the hold, so that a quick turn still
    // reads as one.
    const MascotState target = targetMascotState();
    m_mascotTask.cancel();
    if (target == m_mascotState)
        return;
    if (m_mascotState != MascotState::idle) {
        const auto remaining = kMascotHold - (m_clock->monotonic() - m_mascotSince);
        if (remaining > 0ms) {
            m_mascotTask.start([this, guard = QPointer(this),
                                remaining](CancellationToken token) -> QCoro::Task<> {
                const bool slept = co_await sleep(*m_clock, remaining, token);
                if (!slept || ended(guard))
                    co_return;
                m_mascotSince = m_clock->monotonic();
                setMascotState(targetMascotState());
            });
            return;
        }
    }
    m_mascotSince = m_clock->monotonic();
    setMascotState(target);
}

void ActThreadModel::stop()
{
    m_turns->stop();
    m_mascotTask.cancel();
}

} // namespace vesko
