#include "act/act_thread_model.h"

#include "dictation/dictation_controller.h"
#include "store/workspace_store.h"

#include <QSet>

namespace vesko {

using namespace Qt::StringLiterals;

void ActThreadModel::submit(std::optional<QString> text, DictationController *dictation)
{
    const QString trimmed = text.value_or(m_draft).trimmed();
    if (trimmed.isEmpty() && (text || drafts().isEmpty()))
        return;
    // Dictation ends before the text is taken, so that its last words are in it.
    if (dictation)
        dictation->stop();
    send(std::move(text));
}

void ActThreadModel::send(std::optional<QString> text)
{
    const bool fromComposer = !text.has_value();
    const QString trimmed = text.value_or(m_draft).trimmed();

    QList<ConversationAttachment> attachments;
    if (fromComposer && !drafts().isEmpty()) {
        const auto &list = drafts();
        if (std::any_of(list.cbegin(), list.cend(), [](const ActDraftAttachment &draft) {
                return draft.state == ActDraftAttachment::State::failed;
            })) {
            setSendWaiting(false);
            showToast(u"Remove or retry the attachments that didn\u2019t upload"_s, false);
            return;
        }
        if (std::any_of(list.cbegin(), list.cend(),
                        [](const ActDraftAttachment &draft) { return draft.isInProgress(); })) {
            // resumeSendIfReady() sends once the last upload has finished.
            setSendWaiting(true);
            return;
        }
        for (const ActDraftAttachment &draft : list) {
            if (draft.attachment)
                attachments.append(*draft.attachment);
        }
    }
    setSendWaiting(false);
    if (trimmed.isEmpty() && attachments.isEmpty())
        return;

    ActMessage message;
    message.id = newMessageId();
    message.role = ActMessage::Role::user;
    message.text = trimmed;
    message.at = m_clock->now();
    message.receipt = ActReceipt::sending;
    message.replyTo = fromComposer ? m_replyingTo : std::nullopt;
    message.attachments = attachments;

    m_isAtBottom = true;
    QList<ActMessage> list = messages();
    list.append(message);
    setMessages(std::move(list));

    if (fromComposer) {
        setDraft(QString());
        setReplyingTo(std::nullopt);
        setDrafts({});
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

void ActThreadModel::pumpOutbox()
{
    if (!m_store || m_outbox.inFlight || m_outbox.unsent.isEmpty())
        return;
    m_outbox.inFlight = true;
    const QList<ActOutbox::Item> batch = m_outbox.unsent;
    // Messages that failed before go out again with this batch; their rows say so, instead of
    // "Not delivered" while the service receives them.
    QSet<QString> ids;
    for (const ActOutbox::Item &item : batch)
        ids.insert(item.id);
    QList<ActMessage> marked = ActMessage::updatingReceipts(messages(), ActReceipt::sending, ids,
                                                            QList { ActReceipt::failed });
    if (marked != messages())
        assignMessages(std::move(marked));
    setPhase(Phase::thinking);
    const QStringList noteIds = m_attachedIds;
    m_requestTask.emplace();
    runTurn(batch, noteIds, m_store, m_requestTask->token());
}

void ActThreadModel::retryFailed()
{
    QList<ActOutbox::Item> items;
    QSet<QString> ids;
    for (const ActMessage &message : messages()) {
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
    setMessages(ActMessage::updatingReceipts(messages(), ActReceipt::sending, ids));
    if (!m_outbox.inFlight)
        pumpOutbox();
    else if (m_requestTask)
        m_requestTask->cancel();
}

} // namespace vesko
