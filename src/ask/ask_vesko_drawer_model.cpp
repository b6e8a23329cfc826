#include "ask/ask_vesko_drawer_model.h"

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
    , m_chat(new AskChatSession(clock, this))
    , m_epoch(epoch)
{
    m_chat->setMessages({ greeting() });
}

AskVeskoDrawerModel::~AskVeskoDrawerModel() = default;

ChatMessage AskVeskoDrawerModel::greeting()
{
    ChatMessage message;
    message.role = ChatMessage::Role::assistant;
    message.text = kGreeting;
    return message;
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

void AskVeskoDrawerModel::newChat()
{
    m_chat->stop();
    m_chat->setMessages({ greeting() });
    m_chat->setQuery(QString());
    m_chat->clearCopied();
    m_chat->clearFeedback();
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
    m_chat->send([this, weakStore = QPointer(store)] {
        if (weakStore)
            sendNow(weakStore);
    });
}

void AskVeskoDrawerModel::sendNow(WorkspaceStore *store)
{
    const QString question = m_chat->query().trimmed();
    if (question.isEmpty() || m_chat->isAnswering() || !store)
        return;
    const std::optional<Note> note = store->selectedNote();
    if (!note) {
        store->showToast(kSelectNote, false, false);
        return;
    }

    QList<ChatMessage> history;
    for (const ChatMessage &message : m_chat->messages()) {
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
    m_chat->beginAnswer(std::move(shown));

    QPointer<WorkspaceStore> weakStore(store);
    const QString noteId = note->id;
    m_chat->runAnswer([this, guard = QPointer(this), weakStore, noteId,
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
        m_chat->finishAnswer();
    });
}

void AskVeskoDrawerModel::setLastAssistantText(const QString &text)
{
    const QList<ChatMessage> &current = m_chat->messages();
    if (current.isEmpty() || current.last().role != ChatMessage::Role::assistant)
        return;
    QList<ChatMessage> messages = current;
    messages.last().text = text;
    m_chat->setMessages(std::move(messages));
}

void AskVeskoDrawerModel::copyResponse(int index, WorkspaceStore *store)
{
    const AskChatSession::CopyResult result = m_chat->copyResponse(index);
    if (result == AskChatSession::CopyResult::skipped || !store)
        return;
    store->showToast(result == AskChatSession::CopyResult::copied ? kCopied : kCopyFailed, false,
                     false);
}

void AskVeskoDrawerModel::toggleLike(int index, WorkspaceStore *store)
{
    if (m_chat->toggleLike(index) && store)
        store->showToast(kThanks, false, false);
}

void AskVeskoDrawerModel::toggleDislike(int index, WorkspaceStore *store)
{
    if (m_chat->toggleDislike(index) && store)
        store->showToast(kThanks, false, false);
}

void AskVeskoDrawerModel::toggleDictation(WorkspaceStore *store)
{
    QPointer<WorkspaceStore> weakStore(store);
    m_chat->toggleDictation(store, [weakStore](DictationController::Issue issue) {
        if (!weakStore)
            return;
        weakStore->showToast(DictationController::issueText(issue), false, false);
    });
}

AskVeskoDrawerModel *AskVeskoDrawerRegistry::model(WorkspaceStore *store) const
{
    return AskVeskoDrawerModel::model(store);
}

} // namespace vesko
