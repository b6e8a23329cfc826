#include "act/act_thread_model.h"

#include "platform/logging.h"
#include "service/event_streams.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QSet>
#include <QTimeZone>

namespace vesko {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

VESKO_DECLARE_LOGGING_CATEGORY(lcAct)

namespace {

// The zone the agent reads dates in: the IANA id of the computer's zone.
QString timeZoneId()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QSet<QString> idSet(const QStringList &ids)
{
    return QSet<QString>(ids.cbegin(), ids.cend());
}

} // namespace

QCoro::Task<> ActThreadModel::runTurn(QList<ActOutbox::Item> batch, QStringList noteIds,
                                      QPointer<WorkspaceStore> store, CancellationToken token)
{
    QPointer<ActThreadModel> guard(this);
    Turn turn;
    turn.batch = batch;
    std::exception_ptr failure;
    std::unique_ptr<EventStream<AgentStreamEvent>> stream;
    if (store) {
        stream = store->api()->agentStream(
            batch, noteIds.isEmpty() ? std::nullopt : std::optional(noteIds), timeZoneId());
    }
    try {
        if (!stream)
            throw VeskoAPIError::network();
        while (true) {
            auto next = stream->next(token);
            std::optional<AgentStreamEvent> event = co_await std::move(next);
            if (ended(guard))
                co_return;
            if (token.isCancelled())
                throw CancellationError();
            if (!event)
                break;
            auto applying = applyEvent(std::move(*event), turn, token);
            co_await std::move(applying);
            if (ended(guard))
                co_return;
        }
        // The stream ended by itself.
        if (token.isCancelled())
            throw CancellationError();
        if (!turn.pendingTurn)
            throw AgentRequestError::endedEarly();
        auto holding = holdWhileTyping(token);
        co_await std::move(holding);
        if (ended(guard))
            co_return;
        if (token.isCancelled())
            throw CancellationError();
        setMessages(ActMessage::updatingReceipts(messages(), ActReceipt::read, std::nullopt,
                                                 QList { ActReceipt::delivered }));
        ActMessage final;
        final.id = turn.replyId.value_or(newMessageId());
        final.serverId = turn.turnMessageId;
        final.role = ActMessage::Role::vesko;
        final.text = turn.pendingTurn->reply;
        final.at = m_clock->now();
        final.turn = turn.pendingTurn;
        if (turn.pendingTurn->plan)
            final.planState = PlanState::pending;
        mergeFinalMessage(std::move(final), turn.replyId);
        finishTurn();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    stream.reset();
    if (ended(guard))
        co_return;
    failTurn(failure, turn, token.isCancelled() || isCancellation(failure), store);
}

QCoro::Task<> ActThreadModel::applyEvent(AgentStreamEvent event, Turn &turn,
                                         CancellationToken token)
{
    QPointer<ActThreadModel> guard(this);
    if (const auto *ack = std::get_if<AgentStreamEvent::Ack>(&event.value)) {
        const QSet<QString> ids = idSet(ack->ids);
        m_outbox.unsent.removeIf(
            [&ids](const ActOutbox::Item &item) { return ids.contains(item.id); });
        setMessages(
            ActMessage::updatingReceipts(messages(), ActReceipt::delivered, ids,
                                         QList { ActReceipt::sending, ActReceipt::failed }));
        turn.acked = true;
    } else if (const auto *reply = std::get_if<AgentStreamEvent::Reply>(&event.value)) {
        auto holding = holdWhileTyping(token);
        co_await std::move(holding);
        if (ended(guard))
            co_return;
        if (token.isCancelled())
            throw CancellationError();
        // An earlier bubble of this turn stays as it is; only the newest one is worked on.
        turn.replyId = newMessageId();
        setMessages(ActMessage::updatingReceipts(messages(), ActReceipt::read, std::nullopt,
                                                 QList { ActReceipt::delivered }));
        ActMessage bubble;
        bubble.id = *turn.replyId;
        bubble.role = ActMessage::Role::vesko;
        bubble.text = reply->text;
        bubble.at = m_clock->now();
        bubble.streaming = true;
        bubble.planPending = turn.planBegun;
        QList<ActMessage> list = messages();
        list.append(bubble);
        setMessages(std::move(list));
        setPhase(turn.planBegun ? Phase::drafting : Phase::replying);
    } else if (std::holds_alternative<AgentStreamEvent::PlanStarted>(event.value)) {
        turn.planBegun = true;
        if (turn.replyId) {
            QList<ActMessage> list = messages();
            for (ActMessage &message : list) {
                if (message.id == *turn.replyId)
                    message.planPending = true;
            }
            setMessages(std::move(list));
            setPhase(Phase::drafting);
        }
    } else if (std::holds_alternative<AgentStreamEvent::ReplyReset>(event.value)) {
        discardReply(turn.replyId);
        turn.planBegun = false;
        setPhase(Phase::thinking);
    } else if (const auto *final = std::get_if<AgentStreamEvent::Turn>(&event.value)) {
        turn.pendingTurn = final->turn;
        turn.turnMessageId = final->messageId;
    } else if (const auto *error = std::get_if<AgentStreamEvent::Error>(&event.value)) {
        // The service's words are never shown; the thread says the same for every failure.
        throw AgentRequestError::server(error->message);
    }
}

QCoro::Task<> ActThreadModel::holdWhileTyping(CancellationToken token)
{
    // A reply does not jump in while the user is writing; the stream's events wait meanwhile.
    QPointer<ActThreadModel> guard(this);
    while (true) {
        if (m_draft.trimmed().isEmpty())
            co_return;
        if (m_clock->monotonic() - m_lastKeyAt >= kTypingQuiet)
            co_return;
        const bool slept = co_await sleep(*m_clock, kTypingPoll, token);
        if (ended(guard))
            co_return;
        if (!slept)
            throw CancellationError();
    }
}

void ActThreadModel::discardReply(std::optional<QString> &replyId)
{
    if (!replyId)
        return;
    const QString id = *std::exchange(replyId, std::nullopt);
    QList<ActMessage> list = messages();
    list.removeIf([&id](const ActMessage &message) { return message.id == id; });
    setMessages(std::move(list));
}

void ActThreadModel::mergeFinalMessage(ActMessage final, const std::optional<QString> &replyId)
{
    QList<ActMessage> list = messages();
    if (!replyId || *replyId != final.id) {
        list.append(std::move(final));
    } else {
        // The bubble becomes the final message where it stands, with its time.
        for (ActMessage &message : list) {
            if (message.id == final.id) {
                const QDateTime at = message.at;
                message = final;
                message.at = at;
            }
        }
    }
    setMessages(std::move(list));
}

void ActThreadModel::failTurn(std::exception_ptr error, Turn &turn, bool cancelled,
                              const QPointer<WorkspaceStore> &store)
{
    if (cancelled) {
        // Interrupted (a new message, a retry, the screen hidden): the bubble goes and the next
        // turn carries whatever is still unacknowledged.
        discardReply(turn.replyId);
        finishTurn();
        return;
    }
    discardReply(turn.replyId);
    qCInfo(lcAct) << "a turn failed" << (turn.acked ? "after" : "before") << "its acknowledgement";
    if (store)
        store->handleError(error, true);

    if (turn.acked) {
        ActMessage fallback;
        fallback.id = newMessageId();
        fallback.role = ActMessage::Role::vesko;
        fallback.text = kFallbackReply;
        fallback.at = m_clock->now();
        mergeFinalMessage(std::move(fallback), std::nullopt);
    }

    // Messages of the batch the service did not acknowledge wait for the user's retry, as
    // failed ones; sending them again at once would answer every failure with another fallback.
    QSet<QString> unacknowledged;
    for (const ActOutbox::Item &item : std::as_const(turn.batch)) {
        if (std::any_of(m_outbox.unsent.cbegin(), m_outbox.unsent.cend(),
                        [&item](const ActOutbox::Item &queued) { return queued.id == item.id; }))
            unacknowledged.insert(item.id);
    }
    if (!unacknowledged.isEmpty())
        setMessages(ActMessage::updatingReceipts(messages(), ActReceipt::failed, unacknowledged));

    m_outbox.inFlight = false;
    m_requestTask.reset();
    setPhase(Phase::idle);
    deleteIfReleased();
}

void ActThreadModel::finishTurn()
{
    m_requestTask.reset();
    m_outbox.inFlight = false;
    if (!m_outbox.unsent.isEmpty())
        pumpOutbox();
    else
        setPhase(Phase::idle);
    deleteIfReleased();
}

} // namespace vesko
