#include "act/act_turn_runner.h"

#include "act/act_composer_model.h"
#include "act/act_thread_model.h"
#include "act/act_thread_scroll.h"

#include "dictation/dictation_controller.h"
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

ActTurnRunner::ActTurnRunner(ActThreadModel &thread)
    : QObject(&thread)
    , m_thread(thread)
{
}

ActTurnRunner::~ActTurnRunner()
{
    if (m_requestTask)
        m_requestTask->cancel();
}

void ActTurnRunner::setPhase(Phase phase)
{
    if (m_phase != phase) {
        m_phase = phase;
        Q_EMIT phaseChanged();
    }
    m_thread.refreshMascot();
}

void ActTurnRunner::stop()
{
    if (m_requestTask) {
        m_requestTask->cancel();
        m_requestTask.reset();
    }
}

void ActTurnRunner::submit(std::optional<QString> text, DictationController *dictation)
{
    const ActComposerModel &composer = *m_thread.composer();
    const QString trimmed = text.value_or(composer.text()).trimmed();
    if (trimmed.isEmpty() && (text || composer.attachments().isEmpty()))
        return;
    // Dictation ends before the text is taken, so that its last words are in it.
    if (dictation)
        dictation->stop();
    send(std::move(text));
}

void ActTurnRunner::send(std::optional<QString> text)
{
    const bool fromComposer = !text.has_value();
    ActComposerModel &composer = *m_thread.composer();
    const QString trimmed = text.value_or(composer.text()).trimmed();

    QList<ConversationAttachment> attachments;
    if (fromComposer && !composer.attachments().isEmpty()) {
        const auto &list = composer.attachments();
        if (std::any_of(list.cbegin(), list.cend(), [](const ActDraftAttachment &draft) {
                return draft.state == ActDraftAttachment::State::failed;
            })) {
            composer.setSendWaiting(false);
            m_thread.showToast(u"Remove or retry the attachments that didn\u2019t upload"_s, false);
            return;
        }
        if (std::any_of(list.cbegin(), list.cend(),
                        [](const ActDraftAttachment &draft) { return draft.isInProgress(); })) {
            // resumeSendIfReady() sends once the last upload has finished.
            composer.setSendWaiting(true);
            return;
        }
        for (const ActDraftAttachment &draft : list) {
            if (draft.attachment)
                attachments.append(*draft.attachment);
        }
    }
    composer.setSendWaiting(false);
    if (trimmed.isEmpty() && attachments.isEmpty())
        return;

    ActMessage message;
    message.id = m_thread.newMessageId();
    message.role = ActMessage::Role::user;
    message.text = trimmed;
    message.at = m_thread.clock().now();
    message.receipt = ActReceipt::sending;
    message.replyTo = fromComposer ? composer.replyingTo() : std::nullopt;
    message.attachments = attachments;

    m_thread.scroll()->setAtBottom(true);
    QList<ActMessage> list = m_thread.messages();
    list.append(message);
    m_thread.setMessages(std::move(list));

    if (fromComposer) {
        composer.setText(QString());
        composer.setReplyingTo(std::nullopt);
        composer.setAttachments({});
    }

    QStringList attachmentIds;
    for (const ConversationAttachment &attachment : std::as_const(attachments))
        attachmentIds.append(attachment.id);
    m_outbox.unsent.append({ message.id, trimmed, message.replyTo, attachmentIds });

    if (m_outbox.inFlight) {
        // The running turn ends, and its end starts the next one with everything unsent.
        if (m_requestTask)
            m_requestTask->cancel();
    } else {
        pumpOutbox();
    }
}

void ActTurnRunner::pumpOutbox()
{
    if (!m_thread.store() || m_outbox.inFlight || m_outbox.unsent.isEmpty())
        return;
    m_outbox.inFlight = true;
    const QList<ActOutbox::Item> batch = m_outbox.unsent;
    // Messages that failed before go out again with this batch; their rows say so, instead of
    // "Not delivered" while the service receives them.
    QSet<QString> ids;
    for (const ActOutbox::Item &item : batch)
        ids.insert(item.id);
    QList<ActMessage> marked = ActMessage::updatingReceipts(
        m_thread.messages(), ActReceipt::sending, ids, QList { ActReceipt::failed });
    if (marked != m_thread.messages())
        m_thread.assignMessages(std::move(marked));
    setPhase(Phase::thinking);
    const QStringList noteIds = m_thread.composer()->attachedIds();
    m_requestTask.emplace();
    runTurn(batch, noteIds, m_thread.store(), m_requestTask->token());
}

void ActTurnRunner::retryFailed()
{
    QList<ActOutbox::Item> items;
    QSet<QString> ids;
    for (const ActMessage &message : m_thread.messages()) {
        if (message.role != ActMessage::Role::user || message.receipt != ActReceipt::failed)
            continue;
        QStringList attachmentIds;
        for (const ConversationAttachment &attachment : message.attachments)
            attachmentIds.append(attachment.id);
        items.append({ message.id, message.text, message.replyTo, attachmentIds });
        ids.insert(message.id);
    }
    if (items.isEmpty())
        return;
    m_outbox.enqueue(items);
    m_thread.setMessages(
        ActMessage::updatingReceipts(m_thread.messages(), ActReceipt::sending, ids));
    if (!m_outbox.inFlight)
        pumpOutbox();
    else if (m_requestTask)
        m_requestTask->cancel();
}

QCoro::Task<> ActTurnRunner::runTurn(QList<ActOutbox::Item> batch, QStringList noteIds,
                                     QPointer<WorkspaceStore> store, CancellationToken token)
{
    QPointer<ActTurnRunner> guard(this);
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
            if (threadPartEnded(guard))
                co_return;
            if (token.isCancelled())
                throw CancellationError();
            if (!event)
                break;
            auto applying = applyEvent(std::move(*event), turn, token);
            co_await std::move(applying);
            if (threadPartEnded(guard))
                co_return;
        }
        // The stream ended by itself.
        if (token.isCancelled())
            throw CancellationError();
        if (!turn.pendingTurn)
            throw AgentRequestError::endedEarly();
        auto holding = holdWhileTyping(token);
        co_await std::move(holding);
        if (threadPartEnded(guard))
            co_return;
        if (token.isCancelled())
            throw CancellationError();
        m_thread.setMessages(ActMessage::updatingReceipts(
            m_thread.messages(), ActReceipt::read, std::nullopt, QList { ActReceipt::delivered }));
        ActMessage final;
        final.id = turn.replyId.value_or(m_thread.newMessageId());
        final.serverId = turn.turnMessageId;
        final.role = ActMessage::Role::vesko;
        final.text = turn.pendingTurn->reply;
        final.at = m_thread.clock().now();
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
    if (threadPartEnded(guard))
        co_return;
    failTurn(failure, turn, token.isCancelled() || isCancellation(failure), store);
}

QCoro::Task<> ActTurnRunner::applyEvent(AgentStreamEvent event, Turn &turn, CancellationToken token)
{
    QPointer<ActTurnRunner> guard(this);
    if (const auto *ack = std::get_if<AgentStreamEvent::Ack>(&event.value)) {
        const QSet<QString> ids = idSet(ack->ids);
        m_outbox.unsent.removeIf(
            [&ids](const ActOutbox::Item &item) { return ids.contains(item.id); });
        m_thread.setMessages(
            ActMessage::updatingReceipts(m_thread.messages(), ActReceipt::delivered, ids,
                                         QList { ActReceipt::sending, ActReceipt::failed }));
        turn.acked = true;
    } else if (const auto *reply = std::get_if<AgentStreamEvent::Reply>(&event.value)) {
        auto holding = holdWhileTyping(token);
        co_await std::move(holding);
        if (threadPartEnded(guard))
            co_return;
        if (token.isCancelled())
            throw CancellationError();
        // An earlier bubble of this turn stays as it is; only the newest one is worked on.
        turn.replyId = m_thread.newMessageId();
        m_thread.setMessages(ActMessage::updatingReceipts(
            m_thread.messages(), ActReceipt::read, std::nullopt, QList { ActReceipt::delivered }));
        ActMessage bubble;
        bubble.id = *turn.replyId;
        bubble.role = ActMessage::Role::vesko;
        bubble.text = reply->text;
        bubble.at = m_thread.clock().now();
        bubble.streaming = true;
        bubble.planPending = turn.planBegun;
        QList<ActMessage> list = m_thread.messages();
        list.append(bubble);
        m_thread.setMessages(std::move(list));
        setPhase(turn.planBegun ? Phase::drafting : Phase::replying);
    } else if (std::holds_alternative<AgentStreamEvent::PlanStarted>(event.value)) {
        turn.planBegun = true;
        if (turn.replyId) {
            QList<ActMessage> list = m_thread.messages();
            for (ActMessage &message : list) {
                if (message.id == *turn.replyId)
                    message.planPending = true;
            }
            m_thread.setMessages(std::move(list));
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

QCoro::Task<> ActTurnRunner::holdWhileTyping(CancellationToken token)
{
    // A reply does not jump in while the user is writing; the stream's events wait meanwhile.
    QPointer<ActTurnRunner> guard(this);
    while (true) {
        if (m_thread.composer()->text().trimmed().isEmpty())
            co_return;
        if (m_thread.clock().monotonic() - m_thread.composer()->lastKeyAt() >= kTypingQuiet)
            co_return;
        const bool slept = co_await sleep(m_thread.clock(), kTypingPoll, token);
        if (threadPartEnded(guard))
            co_return;
        if (!slept)
            throw CancellationError();
    }
}

void ActTurnRunner::discardReply(std::optional<QString> &replyId)
{
    if (!replyId)
        return;
    const QString id = *std::exchange(replyId, std::nullopt);
    QList<ActMessage> list = m_thread.messages();
    list.removeIf([&id](const ActMessage &message) { return message.id == id; });
    m_thread.setMessages(std::move(list));
}

void ActTurnRunner::mergeFinalMessage(ActMessage final, const std::optional<QString> &replyId)
{
    QList<ActMessage> list = m_thread.messages();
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
    m_thread.setMessages(std::move(list));
}

void ActTurnRunner::failTurn(std::exception_ptr error, Turn &turn, bool cancelled,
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
        fallback.id = m_thread.newMessageId();
        fallback.role = ActMessage::Role::vesko;
        fallback.text = kFallbackReply;
        fallback.at = m_thread.clock().now();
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
        m_thread.setMessages(
            ActMessage::updatingReceipts(m_thread.messages(), ActReceipt::failed, unacknowledged));

    m_outbox.inFlight = false;
    m_requestTask.reset();
    setPhase(Phase::idle);
    m_thread.deleteIfReleased();
}

void ActTurnRunner::finishTurn()
{
    m_requestTask.reset();
    m_outbox.inFlight = false;
    if (!m_outbox.unsent.isEmpty())
        pumpOutbox();
    else
        setPhase(Phase::idle);
    m_thread.deleteIfReleased();
}

} // namespace vesko
