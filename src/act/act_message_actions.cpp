#include "act/act_thread_model.h"

#include "platform/desktop_opener.h"
#include "service/agent_endpoints.h"
#include "service/request_pipeline.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"
#include "store/write_turns.h"

#include <QJsonDocument>
#include <QSet>

namespace vesko {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QString kOpenFailed = u"Couldn\u2019t open the attachment. Try again."_s;

qsizetype indexOfId(const QList<ActMessage> &messages, const QString &id)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

std::optional<QString> ActThreadModel::serviceId(const ActMessage &message) const
{
    if (message.serverId)
        return message.serverId;
    if (message.role == ActMessage::Role::user
        && (message.seq || message.receipt == ActReceipt::delivered
            || message.receipt == ActReceipt::read))
        return message.id;
    return std::nullopt;
}

std::optional<QString> ActThreadModel::reactionOfPart(const ActMessage &message, int part) const
{
    if (message.reactions) {
        const auto found = message.reactions->constFind(QString::number(part));
        if (found == message.reactions->cend())
            return std::nullopt;
        return *found;
    }
    if (part == 0)
        return message.reaction;
    return std::nullopt;
}

void ActThreadModel::reply(const QString &messageId)
{
    const qsizetype index = indexOfId(messages(), messageId);
    if (index < 0 || !messages().at(index).canReact())
        return;
    const ActMessage &message = messages().at(index);
    const std::optional<QString> id = serviceId(message);
    if (!id)
        return;
    setReplyingTo(ActQuote { *id, message.role, message.text });
    bumpFocusRequest();
}

void ActThreadModel::react(const QString &messageId, int part, const QString &emoji)
{
    if (!m_store)
        return;
    const qsizetype index = indexOfId(messages(), messageId);
    if (index < 0 || !messages().at(index).canReact())
        return;
    const std::optional<QString> id = serviceId(messages().at(index));
    if (!id)
        return;
    const std::optional<QString> previous = reactionOfPart(messages().at(index), part);
    // Choosing the shown emoji again takes it away.
    const std::optional<QString> chosen
        = previous == emoji ? std::nullopt : std::optional<QString>(emoji);
    QList<ActMessage> list = messages();
    list[index].setReaction(chosen, part);
    assignMessages(std::move(list));
    // One message's reactions go out one after another, so that the service ends with the last.
    const auto turn = std::make_shared<WorkspaceStore::WriteTurn>();
    auto after = m_reactionTurns.value(*id).lock();
    m_reactionTurns.insert(*id, turn);
    sendReaction(QPointer(this), m_store, std::move(after), turn, *id, chosen, part, messageId,
                 previous);
}

QCoro::Task<> ActThreadModel::sendReaction(QPointer<ActThreadModel> model,
                                           QPointer<WorkspaceStore> store,
                                           std::shared_ptr<WorkspaceStore::WriteTurn> after,
                                           std::shared_ptr<WorkspaceStore::WriteTurn> turn,
                                           QString serviceId, std::optional<QString> reaction,
                                           int part, QString localId,
                                           std::optional<QString> previous)
{
    const TurnEnd end { turn };
    // Named, not a temporary of the co_await: the compiler would destroy that one twice.
    AfterTurn afterPrevious { std::move(after) };
    co_await afterPrevious;
    if (!store)
        co_return;
    std::exception_ptr failure;
    try {
        const QByteArray body
            = QJsonDocument(agentReactionBody(reaction, part)).toJson(QJsonDocument::Compact);
        auto sending = store->api()->send(
            u"/api/agent/messages/"_s + percentEncodedPathSegment(serviceId), "PATCH", body, 30s);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (store && !ended(model))
        store->handleError(failure, true);
    if (ended(model))
        co_return;
    // Undone only while the part still shows what was sent: a newer choice stays.
    const qsizetype index = indexOfId(model->messages(), localId);
    if (index >= 0 && model->reactionOfPart(model->messages().at(index), part) == reaction) {
        QList<ActMessage> list = model->messages();
        list[index].setReaction(previous, part);
        model->assignMessages(std::move(list));
    }
    model->showToast(u"Couldn\u2019t save the reaction. Try again."_s, false);
}

void ActThreadModel::deleteMessage(const QString &messageId)
{
    if (!m_store)
        return;
    const qsizetype index = indexOfId(messages(), messageId);
    if (index < 0 || !messages().at(index).canDelete())
        return;
    const std::optional<QString> id = serviceId(messages().at(index));
    if (!id)
        return;
    const std::optional<QString> predecessor
        = index > 0 ? std::optional(messages().at(index - 1).id) : std::nullopt;
    const ActMessage removed = messages().at(index);
    QList<ActMessage> list = messages();
    list.removeAt(index);
    assignMessages(std::move(list));
    if (m_replyingTo && m_replyingTo->id == *id)
        setReplyingTo(std::nullopt);
    sendDeletion(QPointer(this), m_store, *id, removed, predecessor);
}

QCoro::Task<> ActThreadModel::sendDeletion(QPointer<ActThreadModel> model,
                                           QPointer<WorkspaceStore> store, QString serviceId,
                                           ActMessage removed, std::optional<QString> predecessor)
{
    std::exception_ptr failure;
    try {
        auto deleting = store->api()->deleteAgentMessage(serviceId);
        co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (store && !ended(model))
        store->handleError(failure, true);
    if (ended(model))
        co_return;
    if (indexOfId(model->messages(), removed.id) < 0) {
        QList<ActMessage> list = model->messages();
        const qsizetype before = predecessor ? indexOfId(list, *predecessor) : -1;
        list.insert(before >= 0 ? before + 1 : 0, removed);
        model->assignMessages(std::move(list));
    }
    model->showToast(errorMessage(failure, u"Couldn\u2019t delete the message. Try again."_s),
                     false);
}

void ActThreadModel::jumpToQuote(const QString &quotedId)
{
    const std::optional<QString> target = ActMessage::localId(quotedId, messages());
    if (!target) {
        showToast(u"That message is further back in your conversation."_s, false);
        return;
    }
    setRevealRequest(ScrollAnchor { *target, ++m_anchorSerial });
    setHighlightedId(*target);
    m_highlightTask.start([this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
        const bool slept = co_await sleep(*m_clock, kHighlight, token);
        if (!slept || ended(guard))
            co_return;
        setHighlightedId(std::nullopt);
    });
}

void ActThreadModel::refresh()
{
    if (m_store && m_started && m_loadFailed) {
        startFirstPage();
        return;
    }
    if (!m_store || !m_started || !m_loaded || m_phase != Phase::idle || m_outbox.inFlight
        || m_refreshing)
        return;
    m_refreshing = true;
    runRefresh(QPointer(this), m_store, lifetime());
}

QCoro::Task<> ActThreadModel::runRefresh(QPointer<ActThreadModel> model,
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
    } else if (!ended(model) && model->m_phase == Phase::idle && !model->m_outbox.inFlight) {
        model->mergeRefreshedPage(*page);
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

void ActThreadModel::openAttachment(const QString &attachmentId)
{
    for (const ActMessage &message : messages()) {
        for (const ConversationAttachment &attachment : message.attachments) {
            if (attachment.id == attachmentId) {
                openAttachment(attachment);
                return;
            }
        }
    }
}

void ActThreadModel::openAttachment(const ConversationAttachment &attachment)
{
    if (!m_store)
        return;
    runOpenAttachment(QPointer(this), m_store, attachment, lifetime());
}

QCoro::Task<> ActThreadModel::runOpenAttachment(QPointer<ActThreadModel> model,
                                                QPointer<WorkspaceStore> store,
                                                ConversationAttachment attachment,
                                                CancellationToken life)
{
    QString path;
    std::exception_ptr failure;
    try {
        auto fetching = store->api()->fetchAgentAttachment(attachment.id, life);
        const AgentAttachmentData data = co_await std::move(fetching);
        path = saveAttachmentToTemporaryFile(data.data, attachment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (store && !ended(model))
            store->handleError(failure, true);
        if (!ended(model))
            model->showToast(kOpenFailed, false);
        co_return;
    }
    if (ended(model))
        co_return;
    auto opening = DesktopOpener::open(QUrl::fromLocalFile(path), *model->m_clock,
                                       DesktopOpener::kPatience, life);
    const bool opened = co_await std::move(opening);
    if (!opened && !ended(model))
        model->showToast(kOpenFailed, false);
}

} // namespace vesko
