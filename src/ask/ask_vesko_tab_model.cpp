#include "ask/ask_vesko_tab_model.h"

#include "ask/widgets/dictation_finish.h"
#include "design/clipboard.h"
#include "dictation/dictation_controller.h"
#include "model/note_content.h"
#include "model/user_characters.h"
#include "platform/clock.h"
#include "platform/random_alphanumeric.h"
#include "platform/user_defaults.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QRegularExpression>

#include <cmath>

namespace vesko {

using namespace std::chrono_literals;

namespace {

const QString kAll = QStringLiteral("all");
const QString kBullet = QStringLiteral(" \u2022 ");

bool containsAny(const QString &text, std::initializer_list<const char16_t *> needles)
{
    for (const char16_t *needle : needles) {
        if (text.contains(QStringView(needle)))
            return true;
    }
    return false;
}

// Whether one of the needles stands in the text as words of its own: a greeting's "hi" is not
// the "hi" of "this" or "which".
bool containsWords(const QString &text, std::initializer_list<const char16_t *> needles)
{
    for (const char16_t *needle : needles) {
        const QRegularExpression word(QStringLiteral("(?<![\\p{L}\\p{N}_])")
                                          + QRegularExpression::escape(QString::fromUtf16(needle))
                                          + QStringLiteral("(?![\\p{L}\\p{N}_])"),
                                      QRegularExpression::UseUnicodePropertiesOption);
        if (word.match(text).hasMatch())
            return true;
    }
    return false;
}

// Trimmed and lower-cased, as participants are compared.
QString normalisedName(const QString &name)
{
    return name.trimmed().toLower();
}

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

QString AskVeskoTabModel::rawValue(DateRange range)
{
    switch (range) {
    case DateRange::last7:
        return QStringLiteral("Last 7 days");
    case DateRange::last30:
        return QStringLiteral("Last 30 days");
    case DateRange::last90:
        return QStringLiteral("Last 90 days");
    case DateRange::allTime:
        break;
    }
    return QStringLiteral("All time");
}

std::optional<AskVeskoTabModel::DateRange> AskVeskoTabModel::dateRangeFromRawValue(QStringView raw)
{
    for (const DateRange range : allDateRanges) {
        if (raw == rawValue(range))
            return range;
    }
    return std::nullopt;
}

std::optional<qint64> AskVeskoTabModel::windowSeconds(DateRange range)
{
    switch (range) {
    case DateRange::last7:
        return 7 * 86400;
    case DateRange::last30:
        return 30 * 86400;
    case DateRange::last90:
        return 90 * 86400;
    case DateRange::allTime:
        break;
    }
    return std::nullopt;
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
    , m_list(new ChatMessageList([this](int index) { return decoration(index); }, this))
    , m_history(new AskHistoryModel(this))
    , m_dictation(new DictationController(m_clock, this))
{
    m_mode = modeFromStoredValue(m_defaults->string(kModeKey));
    m_toggleMode = m_mode;
}

AskVeskoTabModel::~AskVeskoTabModel() = default;

// --- Setters ------------------------------------------------------------------------------

void AskVeskoTabModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void AskVeskoTabModel::setMessages(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    m_list->setMessages(m_messages);
}

void AskVeskoTabModel::setIsStreaming(bool value)
{
    if (m_isStreaming == value)
        return;
    m_isStreaming = value;
    Q_EMIT isStreamingChanged();
    m_list->refreshDecorations();
}

void AskVeskoTabModel::setIsSending(bool value)
{
    if (m_isSending == value)
        return;
    m_isSending = value;
    Q_EMIT isSendingChanged();
}

void AskVeskoTabModel::setCopiedIndex(std::optional<int> index)
{
    if (m_copiedIndex == index)
        return;
    m_copiedIndex = index;
    Q_EMIT copiedIndexChanged();
    m_list->refreshDecorations();
}

void AskVeskoTabModel::setSharedIndex(std::optional<int> index)
{
    if (m_sharedIndex == index)
        return;
    m_sharedIndex = index;
    Q_EMIT sharedIndexChanged();
    m_list->refreshDecorations();
}

void AskVeskoTabModel::setMenuOpenIndex(std::optional<int> index)
{
    if (m_menuOpenIndex == index)
        return;
    m_menuOpenIndex = index;
    Q_EMIT menuOpenIndexChanged();
    m_list->refreshDecorations();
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

void AskVeskoTabModel::setDateRange(DateRange range)
{
    if (m_dateRange == range)
        return;
    m_dateRange = range;
    Q_EMIT dateRangeChanged();
}

void AskVeskoTabModel::setDateRangeText(const QString &raw)
{
    if (const std::optional<DateRange> range = dateRangeFromRawValue(raw))
        setDateRange(*range);
}

void AskVeskoTabModel::setSelectedMeetingIds(const QStringList &ids)
{
    if (m_selectedMeetingIds == ids)
        return;
    m_selectedMeetingIds = ids;
    Q_EMIT selectedMeetingIdsChanged();
}

void AskVeskoTabModel::setSelectedParticipants(const QStringList &names)
{
    if (m_selectedParticipants == names)
        return;
    m_selectedParticipants = names;
    Q_EMIT selectedParticipantsChanged();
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

ChatRowDecoration AskVeskoTabModel::decoration(int index) const
{
    ChatRowDecoration row;
    row.phase = assistantPhase(index);
    row.statusLabel = statusLabel(index);
    row.copied = m_copiedIndex == index;
    row.shared = m_sharedIndex == index;
    row.liked = m_liked.contains(index);
    row.disliked = m_disliked.contains(index);
    row.menuOpen = m_menuOpenIndex == index;
    return row;
}

// --- Filters ------------------------------------------------------------------------------

std::optional<QDateTime> AskVeskoTabModel::createdAt(const Note &note) const
{
    auto found = m_instants.constFind(note.createdAt);
    if (found == m_instants.constEnd()) {
        if (m_instants.size() > 100000)
            m_instants.clear();
        const std::optional<QDateTime> date = NoteContent::parseNoteDate(note.createdAt);
        found = m_instants.insert(note.createdAt,
                                  date ? std::optional(date->toMSecsSinceEpoch()) : std::nullopt);
    }
    if (!*found)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(**found, QTimeZone::utc());
}

const QString &AskVeskoTabModel::normalisedLabel(const QString &label) const
{
    auto found = m_labels.constFind(label);
    if (found == m_labels.constEnd()) {
        if (m_labels.size() > 100000)
            m_labels.clear();
        found = m_labels.insert(label, normalisedName(label));
    }
    return *found;
}

bool AskVeskoTabModel::isInDateRange(const Note &note, qint64 nowMs) const
{
    const std::optional<qint64> window = windowSeconds(m_dateRange);
    if (!window || note.createdAt.isEmpty())
        return true;
    const std::optional<QDateTime> date = createdAt(note);
    // Undated notes stay in every range; so do notes dated after now.
    return !date || double(nowMs - date->toMSecsSinceEpoch()) / 1000.0 <= double(*window);
}

QList<Note> AskVeskoTabModel::notesInDateRange(const QList<Note> &notes, const QDateTime &now) const
{
    if (!windowSeconds(m_dateRange))
        return notes;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QList<Note> kept;
    for (const Note &note : notes) {
        if (isInDateRange(note, nowMs))
            kept.append(note);
    }
    return kept;
}

QList<Note> AskVeskoTabModel::scopedNotes(const QList<Note> &notes) const
{
    const qint64 nowMs = m_clock->now().toMSecsSinceEpoch();
    QSet<QString> people;
    for (const QString &name : m_selectedParticipants)
        people.insert(normalisedName(name));
    const QSet<QString> meetings(m_selectedMeetingIds.cbegin(), m_selectedMeetingIds.cend());
    // One pass, and only the notes in scope are copied: a large account has thousands.
    QList<Note> scoped;
    for (const Note &note : notes) {
        if (!meetings.isEmpty() && !meetings.contains(note.id))
            continue;
        if (!people.isEmpty()
            && std::none_of(note.speakers.cbegin(), note.speakers.cend(), [&](const Speaker &s) {
                   return !s.label.isEmpty() && people.contains(normalisedLabel(s.label));
               }))
            continue;
        if (isInDateRange(note, nowMs))
            scoped.append(note);
    }
    return scoped;
}

QStringList AskVeskoTabModel::participantOptions(const QList<Note> &notes) const
{
    const qint64 nowMs = m_clock->now().toMSecsSinceEpoch();
    QStringList options { QStringLiteral("You") };
    QSet<QString> seen { options.first() };
    for (const Note &note : notes) {
        if (!isInDateRange(note, nowMs))
            continue;
        for (const Speaker &speaker : note.speakers) {
            const QString label = speaker.label.trimmed();
            if (label.isEmpty() || seen.contains(label))
                continue;
            seen.insert(label);
            options.append(label);
        }
    }
    return options;
}

QString AskVeskoTabModel::meetingFilterLabel(const QList<Note> &notes) const
{
    if (m_selectedMeetingIds.isEmpty())
        return QStringLiteral("All Meetings");
    if (m_selectedMeetingIds.size() == 1) {
        const QString &id = m_selectedMeetingIds.first();
        for (const Note &note : notes) {
            if (note.id == id)
                return note.title.isEmpty() ? QStringLiteral("1 Meeting") : note.title;
        }
        return QStringLiteral("1 Meeting");
    }
    return QString::number(m_selectedMeetingIds.size()) + QStringLiteral(" Meetings");
}

QString AskVeskoTabModel::participantFilterLabel() const
{
    if (m_selectedParticipants.isEmpty())
        return QStringLiteral("Participant");
    if (m_selectedParticipants.size() == 1)
        return m_selectedParticipants.first();
    return QString::number(m_selectedParticipants.size()) + QStringLiteral(" Participants");
}

QString AskVeskoTabModel::meetingFilterTooltip(const QList<Note> &notes) const
{
    if (m_selectedMeetingIds.isEmpty())
        return QStringLiteral("All Meetings");
    const QSet<QString> wanted(m_selectedMeetingIds.cbegin(), m_selectedMeetingIds.cend());
    QStringList titles;
    for (const Note &note : notes) {
        if (wanted.contains(note.id))
            titles.append(note.title);
    }
    return titles.join(QStringLiteral(", "));
}

QString AskVeskoTabModel::participantFilterTooltip() const
{
    if (m_selectedParticipants.isEmpty())
        return QStringLiteral("Any Participant");
    return m_selectedParticipants.join(QStringLiteral(", "));
}

void AskVeskoTabModel::toggleMeeting(const QString &id)
{
    QStringList ids = m_selectedMeetingIds;
    if (!ids.removeOne(id))
        ids.append(id);
    setSelectedMeetingIds(ids);
}

void AskVeskoTabModel::toggleParticipant(const QString &name)
{
    QStringList names = m_selectedParticipants;
    if (!names.removeOne(name))
        names.append(name);
    setSelectedParticipants(names);
}

void AskVeskoTabModel::toggleDropdown(Dropdown dropdown)
{
    setOpenDropdown(m_openDropdown == dropdown ? std::nullopt : std::optional(dropdown));
}

void AskVeskoTabModel::toggleDropdown(const QString &dropdown)
{
    if (const std::optional<Dropdown> value = dropdownFromRawValue(dropdown))
        toggleDropdown(*value);
}

ConversationScope AskVeskoTabModel::currentScope() const
{
    return { rawValue(m_dateRange), m_selectedMeetingIds, m_selectedParticipants };
}

QStringList AskVeskoTabModel::participantOptionsFor(WorkspaceStore *store) const
{
    return store ? participantOptions(store->notes()) : QStringList();
}

QString AskVeskoTabModel::meetingFilterLabelFor(WorkspaceStore *store) const
{
    return meetingFilterLabel(store ? store->notes() : QList<Note>());
}

QString AskVeskoTabModel::meetingFilterTooltipFor(WorkspaceStore *store) const
{
    return meetingFilterTooltip(store ? store->notes() : QList<Note>());
}

// --- Asking -------------------------------------------------------------------------------

void AskVeskoTabModel::send(std::optional<QString> text, WorkspaceStore *store)
{
    if (m_isSending)
        return;
    const bool dictating = m_dictation->isDictating() || m_dictation->isTranscribing();
    if (!dictating || m_isStreaming) {
        // Nothing to wait for, or nothing will be sent: no further words enter the composer.
        m_dictation->stop();
        sendNow(std::move(text), store);
        return;
    }
    // Words still on their way belong to this question: wait for them, then take the text.
    setIsSending(true);
    QPointer<WorkspaceStore> weakStore(store);
    QPointer<DictationController> dictation(m_dictation);
    m_sendTask.start([this, guard = QPointer(this), weakStore, dictation,
                      text](CancellationToken token) -> QCoro::Task<> {
        QCoro::Task<bool> finishing = finishDictation(dictation, token);
        const bool settled = co_await finishing;
        if (!alive(guard, token))
            co_return;
        setIsSending(false);
        if (settled && weakStore)
            sendNow(text, weakStore);
    });
}

void AskVeskoTabModel::sendNow(std::optional<QString> text, WorkspaceStore *store)
{
    const QString question = text.value_or(m_query).trimmed();
    if (question.isEmpty() || m_isStreaming || !store)
        return;

    auto asked = std::make_shared<Question>();
    asked->text = question;
    ChatMessage message;
    message.role = ChatMessage::Role::user;
    message.text = question;
    asked->history = m_messages;
    asked->history.append(message);
    asked->seed = asked->history.size() / 2;
    asked->startedAt = m_clock->monotonic();

    QList<ChatMessage> shown = asked->history;
    ChatMessage placeholder;
    placeholder.role = ChatMessage::Role::assistant;
    shown.append(placeholder);
    setMessages(std::move(shown));
    setQuery(QString());
    setIsStreaming(true);

    asked->scoped = scopedNotes(store->notes());
    asked->noteId = asked->scoped.size() == 1 && m_selectedMeetingIds.size() == 1
        ? asked->scoped.first().id
        : kAll;
    if (!asked->scoped.isEmpty()) {
        QStringList ids;
        for (const Note &note : std::as_const(asked->scoped))
            ids.append(note.id);
        asked->noteIds = ids;
    }
    asked->scope = currentScope();

    QPointer<WorkspaceStore> weakStore(store);
    m_streamTask.start([guard = QPointer(this), weakStore, asked](CancellationToken token) {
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
    const QString label = reasoningLabel(question->text, seconds, question->seed);
    if (!useLocalAnswer && !answer.trimmed().isEmpty()) {
        if (!self->m_messages.isEmpty()
            && self->m_messages.last().role == ChatMessage::Role::assistant) {
            QList<ChatMessage> messages = self->m_messages;
            messages.last().statusLabel = label;
            self->setMessages(std::move(messages));
        }
        self->setIsStreaming(false);
        co_return;
    }

    const bool waited = co_await sleep(*self->m_clock, kLocalAnswerDelay, token);
    if (!waited || !alive(self, token))
        co_return;
    ChatMessage local;
    local.role = ChatMessage::Role::assistant;
    local.text = self->fallbackAnswer(question->text, question->scoped,
                                      store ? store->notes() : QList<Note>());
    local.statusLabel = label;
    self->updateLastAssistantMessage(local);
    self->setIsStreaming(false);
}

void AskVeskoTabModel::updateLastAssistantMessage(const ChatMessage &message)
{
    QList<ChatMessage> messages = m_messages;
    if (!messages.isEmpty() && messages.last().role == ChatMessage::Role::assistant) {
        messages.last().text = message.text;
        messages.last().statusLabel = message.statusLabel;
    } else {
        messages.append(message);
    }
    setMessages(std::move(messages));
}

AssistantPhase AskVeskoTabModel::assistantPhase(int index) const
{
    if (!m_isStreaming || index < 0 || index != m_messages.size() - 1)
        return AssistantPhase::settled;
    return m_messages.at(index).text.isEmpty() ? AssistantPhase::thinking
                                               : AssistantPhase::streaming;
}

QString AskVeskoTabModel::statusLabel(int index) const
{
    if (index < 0 || index >= m_messages.size())
        return {};
    if (const std::optional<QString> &label = m_messages.at(index).statusLabel)
        return *label;
    if (index == 0)
        return reasoningLabel(QString(), 1, 0);
    return reasoningLabel(m_messages.at(index - 1).text, 1, index / 2);
}

QString AskVeskoTabModel::reasoningLabel(const QString &question, qint64 seconds, qint64 seed)
{
    const QString q = question.toLower().trimmed();
    const QString d = QString::number(std::max<qint64>(1, seconds)) + QLatin1Char('s');
    const QString dot = QStringLiteral(" \u2022 ");
    QStringList variants;
    if (q.isEmpty() || q.size() <= 14
        || containsAny(q,
                       { u"hi", u"hey", u"hello", u"thanks", u"thank you", u"no worries", u"cool",
                         u"ok", u"bye" })) {
        variants = { "Thought " + d, QStringLiteral("Thought 1s"), "Reflected " + d };
    } else if (containsAny(q, { u"action item", u"task", u"todo", u"commitments" })) {
        variants
            = { "Reviewed tasks" + dot + d, "Thought " + d, "Organized " + d, "Synthesized " + d };
    } else if (containsAny(q, { u"highlight", u"summary", u"takeaway", u"recap" })) {
        variants = { "Synthesized " + d, "Thought " + d, "Reviewed notes" + dot + d,
                     "Connected context" + dot + d };
    } else if (containsAny(q, { u"topic", u"discuss", u"covered", u"meeting" })) {
        variants = { "Cross-referenced " + d, "Thought " + d, "Connected context" + dot + d,
                     "Reviewed meetings" + dot + d };
    } else if (q.startsWith(u"why") || q.startsWith(u"how") || q.contains(u"compare")
               || q.contains(u"difference")) {
        variants = { "Thought " + d, "Reasoned " + d, "Reflected " + d };
    } else {
        variants = { "Thought " + d, "Synthesized " + d, "Thought " + d, "Reflected " + d,
                     "Connected context" + dot + d };
    }
    return variants.at(std::max<qint64>(0, seed) % variants.size());
}

QString AskVeskoTabModel::fallbackAnswer(const QString &question, const QList<Note> &scoped,
                                         const QList<Note> &allNotes) const
{
    const QString q = question.toLower();
    const qsizetype n = scoped.size();
    const QString count = QString::number(n);
    const QString s = n == 1 ? QString() : QStringLiteral("s");
    const QString range = rawValue(m_dateRange);

    if (n == 0) {
        QString filters = range;
        if (!m_selectedMeetingIds.isEmpty())
            filters += kBullet + meetingFilterLabel(allNotes);
        if (!m_selectedParticipants.isEmpty())
            filters += kBullet + participantFilterLabel();
        return QStringLiteral("No meetings found matching your current filter (") + filters
            + QStringLiteral("). Try adjusting your filters.");
    }
    if (containsWords(q, { u"hi there bro", u"hey bro", u"sup bro" }))
        return QStringLiteral("Hey bro \u2014 what's up?");
    if (containsWords(q, { u"hi", u"hello", u"hey" }))
        return QStringLiteral("Hey! What's up? I'm ready to answer questions across your ") + count
            + QStringLiteral(" meeting") + s + QStringLiteral(". How can I help you today?");
    if (containsAny(q, { u"action item", u"tasks" })) {
        QStringList lines;
        for (const Note &note : scoped) {
            for (const ActionItem &item : note.actionItems) {
                QString line = QStringLiteral("- [") + QChar(item.done ? u'x' : u' ')
                    + QStringLiteral("] **") + item.text + QStringLiteral("**");
                if (item.ownerLabel && !item.ownerLabel->isEmpty())
                    line += QStringLiteral(" (") + *item.ownerLabel + QLatin1Char(')');
                line += QStringLiteral(" \u2014 *") + note.title + QLatin1Char('*');
                lines.append(line);
            }
        }
        if (lines.isEmpty())
            return QStringLiteral("No outstanding action items were recorded in your selected ")
                + count + QStringLiteral(" meeting") + s + QStringLiteral(" for this period.");
        return QStringLiteral("Here are the action items identified across your ") + count
            + QStringLiteral(" meeting") + s + QStringLiteral(" (") + range
            + QStringLiteral("):\n\n") + lines.join(QLatin1Char('\n'));
    }
    if (containsAny(q, { u"highlight", u"summary" })) {
        QStringList blocks;
        for (const Note &note : scoped.mid(0, 5)) {
            QString body;
            if (!note.keyPoints.isEmpty()) {
                QStringList points;
                for (const QString &point : note.keyPoints)
                    points.append(QStringLiteral("\u2022 ") + point);
                body = points.join(QLatin1Char('\n'));
            } else if (!note.summary.isEmpty()) {
                body = note.summary;
            } else {
                body = QStringLiteral("Summary captured in note.");
            }
            blocks.append(QStringLiteral("### ") + note.title + QLatin1Char('\n') + body);
        }
        return QStringLiteral("Here are the key takeaways summarized across your ") + count
            + QStringLiteral(" meeting") + s + QStringLiteral(":\n\n")
            + blocks.join(QStringLiteral("\n\n"));
    }
    if (containsAny(q, { u"topic", u"covered" })) {
        QStringList lines;
        for (const Note &note : scoped) {
            const QString summary = note.summary.isEmpty() ? QStringLiteral("General sync")
                                                           : firstCharacters(note.summary, 140);
            lines.append(QStringLiteral("- **") + note.title + QStringLiteral("**: ") + summary
                         + QStringLiteral("..."));
        }
        return QStringLiteral("The following major topics were discussed in your selected meeting")
            + s + QStringLiteral(":\n\n") + lines.join(QStringLiteral("\n\n"));
    }
    QStringList titles;
    for (const Note &note : scoped)
        titles.append(QLatin1Char('"') + note.title + QLatin1Char('"'));
    const QString &first = scoped.first().summary;
    return QStringLiteral("Based on your meetings (") + titles.join(QStringLiteral(", "))
        + QStringLiteral("):\n\n")
        + (first.isEmpty() ? QStringLiteral("All key discussions and action items have been "
                                            "recorded.")
                           : first);
}

// --- Conversation actions -----------------------------------------------------------------

void AskVeskoTabModel::newChat()
{
    m_streamTask.cancel();
    m_sendTask.cancel();
    setIsSending(false);
    setIsStreaming(false);
    setMessages({});
    setQuery(QString());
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
    if (index < 0 || index >= m_messages.size())
        return;
    if (!copyToClipboard(m_messages.at(index).text)) {
        showToast(QStringLiteral("Failed to copy response"), 2);
        return;
    }
    setCopiedIndex(index);
    showToast(QStringLiteral("Copied to clipboard"), 2);
    m_copyTask.start([this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
        const bool slept = co_await sleep(*m_clock, kConfirmationTime, token);
        if (slept && alive(guard, token))
            setCopiedIndex(std::nullopt);
    });
}

void AskVeskoTabModel::shareResponse(int index, const QString &link)
{
    if (index < 0 || index >= m_messages.size())
        return;
    if (!copyToClipboard(link + QStringLiteral("/?tab=ask\n\n\"") + m_messages.at(index).text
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
    toggleFeedback(index, m_liked, m_disliked);
}

void AskVeskoTabModel::toggleDislike(int index)
{
    toggleFeedback(index, m_disliked, m_liked);
}

void AskVeskoTabModel::toggleFeedback(int index, QSet<int> &set, QSet<int> &other)
{
    if (set.contains(index)) {
        set.remove(index);
    } else {
        set.insert(index);
        other.remove(index);
    }
    Q_EMIT feedbackChanged();
    m_list->refreshDecorations();
}

void AskVeskoTabModel::deleteTurn(int index)
{
    setMenuOpenIndex(std::nullopt);
    if (index < 0 || index >= m_messages.size())
        return;
    QList<ChatMessage> messages = m_messages;
    if (index > 0 && messages.at(index - 1).role == ChatMessage::Role::user)
        messages.remove(index - 1, 2);
    else
        messages.remove(index);
    setMessages(std::move(messages));
    m_list->refreshDecorations();
}

Note AskVeskoTabModel::exportedNote(int index, const WorkspaceStore &store) const
{
    const QString answer = m_messages.at(index).text;
    std::optional<QString> question;
    if (index > 0 && m_messages.at(index - 1).role == ChatMessage::Role::user
        && !m_messages.at(index - 1).text.isEmpty())
        question = m_messages.at(index - 1).text;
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
    if (index < 0 || index >= m_messages.size() || !store)
        return;
    saveExportedNote(QPointer(store), exportedNote(index, *store));
}

QCoro::Task<> AskVeskoTabModel::saveExportedNote(QPointer<WorkspaceStore> store, Note note)
{
    if (!store)
        co_return;
    std::exception_ptr failure;
    try {
        QCoro::Task<Note> request = store->api()->saveNote(note, std::nullopt);
        co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!store)
        co_return;
    if (failure) {
        store->handleError(failure, true);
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
        std::optional<ConversationPage> page;
        std::exception_ptr failure;
        try {
            QCoro::Task<ConversationPage> request = weakStore->api()->fetchConversationMessages(
                summary.id, kConversationLimit, token);
            page = co_await request;
        } catch (const CancellationError &) {
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (weakStore)
                weakStore->handleError(failure, true);
            if (!alive(guard, token))
                co_return;
            setIsOpeningConversation(false);
            showToast(QStringLiteral("Couldn\u2019t open that chat."), 2.5);
            co_return;
        }
        if (!alive(guard, token))
            co_return;
        m_dictation->stop();
        m_streamTask.cancel();
        m_sendTask.cancel();
        setIsSending(false);
        setIsStreaming(false);
        setMessages(chatMessages(page->messages));
        setDateRange(dateRangeFromRawValue(summary.scope.dateRange.value_or(QString()))
                         .value_or(DateRange::last30));
        setSelectedMeetingIds(summary.scope.meetingIds.value_or(QStringList()));
        setSelectedParticipants(summary.scope.participants.value_or(QStringList()));
        m_liked.clear();
        m_disliked.clear();
        Q_EMIT feedbackChanged();
        setMenuOpenIndex(std::nullopt);
        setQuery(QString());
        setConversationId(summary.id);
        setIsOpeningConversation(false);
        m_list->refreshDecorations();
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
    m_streamTask.cancel();
    m_sendTask.cancel();
    setIsSending(false);
    m_modeTask.cancel();
    m_dictation->stop();
}

void AskVeskoTabModel::toggleDictation(WorkspaceStore *store)
{
    QPointer<AskVeskoTabModel> guard(this);
    m_dictation->toggle(DictationTextBinding { this, QByteArrayLiteral("query") }, store,
                        [guard](DictationController::Issue issue) {
                            if (guard)
                                guard->showToast(DictationController::issueText(issue), 3.0);
                        });
}

void AskVeskoTabModel::prewarmDictation(WorkspaceStore *store)
{
    m_dictation->prewarm(store);
}

} // namespace vesko
