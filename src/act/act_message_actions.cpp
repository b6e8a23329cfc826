#include "act/act_thread_model.h"

#include "act/act_attachment_files.h"
#include "act/act_composer_model.h"
#include "act/act_thread_scroll.h"

#include "platform/desktop_opener.h"
#include "service/agent_endpoints.h"
#include "service/request_pipeline.h"
#include "service/service_outcome.h"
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

void ActThreadModel::reply(const QString &messageId)
{
    const qsizetype index = indexOfId(messages(), messageId);
    if (index < 0 || !messages().at(index).canReact())
        return;
    const ActMessage &message = messages().at(index);
    const std::optional<QString> id = serviceId(message);
    if (!id)
        return;
    m_composer->setReplyingTo(ActQuote { *id, message.role, message.text });
    m_composer->bumpFocusRequest();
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
    const std::optional<QString> previous = messages().at(index).reactionOfPart(part);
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
    const QByteArray body
        = QJsonDocument(agentReactionBody(reaction, part)).toJson(QJsonDocument::Compact);
    auto sending = outcomeOf(store->api()->send(
        u"/api/agent/messages/"_s + percentEncodedPathSegment(serviceId), "PATCH", body, 30s));
    const ServiceOutcome<void> sent = co_await std::move(sending);
    if (!sent.failed())
        co_return;
    if (store && !ended(model))
        store->handleError(sent.error, true);
    if (ended(model))
        co_return;
    // Undone only while the part still shows what was sent: a newer choice stays.
    const qsizetype index = indexOfId(model->messages(), localId);
    if (index >= 0 && model->messages().at(index).reactionOfPart(part) == reaction) {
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
    if (m_composer->replyingTo() && m_composer->replyingTo()->id == *id)
        m_composer->clearReply();
    sendDeletion(QPointer(this), m_store, *id, removed, predecessor);
}

QCoro::Task<> ActThreadModel::sendDeletion(QPointer<ActThreadModel> model,
                                           QPointer<WorkspaceStore> store, QString serviceId,
                                           ActMessage removed, std::optional<QString> predecessor)
{
    auto deleting = outcomeOf(store->api()->deleteAgentMessage(serviceId));
    const ServiceOutcome<void> deleted = co_await std::move(deleting);
    if (!deleted.failed())
        co_return;
    if (store && !ended(model))
        store->handleError(deleted.error, true);
    if (ended(model))
        co_return;
    if (indexOfId(model->messages(), removed.id) < 0) {
        QList<ActMessage> list = model->messages();
        const qsizetype before = predecessor ? indexOfId(list, *predecessor) : -1;
        list.insert(before >= 0 ? before + 1 : 0, removed);
        model->assignMessages(std::move(list));
    }
    model->showToast(errorMessage(deleted.error, u"Couldn\u2019t delete the message. Try again."_s),
                     false);
}

void ActThreadModel::jumpToQuote(const QString &quotedId)
{
    const std::optional<QString> target = ActMessage::localId(quotedId, messages());
    if (!target) {
        showToast(u"That message is further back in your conversation."_s, false);
        return;
    }
    m_scroll->reveal(*target);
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
