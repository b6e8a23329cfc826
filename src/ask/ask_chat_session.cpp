#include "ask/ask_chat_session.h"

#include "ask/widgets/dictation_finish.h"
#include "design/clipboard.h"
#include "platform/clock.h"

#include <QPointer>

namespace vesko {

AskChatSession::AskChatSession(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_list(new ChatMessageList([this](int index) { return decoration(index); }, this))
    , m_dictation(new DictationController(m_clock, this))
{
    const auto updateCanSend = [this] {
        if (m_canSend == canSend())
            return;
        m_canSend = canSend();
        Q_EMIT canSendChanged();
    };
    connect(this, &AskChatSession::queryChanged, this, updateCanSend);
    connect(this, &AskChatSession::isAnsweringChanged, this, updateCanSend);
}

AskChatSession::~AskChatSession() = default;

void AskChatSession::setExtraDecoration(ExtraDecoration decorate)
{
    m_extraDecoration = std::move(decorate);
    m_list->refreshDecorations();
}

void AskChatSession::setMessages(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    m_list->setMessages(m_messages);
}

void AskChatSession::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

bool AskChatSession::canSend() const
{
    return !m_query.trimmed().isEmpty() && !m_isAnswering;
}

void AskChatSession::setIsAnswering(bool value)
{
    if (m_isAnswering == value)
        return;
    m_isAnswering = value;
    Q_EMIT isAnsweringChanged();
    m_list->refreshDecorations();
}

void AskChatSession::setIsSending(bool value)
{
    if (m_isSending == value)
        return;
    m_isSending = value;
    Q_EMIT isSendingChanged();
}

void AskChatSession::setCopiedIndex(std::optional<int> index)
{
    if (m_copiedIndex == index)
        return;
    m_copiedIndex = index;
    Q_EMIT copiedIndexChanged();
    m_list->refreshDecorations();
}

ChatRowDecoration AskChatSession::decoration(int index) const
{
    ChatRowDecoration row;
    row.phase = phase(index);
    row.copied = m_copiedIndex == index;
    row.liked = m_liked.contains(index);
    row.disliked = m_disliked.contains(index);
    if (m_extraDecoration)
        m_extraDecoration(index, row);
    return row;
}

AssistantPhase AskChatSession::phase(int index) const
{
    if (!m_isAnswering || index < 0 || index != m_messages.size() - 1)
        return AssistantPhase::settled;
    return m_messages.at(index).text.isEmpty() ? AssistantPhase::thinking
                                               : AssistantPhase::streaming;
}

void AskChatSession::send(std::function<void()> sendNow)
{
    if (m_isSending)
        return;
    const bool dictating = m_dictation->isDictating() || m_dictation->isTranscribing();
    if (!dictating || m_isAnswering) {
        // Nothing to wait for, or nothing will be sent: no further words enter the composer.
        m_dictation->stop();
        sendNow();
        return;
    }
    // Words still on their way belong to this question: wait for them, then take the text.
    setIsSending(true);
    QPointer<DictationController> dictation(m_dictation);
    m_sendTask.start([this, guard = QPointer(this), dictation,
                      sendNow = std::move(sendNow)](CancellationToken token) -> QCoro::Task<> {
        QCoro::Task<bool> finishing = finishDictation(dictation, token);
        const bool settled = co_await finishing;
        if (!alive(guard, token))
            co_return;
        setIsSending(false);
        if (settled)
            sendNow();
    });
}

void AskChatSession::beginAnswer(QList<ChatMessage> shown)
{
    setMessages(std::move(shown));
    setQuery(QString());
    setIsAnswering(true);
}

void AskChatSession::abandon()
{
    m_answerTask.cancel();
    m_sendTask.cancel();
    setIsSending(false);
}

void AskChatSession::stop()
{
    abandon();
    setIsAnswering(false);
}

AskChatSession::CopyResult AskChatSession::copyResponse(int index)
{
    if (index < 0 || index >= m_messages.size())
        return CopyResult::skipped;
    if (!copyToClipboard(m_messages.at(index).text))
        return CopyResult::failed;
    setCopiedIndex(index);
    m_copyTask.start(
        [this, guard = QPointer(this), index](CancellationToken token) -> QCoro::Task<> {
            const bool slept = co_await sleep(*m_clock, kCopyConfirmationTime, token);
            if (slept && alive(guard, token) && m_copiedIndex == index)
                setCopiedIndex(std::nullopt);
        });
    return CopyResult::copied;
}

bool AskChatSession::toggleLike(int index)
{
    return toggleFeedback(index, m_liked, m_disliked);
}

bool AskChatSession::toggleDislike(int index)
{
    return toggleFeedback(index, m_disliked, m_liked);
}

bool AskChatSession::toggleFeedback(int index, QSet<int> &set, QSet<int> &other)
{
    const bool given = !set.contains(index);
    if (given) {
        set.insert(index);
        other.remove(index);
    } else {
        set.remove(index);
    }
    Q_EMIT feedbackChanged();
    m_list->refreshDecorations();
    return given;
}

void AskChatSession::clearCopied()
{
    m_copiedIndex.reset();
    Q_EMIT copiedIndexChanged();
    m_list->refreshDecorations();
}

void AskChatSession::clearFeedback()
{
    m_liked.clear();
    m_disliked.clear();
    Q_EMIT feedbackChanged();
    m_list->refreshDecorations();
}

void AskChatSession::refreshDecorations()
{
    m_list->refreshDecorations();
}

void AskChatSession::toggleDictation(WorkspaceStore *store,
                                     DictationController::IssueHandler onIssue)
{
    m_dictation->toggle(DictationTextBinding { this, QByteArrayLiteral("query") }, store,
                        std::move(onIssue));
}

void AskChatSession::prewarmDictation(WorkspaceStore *store)
{
    m_dictation->prewarm(store);
}

} // namespace vesko
