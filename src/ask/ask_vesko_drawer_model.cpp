#include "ask/ask_vesko_drawer_model.h"

#include "ask/widgets/dictation_finish.h"
#include "design/clipboard.h"
#include "dictation/dictation_controller.h"
#include "platform/clock.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QHash>
#include <QQmlEngine>

#include <chrono>

namespace vesko {

namespace {

using namespace std::chrono_literals;

const QString kSelectNote = QStringLiteral("Please select a note first");
const QString kCopied = QStringLiteral("Response copied to clipboard");
const QString kCopyFailed = QStringLiteral("Failed to copy response");
const QString kThanks = QStringLiteral("Thank you for your feedback!");

// The models by store. The key is only compared, never followed: the entry goes when the store
// is destroyed, before its address can be used again.
QHash<const WorkspaceStore *, QPointer<AskVeskoDrawerModel>> &registry()
{
    static QHash<const WorkspaceStore *, QPointer<AskVeskoDrawerModel>> models;
    return models;
}

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        return apiError.errorDescription();
    } catch (const VeskoServerError &serverError) {
        return serverError.errorDescription();
    } catch (...) {
    }
    return QStringLiteral("Unable to connect to AI");
}

} // namespace

AskVeskoDrawerModel *AskVeskoDrawerModel::model(WorkspaceStore *store)
{
    if (!store)
        return nullptr;
    auto &models = registry();
    if (const QPointer<AskVeskoDrawerModel> found = models.value(store))
        return found;
    auto *made = new AskVeskoDrawerModel(store->askConversationEpoch(), &store->clock(), store);
    made->setContextStore(store);
    // Views reach it through the registry; the store owns it, never the views' engine.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    models.insert(store, made);
    QObject::connect(store, &QObject::destroyed, [store] { registry().remove(store); });
    return made;
}

AskVeskoDrawerModel::AskVeskoDrawerModel(int epoch, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_messages { greeting() }
    , m_list(new ChatMessageList([this](int index) { return decoration(index); }, this))
    , m_dictation(new DictationController(m_clock, this))
    , m_epoch(epoch)
{
    m_list->setMessages(m_messages);
    const auto updateCanSend = [this] {
        if (m_canSend == canSend())
            return;
        m_canSend = canSend();
        Q_EMIT canSendChanged();
    };
    connect(this, &AskVeskoDrawerModel::queryChanged, this, updateCanSend);
    connect(this, &AskVeskoDrawerModel::isAskingChanged, this, updateCanSend);
}

AskVeskoDrawerModel::~AskVeskoDrawerModel() = default;

ChatMessage AskVeskoDrawerModel::greeting()
{
    ChatMessage message;
    message.role = ChatMessage::Role::assistant;
    message.text = kGreeting;
    return message;
}

void AskVeskoDrawerModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

bool AskVeskoDrawerModel::canSend() const
{
    return !m_query.trimmed().isEmpty() && !m_isAsking;
}

void AskVeskoDrawerModel::setMessages(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    m_list->setMessages(m_messages);
}

void AskVeskoDrawerModel::setIsAsking(bool value)
{
    if (m_isAsking == value)
        return;
    m_isAsking = value;
    Q_EMIT isAskingChanged();
    m_list->refreshDecorations();
}

void AskVeskoDrawerModel::setIsSending(bool value)
{
    if (m_isSending == value)
        return;
    m_isSending = value;
    Q_EMIT isSendingChanged();
}

void AskVeskoDrawerModel::setCopiedIndex(std::optional<int> index)
{
    if (m_copiedIndex == index)
        return;
    m_copiedIndex = index;
    Q_EMIT copiedIndexChanged();
    m_list->refreshDecorations();
}

void AskVeskoDrawerModel::setContextStore(WorkspaceStore *store)
{
    if (m_contextStore == store)
        return;
    if (m_contextStore)
        disconnect(m_contextStore, nullptr, this, nullptr);
    m_contextStore = store;
    if (store) {
        connect(store, &WorkspaceStore::notesChanged, this,
                &AskVeskoDrawerModel::contextTitleChanged);
        connect(store, &WorkspaceStore::selectedNoteIdChanged, this,
                &AskVeskoDrawerModel::contextTitleChanged);
        connect(store, &WorkspaceStore::dateFilterChanged, this,
                &AskVeskoDrawerModel::contextTitleChanged);
    }
    Q_EMIT contextTitleChanged();
}

QString AskVeskoDrawerModel::contextTitle() const
{
    const std::optional<Note> note = m_contextStore ? m_contextStore->selectedNote() : std::nullopt;
    if (!note || note->title.isEmpty())
        return QStringLiteral("Selected Note");
    return note->title;
}

ChatRowDecoration AskVeskoDrawerModel::decoration(int index) const
{
    ChatRowDecoration row;
    row.phase = phase(index);
    row.copied = m_copiedIndex == index;
    row.liked = m_liked.contains(index);
    row.disliked = m_disliked.contains(index);
    return row;
}

AssistantPhase AskVeskoDrawerModel::phase(int index) const
{
    if (!m_isAsking || index != m_messages.size() - 1 || index < 0)
        return AssistantPhase::settled;
    return m_messages.at(index).text.isEmpty() ? AssistantPhase::thinking
                                               : AssistantPhase::streaming;
}

void AskVeskoDrawerModel::newChat()
{
    m_streamTask.cancel();
    m_sendTask.cancel();
    setIsSending(false);
    setIsAsking(false);
    setMessages({ greeting() });
    setQuery(QString());
    m_copiedIndex.reset();
    m_liked.clear();
    m_disliked.clear();
    Q_EMIT copiedIndexChanged();
    Q_EMIT feedbackChanged();
    m_list->refreshDecorations();
}

void AskVeskoDrawerModel::checkEpoch(WorkspaceStore *store)
{
    if (!store || store->askConversationEpoch() == m_epoch)
        return;
    m_epoch = store->askConversationEpoch();
    newChat();
}

void AskVeskoDrawerModel::send(WorkspaceStore *store)
{
    if (m_isSending)
        return;
    const bool dictating = m_dictation->isDictating() || m_dictation->isTranscribing();
    if (!dictating || m_isAsking) {
        // Nothing to wait for, or nothing will be sent: no further words enter the composer.
        m_dictation->stop();
        sendNow(store);
        return;
    }
    // Words still on their way belong to this question: wait for them, then take the text.
    setIsSending(true);
    QPointer<WorkspaceStore> weakStore(store);
    QPointer<DictationController> dictation(m_dictation);
    m_sendTask.start([this, guard = QPointer(this), weakStore,
                      dictation](CancellationToken token) -> QCoro::Task<> {
        QCoro::Task<bool> finishing = finishDictation(dictation, token);
        const bool settled = co_await finishing;
        if (!alive(guard, token))
            co_return;
        setIsSending(false);
        if (settled && weakStore)
            sendNow(weakStore);
    });
}

void AskVeskoDrawerModel::sendNow(WorkspaceStore *store)
{
    const QString question = m_query.trimmed();
    if (question.isEmpty() || m_isAsking || !store)
        return;
    const std::optional<Note> note = store->selectedNote();
    if (!note) {
        store->showToast(kSelectNote, false, false);
        return;
    }

    QList<ChatMessage> history;
    for (const ChatMessage &message : std::as_const(m_messages)) {
        if (message.role == ChatMessage::Role::assistant
            && message.text.startsWith(kGreetingPrefix))
            continue;
        history.append(message);
    }
    ChatMessage asked;
    asked.role = ChatMessage::Role::user;
    asked.text = question;
    history.append(asked);
    ChatMessage placeholder;
    placeholder.role = ChatMessage::Role::assistant;
    QList<ChatMessage> shown = history;
    shown.append(placeholder);
    setMessages(std::move(shown));
    setQuery(QString());
    setIsAsking(true);

    QPointer<WorkspaceStore> weakStore(store);
    const QString noteId = note->id;
    m_streamTask.start([this, guard = QPointer(this), weakStore, noteId,
                        history](CancellationToken token) -> QCoro::Task<> {
        if (!weakStore)
            co_return;
        std::unique_ptr<EventStream<QString>> stream
            = weakStore->api()->askTextStream(noteId, history, std::nullopt);
        QString accumulated;
        std::exception_ptr failure;
        try {
            while (true) {
                QCoro::Task<std::optional<QString>> next = stream->next(token);
                std::optional<QString> chunk = co_await next;
                if (!chunk)
                    break;
                accumulated += *chunk;
                // A cancelled task writes nothing, not even what was already queued for it.
                if (alive(guard, token))
                    setLastAssistantText(accumulated);
            }
        } catch (const CancellationError &) {
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive(guard, token))
            co_return;
        if (failure) {
            if (weakStore)
                weakStore->handleError(failure, true);
            setLastAssistantText(QStringLiteral("Sorry, I encountered an issue: ")
                                 + describe(failure) + QStringLiteral(". Please try again."));
        } else if (accumulated.trimmed().isEmpty()) {
            setLastAssistantText(kNoAnswer);
        }
        setIsAsking(false);
    });
}

void AskVeskoDrawerModel::setLastAssistantText(const QString &text)
{
    if (m_messages.isEmpty() || m_messages.last().role != ChatMessage::Role::assistant)
        return;
    QList<ChatMessage> messages = m_messages;
    messages.last().text = text;
    setMessages(std::move(messages));
}

void AskVeskoDrawerModel::copyResponse(int index, WorkspaceStore *store)
{
    if (index < 0 || index >= m_messages.size())
        return;
    if (!copyToClipboard(m_messages.at(index).text)) {
        if (store)
            store->showToast(kCopyFailed, false, false);
        return;
    }
    setCopiedIndex(index);
    if (store)
        store->showToast(kCopied, false, false);
    m_copyResetTask.start(
        [this, guard = QPointer(this), index](CancellationToken token) -> QCoro::Task<> {
            const bool slept = co_await sleep(*m_clock, 2s, token);
            if (slept && alive(guard, token) && m_copiedIndex == index)
                setCopiedIndex(std::nullopt);
        });
}

void AskVeskoDrawerModel::toggleLike(int index, WorkspaceStore *store)
{
    toggleFeedback(index, store, m_liked, m_disliked);
}

void AskVeskoDrawerModel::toggleDislike(int index, WorkspaceStore *store)
{
    toggleFeedback(index, store, m_disliked, m_liked);
}

void AskVeskoDrawerModel::toggleFeedback(int index, WorkspaceStore *store, QSet<int> &set,
                                         QSet<int> &other)
{
    if (set.contains(index)) {
        set.remove(index);
    } else {
        set.insert(index);
        other.remove(index);
        if (store)
            store->showToast(kThanks, false, false);
    }
    Q_EMIT feedbackChanged();
    m_list->refreshDecorations();
}

void AskVeskoDrawerModel::toggleDictation(WorkspaceStore *store)
{
    QPointer<WorkspaceStore> weakStore(store);
    m_dictation->toggle(DictationTextBinding { this, QByteArrayLiteral("query") }, store,
                        [weakStore](DictationController::Issue issue) {
                            if (!weakStore)
                                return;
                            weakStore->showToast(DictationController::issueText(issue), false,
                                                 false);
                        });
}

void AskVeskoDrawerModel::prewarmDictation(WorkspaceStore *store)
{
    m_dictation->prewarm(store);
}

AskVeskoDrawerModel *AskVeskoDrawerRegistry::model(WorkspaceStore *store) const
{
    return AskVeskoDrawerModel::model(store);
}

} // namespace vesko
