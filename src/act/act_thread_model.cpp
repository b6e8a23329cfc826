#include "act/act_thread_model.h"

#include "connections/integrations_model.h"
#include "platform/logging.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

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
    , m_drafts(new ActDraftsModel(this))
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
    if (m_requestTask)
        m_requestTask->cancel();
    m_mascotTask.cancel();
    m_toastTask.cancel();
    m_highlightTask.cancel();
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
    if (m_released && !m_outbox.inFlight && !m_destroying)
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

void ActThreadModel::setPhase(Phase phase)
{
    if (m_phase != phase) {
        m_phase = phase;
        Q_EMIT phaseChanged();
    }
    refreshMascot();
}

std::optional<ActPlanRuns::Ticket> ActThreadModel::beginRun(const QString &messageId,
                                                            ActPlanRuns::Kind kind)
{
    std::optional<ActPlanRuns::Ticket> ticket = m_planRuns.begin(messageId, kind);
    if (ticket) {
        Q_EMIT planRunsChanged();
        refreshMascot();
    }
    return ticket;
}

void ActThreadModel::endRun(const ActPlanRuns::Ticket &ticket)
{
    if (m_planRuns.end(ticket))
        Q_EMIT planRunsChanged();
    refreshMascot();
}

void ActThreadModel::setMascotState(MascotState state)
{
    if (m_mascotState == state)
        return;
    m_mascotState = state;
    Q_EMIT mascotStateChanged();
}

void ActThreadModel::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
    updateCanSend();
}

void ActThreadModel::setAttachedIds(const QStringList &ids)
{
    if (m_attachedIds == ids)
        return;
    m_attachedIds = ids;
    Q_EMIT attachedIdsChanged();
}

void ActThreadModel::setAddMenuOpen(bool open)
{
    if (m_isAddMenuOpen == open)
        return;
    m_isAddMenuOpen = open;
    Q_EMIT isAddMenuOpenChanged();
}

void ActThreadModel::setSendWaiting(bool value)
{
    if (m_sendWaiting == value)
        return;
    m_sendWaiting = value;
    Q_EMIT sendWaitingChanged();
}

void ActThreadModel::setToast(std::optional<QString> text, bool isError)
{
    if (m_toast == text && m_toastIsError == isError)
        return;
    m_toast = std::move(text);
    m_toastIsError = isError;
    Q_EMIT toastChanged();
}

void ActThreadModel::setUnseen(int count)
{
    if (m_unseen == count)
        return;
    m_unseen = count;
    Q_EMIT unseenChanged();
}

void ActThreadModel::setScrollAnchor(std::optional<ScrollAnchor> anchor)
{
    m_scrollAnchor = std::move(anchor);
    Q_EMIT scrollAnchorChanged();
}

void ActThreadModel::setRevealRequest(std::optional<ScrollAnchor> anchor)
{
    m_revealRequest = std::move(anchor);
    Q_EMIT revealRequestChanged();
}

void ActThreadModel::setHighlightedId(std::optional<QString> id)
{
    if (m_highlightedId == id)
        return;
    m_highlightedId = std::move(id);
    Q_EMIT highlightedIdChanged();
}

void ActThreadModel::setBottomRequest(BottomRequest request)
{
    if (m_bottomRequest == request)
        return;
    m_bottomRequest = request;
    Q_EMIT bottomRequestChanged();
}

void ActThreadModel::setReplyingTo(std::optional<ActQuote> quote)
{
    if (m_replyingTo == quote)
        return;
    m_replyingTo = std::move(quote);
    Q_EMIT replyingToChanged();
}

QString ActThreadModel::replyingToRole() const
{
    if (!m_replyingTo)
        return {};
    return m_replyingTo->role == ActMessage::Role::user ? u"user"_s : u"vesko"_s;
}

void ActThreadModel::bumpFocusRequest()
{
    ++m_focusRequest;
    Q_EMIT focusRequestChanged();
}

void ActThreadModel::assignMessages(QList<ActMessage> messages)
{
    m_messages->setMessages(std::move(messages));
}

void ActThreadModel::setDrafts(QList<ActDraftAttachment> drafts)
{
    m_drafts->setDrafts(std::move(drafts));
    updateCanSend();
}

void ActThreadModel::updateCanSend()
{
    const bool value = !m_draft.trimmed().isEmpty() || !m_drafts->drafts().isEmpty();
    if (m_canSend == value)
        return;
    m_canSend = value;
    Q_EMIT canSendChanged();
}

bool ActThreadModel::canSend() const
{
    return !m_draft.trimmed().isEmpty() || !drafts().isEmpty();
}

// --- Lifecycle and paging ---------------------------------------------------------------------

void ActThreadModel::start(WorkspaceStore *store)
{
    m_store = store;
    // Every showing reloads the connected apps; a plan card reads them.
    loadIntegrations(QPointer(this), m_store);
    if (m_started) {
        if (m_loadFailed)
            startFirstPage();
        return;
    }
    m_started = true;
    bumpFocusRequest();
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

QCoro::Task<> ActThreadModel::loadIntegrations(QPointer<ActThreadModel> model,
                                               QPointer<WorkspaceStore> store)
{
    if (ended(model) || !store)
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
    std::optional<ConversationPage> page;
    std::exception_ptr failure;
    try {
        auto fetching = store->api()->fetchAgentThread(kPageSize, std::nullopt, life);
        page = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ended(model))
        co_return;
    model->m_loadingFirst = false;
    if (failure) {
        if (store)
            store->handleError(failure, true);
        // An empty thread would read as a new one, greeting the user over a conversation that
        // merely failed to come: the failure stays until a page arrives.
        model->setLoadFailed(true);
        co_return;
    }
    model->setLoadFailed(false);
    // Messages sent before the page came stay after it, unless the page holds them already.
    model->assignMessages(ActMessage::withFirstPage(page->messages, model->messages()));
    model->setHasMore(page->hasMore);
    model->setBottomRequest({ model->m_bottomRequest.serial + 1, false });
    model->markSeen();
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
    std::optional<ConversationPage> page;
    std::exception_ptr failure;
    try {
        auto fetching = store->api()->fetchAgentThread(kPageSize, before, life);
        page = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (store && !ended(model))
            store->handleError(failure, true);
        if (ended(model))
            co_return;
        model->setOlderFailed(true);
        model->m_olderRetryAfter = model->m_clock->monotonic() + kOlderRetryGate;
        model->setLoadingOlder(false);
        co_return;
    }
    if (ended(model))
        co_return;
    model->assignMessages(ActMessage::prependingOlder(page->messages, model->messages()));
    model->setHasMore(page->hasMore);
    if (anchor)
        model->setScrollAnchor(ScrollAnchor { *anchor, ++model->m_anchorSerial });
    model->setLoadingOlder(false);
}

void ActThreadModel::markSeen()
{
    m_seenId = messages().isEmpty() ? std::nullopt : std::optional(messages().last().id);
    if (m_unseen != 0)
        setUnseen(0);
}

void ActThreadModel::setMessages(QList<ActMessage> list)
{
    assignMessages(std::move(list));
    if (!m_isAtBottom) {
        setUnseen(int(ActMessage::unseenCount(messages(), m_seenId)));
        return;
    }
    const bool animated = messages().isEmpty() || !messages().last().streaming;
    setBottomRequest({ m_bottomRequest.serial + 1, animated });
    markSeen();
}

void ActThreadModel::requestBottom()
{
    setBottomRequest({ m_bottomRequest.serial + 1, true });
    markSeen();
}

void ActThreadModel::noteKeyPress()
{
    m_lastKeyAt = m_clock->monotonic();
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
    if (!m_planRuns.isEmpty() || m_phase == Phase::drafting)
        return MascotState::working;
    if (m_phase == Phase::thinking || m_phase == Phase::replying)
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

void ActThreadModel::toggleAttached(const QString &noteId)
{
    QStringList ids = m_attachedIds;
    if (!ids.removeOne(noteId))
        ids.append(noteId);
    setAttachedIds(ids);
}

void ActThreadModel::stop()
{
    if (m_requestTask) {
        m_requestTask->cancel();
        m_requestTask.reset();
    }
    m_mascotTask.cancel();
}

} // namespace vesko
