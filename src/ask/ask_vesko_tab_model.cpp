#include "ask/ask_vesko_tab_model.h"

#include "design/clipboard.h"
#include "dictation/dictation_controller.h"
#include "model/note_content.h"
#include "model/user_characters.h"
#include "platform/clock.h"
#include "platform/random_alphanumeric.h"
#include "platform/user_defaults.h"
#include "service/service_errors.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <cmath>

namespace vesko {

using namespace std::chrono_literals;

namespace {

const QString kAll = QStringLiteral("all");

} // namespace

// One question on its way: what its answer task needs besides the model.
struct AskVeskoTabModel::Question
{
    QString text;
    std::chrono::milliseconds startedAt { 0 };
    qint64 seed = 0;
    QList<Note> scoped;
    QString noteId;
    std::optional<QStringList> noteIds;
    ConversationScope scope;
    QList<ChatMessage> history;
};

// --- Raw values ---------------------------------------------------------------------------

QString AskVeskoTabModel::rawValue(Mode mode)
{
    return mode == Mode::act ? QStringLiteral("act") : QStringLiteral("ask");
}

AskVeskoTabModel::Mode AskVeskoTabModel::modeFromStoredValue(const QString &stored)
{
    return stored == u"act" ? Mode::act : Mode::ask;
}

QString AskVeskoTabModel::rawValue(Dropdown dropdown)
{
    switch (dropdown) {
    case Dropdown::date:
        return QStringLiteral("date");
    case Dropdown::meeting:
        return QStringLiteral("meeting");
    case Dropdown::participant:
        break;
    }
    return QStringLiteral("participant");
}

std::optional<AskVeskoTabModel::Dropdown> AskVeskoTabModel::dropdownFromRawValue(QStringView raw)
{
    for (const Dropdown dropdown : { Dropdown::date, Dropdown::meeting, Dropdown::participant }) {
        if (raw == rawValue(dropdown))
            return dropdown;
    }
    return std::nullopt;
}

// --- Creation -----------------------------------------------------------------------------

AskVeskoTabModel::AskVeskoTabModel(QObject *parent)
    : AskVeskoTabModel(nullptr, nullptr, parent)
{
}

AskVeskoTabModel::AskVeskoTabModel(UserDefaults *defaults, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults ? defaults : UserDefaults::standard())
    , m_clock(clock ? clock : Clock::system())
    , m_chat(new AskChatSession(m_clock, this))
    , m_history(new AskHistoryModel(this))
    , m_scope(new AskScopeFilter(m_clock, this))
{
    m_chat->setExtraDecoration([this](int index, ChatRowDecoration &row) { decorate(index, row); });
    m_mode = modeFromStoredValue(m_defaults->string(kModeKey));
    m_toggleMode = m_mode;
}

AskVeskoTabModel::~AskVeskoTabModel() = default;

// --- Setters ------------------------------------------------------------------------------

void AskVeskoTabModel::setSharedIndex(std::optional<int> index)
{
    if (m_sharedIndex == index)
        return;
    m_sharedIndex = index;
    Q_EMIT sharedIndexChanged();
    m_chat->refreshDecorations();
}

void AskVeskoTabModel::setMenuOpenIndex(std::optional<int> index)
{
    if (m_menuOpenIndex == index)
        return;
    m_menuOpenIndex = index;
    Q_EMIT menuOpenIndexChanged();
    m_chat->refreshDecorations();
}

void AskVeskoTabModel::setMenuOpenIndexValue(int index)
{
    setMenuOpenIndex(index < 0 ? std::nullopt : std::optional(index));
}

void AskVeskoTabModel::setToast(std::optional<QString> toast)
{
    if (m_toast == toast)
        return;
    m_toast = std::move(toast);
    Q_EMIT toastChanged();
}

void AskVeskoTabModel::setConversationId(std::optional<QString> id)
{
    if (m_conversationId == id)
        return;
    m_conversationId = std::move(id);
    Q_EMIT conversationIdChanged();
}

void AskVeskoTabModel::setHistoryOpen(bool value)
{
    if (m_isHistoryOpen == value)
        return;
    m_isHistoryOpen = value;
    Q_EMIT isHistoryOpenChanged();
}

void AskVeskoTabModel::setIsOpeningConversation(bool value)
{
    if (m_isOpeningConversation == value)
        return;
    m_isOpeningConversation = value;
    Q_EMIT isOpeningConversationChanged();
}

void AskVeskoTabModel::setModeValue(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void AskVeskoTabModel::setToggleModeValue(Mode mode)
{
    if (m_toggleMode == mode)
        return;
    m_toggleMode = mode;
    Q_EMIT toggleModeChanged();
}

void AskVeskoTabModel::setOpenDropdown(std::optional<Dropdown> dropdown)
{
    if (m_openDropdown == dropdown)
        return;
    m_openDropdown = dropdown;
    Q_EMIT openDropdownChanged();
}

void AskVeskoTabModel::setOpenDropdownText(const QString &raw)
{
    setOpenDropdown(dropdownFromRawValue(raw));
}

void AskVeskoTabModel::decorate(int index, ChatRowDecoration &row) const
{
    row.statusLabel = statusLabel(index);
    row.shared = m_sharedIndex == index;
    row.menuOpen = m_menuOpenIndex == index;
}

// --- Filters ------------------------------------------------------------------------------

void AskVeskoTabModel::toggleDropdown(Dropdown dropdown)
{
    setOpenDropdown(m_openDropdown == dropdown ? std::nullopt : std::optional(dropdown));
}

void AskVeskoTabModel::toggleDropdown(const QString &dropdown)
{
    if (const std::optional<Dropdown> value = dropdownFromRawValue(dropdown))
        toggleDropdown(*value);
}

// --- Asking -------------------------------------------------------------------------------

void AskVeskoTabModel::send(std::optional<QString> text, WorkspaceStore *store)
{
    m_chat->send([this, weakStore = QPointer(store), text = std::move(text)] {
        if (weakStore)
            sendNow(text, weakStore);
    });
}

void AskVeskoTabModel::sendNow(std::optional<QString> text, WorkspaceStore *store)
{
    const QString question = text.value_or(m_chat->query()).trimmed();
    if (question.isEmpty() || m_chat->isAnswering() || !store)
        return;

    auto asked = std::make_shared<Question>();
    asked->text = question;
    ChatMessage message;
    message.role = ChatMessage::Role::user;
    message.text = question;
    asked->history = m_chat->messages();
    asked->history.append(message);
    asked->seed = asked->history.size() / 2;
    asked->startedAt = m_clock->monotonic();

    QList<ChatMessage> shown = asked->history;
    ChatMessage placeholder;
    placeholder.role = ChatMessage::Role::assistant;
    shown.append(placeholder);
    m_chat->beginAnswer(std::move(shown));

    asked->scoped = m_scope->scopedNotes(store->notes());
    asked->noteId = asked->scoped.size() == 1 && m_scope->selectedMeetingIds().size() == 1
        ? asked->scoped.first().id
        : kAll;
    if (!asked->scoped.isEmpty()) {
        QStringList ids;
        for (const Note &note : std::as_const(asked->scoped))
            ids.append(note.id);
        asked->noteIds = ids;
    }
    asked->scope = m_scope->currentScope();

    QPointer<WorkspaceStore> weakStore(store);
    m_chat->runAnswer([guard = QPointer(this), weakStore, asked](CancellationToken token) {
        return streamAnswer(guard, weakStore, asked, std::move(token));
    });
}

QCoro::Task<> AskVeskoTabModel::streamAnswer(QPointer<AskVeskoTabModel> self,
                                             QPointer<WorkspaceStore> store,
                                             std::shared_ptr<Question> question,
                                             CancellationToken token)
{
    if (!store)
        co_return;
    // The conversation is read from the model for every request, so a retry goes without it.
    const auto open = [&]() {
        WorkspaceAPI::AskPersistence persistence;
        persistence.conversationId = self ? self->m_conversationId : std::optional<QString>();
        persistence.scope = question->scope;
        return store->api()->askStream(question->noteId, question->history, question->noteIds,
                                       persistence);
    };
    const bool askedWithConversation = self && self->m_conversationId.has_value();
    std::unique_ptr<EventStream<AskStreamEvent>> stream = open();
    bool retry = true;
    QString answer;
    bool useLocalAnswer = false;

    while (true) {
        std::exception_ptr failure;
        try {
            while (true) {
                QCoro::Task<std::optional<AskStreamEvent>> next = stream->next(token);
                std::optional<AskStreamEvent> event = co_await next;
                if (!event)
                    break;
                // A cancelled task writes nothing, not even events queued before it was.
                if (!alive(self, token))
                    continue;
                if (const auto *piece = std::get_if<AskStreamEvent::Text>(&event->value)) {
                    answer += piece->text;
                    ChatMessage message;
                    message.role = ChatMessage::Role::assistant;
                    message.text = answer;
                    self->updateLastAssistantMessage(message);
                } else if (const auto *conversation
                           = std::get_if<AskStreamEvent::Conversation>(&event->value)) {
                    self->setConversationId(conversation->id);
                }
            }
        } catch (const CancellationError &) {
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            break;

        bool staleConversation = false;
        try {
            std::rethrow_exception(failure);
        } catch (const VeskoAPIError &error) {
            staleConversation = error.kind() == VeskoAPIError::Kind::http
                && error.statusCode() == 404 && askedWithConversation && answer.isEmpty();
        } catch (...) {
        }
        if (staleConversation) {
            if (token.isCancelled())
                co_return;
            if (self)
                self->setConversationId(std::nullopt);
            if (retry && store) {
                retry = false;
                stream = open();
                continue;
            }
            // Asked again without the conversation and still not found: the local answer.
            break;
        }
        if (store)
            store->handleError(failure, true);
        if (!alive(self, token))
            co_return;
        useLocalAnswer = true;
        break;
    }

    if (!alive(self, token))
        co_return;
    const qint64 elapsedMs = (self->m_clock->monotonic() - question->startedAt).count();
    const qint64 seconds = std::max<qint64>(1, (elapsedMs + 500) / 1000);
    const QString label = AskLocalAnswers::reasoningLabel(question->text, seconds, question->seed);
    if (!useLocalAnswer && !answer.trimmed().isEmpty()) {
        const QList<ChatMessage> &current = self->m_chat->messages();
        if (!current.isEmpty() && current.last().role == ChatMessage::Role::assistant) {
            QList<ChatMessage> messages = current;
            messages.last().statusLabel = label;
            self->m_chat->setMessages(std::move(messages));
        }
        self->m_chat->finishAnswer();
        co_return;
    }

    const bool waited = co_await sleep(*self->m_clock, kLocalAnswerDelay, token);
    if (!waited || !alive(self, token))
        co_return;
    ChatMessage local;
    local.role = ChatMessage::Role::assistant;
    local.text
        = AskLocalAnswers::answer(question->text, question->scoped,
                                  self->localAnswerFilters(store ? store->notes() : QList<Note>()));
    local.statusLabel = label;
    self->updateLastAssistantMessage(local);
    self->m_chat->finishAnswer();
}

void AskVeskoTabModel::updateLastAssistantMessage(const ChatMessage &message)
{
    QList<ChatMessage> messages = m_chat->messages();
    if (!messages.isEmpty() && messages.last().role == ChatMessage::Role::assistant) {
        messages.last().text = message.text;
        messages.last().statusLabel = message.statusLabel;
    } else {
        messages.append(message);
    }
    m_chat->setMessages(std::move(messages));
}

AssistantPhase AskVeskoTabModel::assistantPhase(int index) const
{
    return m_chat->phase(index);
}

QString AskVeskoTabModel::statusLabel(int index) const
{
    const QList<ChatMessage> &messages = m_chat->messages();
    if (index < 0 || index >= messages.size())
        return {};
    if (const std::optional<QString> &label = messages.at(index).statusLabel)
        return *label;
    if (index == 0)
        return AskLocalAnswers::reasoningLabel(QString(), 1, 0);
    return AskLocalAnswers::reasoningLabel(messages.at(index - 1).text, 1, index / 2);
}

AskLocalAnswers::Filters AskVeskoTabModel::localAnswerFilters(const QList<Note> &allNotes) const
{
    AskLocalAnswers::Filters filters;
    filters.dateRange = AskScopeFilter::label(m_scope->dateRange());
    if (!m_scope->selectedMeetingIds().isEmpty())
        filters.meetings = m_scope->meetingFilterLabel(allNotes);
    if (!m_scope->selectedParticipants().isEmpty())
        filters.participants = m_scope->participantFilterLabel();
    return filters;
}

// --- Conversation actions -----------------------------------------------------------------

void AskVeskoTabModel::newChat()
{
    m_chat->stop();
    m_chat->setMessages({});
    m_chat->setQuery(QString());
    setMenuOpenIndex(std::nullopt);
    setConversationId(std::nullopt);
    m_focusTask.start([this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
        const bool slept = co_await sleep(*m_clock, kFocusDelay, token);
        if (slept && alive(guard, token)) {
            ++m_focusRequest;
            Q_EMIT focusRequestChanged();
        }
    });
}

void AskVeskoTabModel::copyResponse(int index)
{
    setMenuOpenIndex(std::nullopt);
    switch (m_chat->copyResponse(index)) {
    case AskChatSession::CopyResult::copied:
        showToast(QStringLiteral("Copied to clipboard"), 2);
        break;
    case AskChatSession::CopyResult::failed:
        showToast(QStringLiteral("Failed to copy response"), 2);
        break;
    case AskChatSession::CopyResult::skipped:
        break;
    }
}

void AskVeskoTabModel::shareResponse(int index, const QString &link)
{
    const QList<ChatMessage> &messages = m_chat->messages();
    if (index < 0 || index >= messages.size())
        return;
    if (!copyToClipboard(link + QStringLiteral("/?tab=ask\n\n\"") + messages.at(index).text
                         + QLatin1Char('"'))) {
        showToast(QStringLiteral("Failed to copy link"), 2);
        return;
    }
    setSharedIndex(index);
    showToast(QStringLiteral("Link copied to clipboard"), 2);
    m_shareTask.start([this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
        const bool slept = co_await sleep(*m_clock, kConfirmationTime, token);
        if (slept && alive(guard, token))
            setSharedIndex(std::nullopt);
    });
}

void AskVeskoTabModel::toggleLike(int index)
{
    m_chat->toggleLike(index);
}

void AskVeskoTabModel::toggleDislike(int index)
{
    m_chat->toggleDislike(index);
}

void AskVeskoTabModel::deleteTurn(int index)
{
    setMenuOpenIndex(std::nullopt);
    if (index < 0 || index >= m_chat->messages().size())
        return;
    QList<ChatMessage> messages = m_chat->messages();
    if (index > 0 && messages.at(index - 1).role == ChatMessage::Role::user)
        messages.remove(index - 1, 2);
    else
        messages.remove(index);
    m_chat->setMessages(std::move(messages));
    m_chat->refreshDecorations();
}

Note AskVeskoTabModel::exportedNote(int index, const WorkspaceStore &store) const
{
    const QList<ChatMessage> &messages = m_chat->messages();
    const QString answer = messages.at(index).text;
    std::optional<QString> question;
    if (index > 0 && messages.at(index - 1).role == ChatMessage::Role::user
        && !messages.at(index - 1).text.isEmpty())
        question = messages.at(index - 1).text;
    const QDateTime now = m_clock->now();
    Note note;
    note.id = QStringLiteral("note-") + QString::number(now.toMSecsSinceEpoch()) + QLatin1Char('-')
        + randomAlphanumericString(5);
    note.userId = store.user().id;
    note.userEmail = store.user().email;
    note.title = question ? QStringLiteral("Ask Vesko: ") + firstCharacters(*question, 45)
                          : QStringLiteral("Ask Vesko Insights");
    note.createdAt = NoteContent::iso8601FractionalString(now);
    note.durationSeconds = 0;
    note.status = Note::Status::ready;
    note.summary = answer;
    note.content = answer;
    note.tags = { QStringLiteral("Vesko AI"), QStringLiteral("Ask Vesko") };
    return note;
}

void AskVeskoTabModel::exportToNotes(int index, WorkspaceStore *store)
{
    setMenuOpenIndex(std::nullopt);
    if (index < 0 || index >= m_chat->messages().size() || !store)
        return;
    saveExportedNote(QPointer(store), exportedNote(index, *store));
}

QCoro::Task<> AskVeskoTabModel::saveExportedNote(QPointer<WorkspaceStore> store, Note note)
{
    if (!store)
        co_return;
    auto saving = outcomeOf(store->api()->saveNote(note, std::nullopt));
    const ServiceOutcome<Note> saved = co_await std::move(saving);
    if (!store)
        co_return;
    if (saved.failed()) {
        store->handleError(saved.error, true);
        store->showToast(QStringLiteral("Failed to export to Notes"), false, false);
        co_return;
    }
    QCoro::Task<> syncing = store->sync();
    co_await syncing;
    if (!store)
        co_return;
    store->showToast(QStringLiteral("Exported to Notes!"), false, false);
    openExportedNote(store, note.id);
}

QCoro::Task<> AskVeskoTabModel::openExportedNote(QPointer<WorkspaceStore> store, QString noteId)
{
    if (!store)
        co_return;
    QCoro::Task<> opening = store->flushPendingSave(noteId);
    co_await opening;
    if (store)
        store->setWorkspaceTab(WorkspaceStore::WorkspaceTab::notes);
}

void AskVeskoTabModel::openHistory(WorkspaceStore *store)
{
    if (m_isOpeningConversation)
        return;
    setOpenDropdown(std::nullopt);
    setHistoryOpen(true);
    m_history->open(store);
}

void AskVeskoTabModel::closeHistory()
{
    setHistoryOpen(false);
    m_history->setMenuId(std::nullopt);
    m_history->setRenamingId(std::nullopt);
}

QList<ChatMessage> AskVeskoTabModel::chatMessages(const QList<ConversationMessage> &messages)
{
    QList<ChatMessage> chat;
    chat.reserve(messages.size());
    for (const ConversationMessage &message : messages) {
        ChatMessage row;
        row.role = message.role == ConversationRole::assistant ? ChatMessage::Role::assistant
                                                               : ChatMessage::Role::user;
        row.text = message.text;
        chat.append(row);
    }
    return chat;
}

void AskVeskoTabModel::openConversation(const QString &id, WorkspaceStore *store)
{
    for (const ConversationSummary &summary : m_history->items()) {
        if (summary.id == id) {
            openConversation(summary, store);
            return;
        }
    }
}

void AskVeskoTabModel::openConversation(const ConversationSummary &summary, WorkspaceStore *store)
{
    closeHistory();
    if (summary.id == m_conversationId || m_isOpeningConversation || !store)
        return;
    setIsOpeningConversation(true);
    QPointer<WorkspaceStore> weakStore(store);
    m_openTask.start([this, guard = QPointer(this), weakStore,
                      summary](CancellationToken token) -> QCoro::Task<> {
        if (!weakStore)
            co_return;
        auto fetching = outcomeOf(
            weakStore->api()->fetchConversationMessages(summary.id, kConversationLimit, token));
        const ServiceOutcome<ConversationPage> page = co_await std::move(fetching);
        if (page.cancelled())
            co_return;
        if (page.failed()) {
            if (weakStore)
                weakStore->handleError(page.error, true);
            if (!alive(guard, token))
                co_return;
            setIsOpeningConversation(false);
            showToast(QStringLiteral("Couldn\u2019t open that chat."), 2.5);
            co_return;
        }
        if (!alive(guard, token))
            co_return;
        m_chat->dictation()->stop();
        m_chat->stop();
        m_chat->setMessages(chatMessages(page.value->messages));
        m_scope->restore(summary.scope);
        m_chat->clearFeedback();
        setMenuOpenIndex(std::nullopt);
        m_chat->setQuery(QString());
        setConversationId(summary.id);
        setIsOpeningConversation(false);
        m_chat->refreshDecorations();
    });
}

void AskVeskoTabModel::setMode(Mode mode, bool immediately)
{
    m_defaults->setValue(kModeKey, rawValue(mode));
    m_modeTask.cancel();
    setToggleModeValue(mode);
    setHistoryOpen(false);
    if (immediately) {
        setModeValue(mode);
        return;
    }
    m_modeTask.start(
        [this, guard = QPointer(this), mode](CancellationToken token) -> QCoro::Task<> {
            const bool slept = co_await sleep(*m_clock, kModeDelay, token);
            if (slept && alive(guard, token))
                setModeValue(mode);
        });
}

void AskVeskoTabModel::setMode(const QString &mode, bool immediately)
{
    setMode(modeFromStoredValue(mode), immediately);
}

void AskVeskoTabModel::showToast(const QString &text, double seconds)
{
    setToast(text);
    const auto wait
        = std::chrono::milliseconds(qint64(std::llround(std::max(0.0, seconds) * 1000)));
    m_toastTask.start(
        [this, guard = QPointer(this), text, wait](CancellationToken token) -> QCoro::Task<> {
            const bool slept = co_await sleep(*m_clock, wait, token);
            if (slept && alive(guard, token) && m_toast == text)
                setToast(std::nullopt);
        });
}

void AskVeskoTabModel::teardown()
{
    m_chat->abandon();
    m_modeTask.cancel();
    m_chat->dictation()->stop();
}

void AskVeskoTabModel::toggleDictation(WorkspaceStore *store)
{
    QPointer<AskVeskoTabModel> guard(this);
    m_chat->toggleDictation(store, [guard](DictationController::Issue issue) {
        if (guard)
            guard->showToast(DictationController::issueText(issue), 3.0);
    });
}

} // namespace vesko
