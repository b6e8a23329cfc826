#pragma once

#include "ask/ask_history_model.h"
#include "ask/chat_message_list.h"
#include "ask/widgets/assistant_phase.h"
#include "dictation/dictation_controller.h"
#include "model/conversation_records.h"
#include "model/note_record.h"
#include "model/records.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace vesko {

class Clock;
class UserDefaults;

// The model of the Ask tab: a chat over the meetings that three filters select (a date range,
// chosen meetings, chosen participants), answers streamed from the service with a short label
// of their thinking, saved conversations reopened with their filters, the per-answer actions and
// the remembered Ask/Act mode. Main thread only; every wait runs on the injected clock.
class AskVeskoTabModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(vesko::ChatMessageList *messages READ messageList CONSTANT)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    // A send waiting for dictation to finish, so that its last words belong to that question.
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    // -1 for none.
    Q_PROPERTY(int copiedIndex READ copiedIndexValue NOTIFY copiedIndexChanged)
    Q_PROPERTY(int sharedIndex READ sharedIndexValue NOTIFY sharedIndexChanged)
    Q_PROPERTY(int menuOpenIndex READ menuOpenIndexValue WRITE setMenuOpenIndexValue NOTIFY
                   menuOpenIndexChanged)
    // Empty when no toast shows.
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequestChanged)
    // Empty for a new chat.
    Q_PROPERTY(QString conversationId READ conversationIdText NOTIFY conversationIdChanged)
    Q_PROPERTY(
        bool isHistoryOpen READ isHistoryOpen WRITE setHistoryOpen NOTIFY isHistoryOpenChanged)
    Q_PROPERTY(
        bool isOpeningConversation READ isOpeningConversation NOTIFY isOpeningConversationChanged)
    Q_PROPERTY(vesko::AskHistoryModel *history READ history CONSTANT)
    // "ask" or "act".
    Q_PROPERTY(QString mode READ modeText NOTIFY modeChanged)
    Q_PROPERTY(QString toggleMode READ toggleModeText NOTIFY toggleModeChanged)
    // "Last 7 days", "Last 30 days", "Last 90 days" or "All time"; other texts are ignored.
    Q_PROPERTY(QString dateRange READ dateRangeText WRITE setDateRangeText NOTIFY dateRangeChanged)
    Q_PROPERTY(QStringList selectedMeetingIds READ selectedMeetingIds WRITE setSelectedMeetingIds
                   NOTIFY selectedMeetingIdsChanged)
    Q_PROPERTY(QStringList selectedParticipants READ selectedParticipants WRITE
                   setSelectedParticipants NOTIFY selectedParticipantsChanged)
    // "date", "meeting", "participant", or empty when none is open.
    Q_PROPERTY(QString openDropdown READ openDropdownText WRITE setOpenDropdownText NOTIFY
                   openDropdownChanged)
    Q_PROPERTY(vesko::DictationController *dictation READ dictation CONSTANT)

public:
    enum class Mode { ask, act };
    enum class DateRange { last7, last30, last90, allTime };
    static constexpr DateRange allDateRanges[]
        = { DateRange::last7, DateRange::last30, DateRange::last90, DateRange::allTime };
    enum class Dropdown { date, meeting, participant };

    static QString rawValue(Mode mode);
    // Exactly "act" is act; anything else (missing, "ask", "ACT") is ask.
    static Mode modeFromStoredValue(const QString &stored);
    static QString rawValue(DateRange range);
    static std::optional<DateRange> dateRangeFromRawValue(QStringView raw);
    // The window in seconds; none for all time.
    static std::optional<qint64> windowSeconds(DateRange range);
    static QString rawValue(Dropdown dropdown);
    static std::optional<Dropdown> dropdownFromRawValue(QStringView raw);

    static inline const QString kModeKey = QStringLiteral("vesko.askVesko.mode");
    static constexpr int kConversationLimit = 200;
    static constexpr std::chrono::milliseconds kLocalAnswerDelay { 1200 };
    static constexpr std::chrono::milliseconds kModeDelay { 170 };
    static constexpr std::chrono::milliseconds kFocusDelay { 50 };
    static constexpr std::chrono::milliseconds kConfirmationTime { 2000 };

    // With the standard user defaults and the system clock, as the Ask tab screen makes it.
    explicit AskVeskoTabModel(QObject *parent = nullptr);
    AskVeskoTabModel(UserDefaults *defaults, Clock *clock, QObject *parent = nullptr);
    ~AskVeskoTabModel() override;

    // --- State ---------------------------------------------------------------------------
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    const QList<ChatMessage> &messages() const { return m_messages; }
    ChatMessageList *messageList() const { return m_list; }
    bool isStreaming() const { return m_isStreaming; }
    bool isSending() const { return m_isSending; }
    const std::optional<int> &copiedIndex() const { return m_copiedIndex; }
    const std::optional<int> &sharedIndex() const { return m_sharedIndex; }
    const QSet<int> &liked() const { return m_liked; }
    const QSet<int> &disliked() const { return m_disliked; }
    const std::optional<int> &menuOpenIndex() const { return m_menuOpenIndex; }
    void setMenuOpenIndex(std::optional<int> index);
    const std::optional<QString> &toast() const { return m_toast; }
    int focusRequest() const { return m_focusRequest; }
    const std::optional<QString> &conversationId() const { return m_conversationId; }
    bool isHistoryOpen() const { return m_isHistoryOpen; }
    void setHistoryOpen(bool value);
    bool isOpeningConversation() const { return m_isOpeningConversation; }
    AskHistoryModel *history() const { return m_history; }
    Mode mode() const { return m_mode; }
    Mode toggleMode() const { return m_toggleMode; }
    DateRange dateRange() const { return m_dateRange; }
    void setDateRange(DateRange range);
    QStringList selectedMeetingIds() const { return m_selectedMeetingIds; }
    void setSelectedMeetingIds(const QStringList &ids);
    QStringList selectedParticipants() const { return m_selectedParticipants; }
    void setSelectedParticipants(const QStringList &names);
    const std::optional<Dropdown> &openDropdown() const { return m_openDropdown; }
    void setOpenDropdown(std::optional<Dropdown> dropdown);
    DictationController *dictation() const { return m_dictation; }

    // --- Filters -------------------------------------------------------------------------
    QList<Note> notesInDateRange(const QList<Note> &notes, const QDateTime &now) const;
    QList<Note> scopedNotes(const QList<Note> &notes) const;
    QStringList participantOptions(const QList<Note> &notes) const;
    QString meetingFilterLabel(const QList<Note> &notes) const;
    Q_INVOKABLE QString participantFilterLabel() const;
    QString meetingFilterTooltip(const QList<Note> &notes) const;
    Q_INVOKABLE QString participantFilterTooltip() const;
    Q_INVOKABLE void toggleMeeting(const QString &id);
    Q_INVOKABLE void toggleParticipant(const QString &name);
    void toggleDropdown(Dropdown dropdown);
    Q_INVOKABLE void toggleDropdown(const QString &dropdown);
    ConversationScope currentScope() const;
    // The same over a store's notes, for views.
    Q_INVOKABLE QStringList participantOptionsFor(vesko::WorkspaceStore *store) const;
    Q_INVOKABLE QString meetingFilterLabelFor(vesko::WorkspaceStore *store) const;
    Q_INVOKABLE QString meetingFilterTooltipFor(vesko::WorkspaceStore *store) const;

    // --- Asking --------------------------------------------------------------------------
    // Asks the given text, or the composer's when none. A dictation still running is finished
    // first, within its own finishing wait, so its last words go with this question.
    void send(std::optional<QString> text, WorkspaceStore *store);
    Q_INVOKABLE void send(vesko::WorkspaceStore *store) { send(std::nullopt, store); }
    Q_INVOKABLE void sendText(const QString &text, vesko::WorkspaceStore *store)
    {
        send(std::optional(text), store);
    }
    AssistantPhase assistantPhase(int index) const;
    Q_INVOKABLE QString statusLabel(int index) const;
    static QString reasoningLabel(const QString &question, qint64 seconds, qint64 seed);
    QString fallbackAnswer(const QString &question, const QList<Note> &scoped,
                           const QList<Note> &allNotes) const;
    void updateLastAssistantMessage(const ChatMessage &message);

    // --- Conversation actions ------------------------------------------------------------
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void copyResponse(int index);
    Q_INVOKABLE void shareResponse(int index, const QString &link);
    Q_INVOKABLE void toggleLike(int index);
    Q_INVOKABLE void toggleDislike(int index);
    Q_INVOKABLE void deleteTurn(int index);
    Q_INVOKABLE void exportToNotes(int index, vesko::WorkspaceStore *store);
    Q_INVOKABLE void openHistory(vesko::WorkspaceStore *store);
    Q_INVOKABLE void closeHistory();
    void openConversation(const ConversationSummary &summary, WorkspaceStore *store);
    // For views: the history row's conversation by id.
    Q_INVOKABLE void openConversation(const QString &id, vesko::WorkspaceStore *store);
    void setMode(Mode mode, bool immediately);
    Q_INVOKABLE void setMode(const QString &mode, bool immediately);
    Q_INVOKABLE void showToast(const QString &text, double seconds);
    // The composers' microphone: dictates into the question; a refused or missing microphone
    // shows for 3 s as the tab's toast.
    Q_INVOKABLE void toggleDictation(vesko::WorkspaceStore *store);
    Q_INVOKABLE void prewarmDictation(vesko::WorkspaceStore *store);
    // The screen went away: the answer stream, the pending mode change and dictation stop.
    Q_INVOKABLE void teardown();

    // The note an export makes of an answer (the id's tail drawn at random), for tests.
    Note exportedNote(int index, const WorkspaceStore &store) const;
    static QList<ChatMessage> chatMessages(const QList<ConversationMessage> &messages);

Q_SIGNALS:
    void queryChanged();
    void isStreamingChanged();
    void isSendingChanged();
    void copiedIndexChanged();
    void sharedIndexChanged();
    void feedbackChanged();
    void menuOpenIndexChanged();
    void toastChanged();
    void focusRequestChanged();
    void conversationIdChanged();
    void isHistoryOpenChanged();
    void isOpeningConversationChanged();
    void modeChanged();
    void toggleModeChanged();
    void dateRangeChanged();
    void selectedMeetingIdsChanged();
    void selectedParticipantsChanged();
    void openDropdownChanged();

private:
    struct Question;

    void sendNow(std::optional<QString> text, WorkspaceStore *store);
    static QCoro::Task<> streamAnswer(QPointer<AskVeskoTabModel> self,
                                      QPointer<WorkspaceStore> store,
                                      std::shared_ptr<Question> question, CancellationToken token);
    static QCoro::Task<> saveExportedNote(QPointer<WorkspaceStore> store, Note note);
    static QCoro::Task<> openExportedNote(QPointer<WorkspaceStore> store, QString noteId);
    void setMessages(QList<ChatMessage> messages);
    void setIsStreaming(bool value);
    void setIsSending(bool value);
    void setCopiedIndex(std::optional<int> index);
    void setSharedIndex(std::optional<int> index);
    void setToast(std::optional<QString> toast);
    void setConversationId(std::optional<QString> id);
    void setIsOpeningConversation(bool value);
    void setModeValue(Mode mode);
    void setToggleModeValue(Mode mode);
    void toggleFeedback(int index, QSet<int> &set, QSet<int> &other);
    ChatRowDecoration decoration(int index) const;
    std::optional<QDateTime> createdAt(const Note &note) const;
    bool isInDateRange(const Note &note, qint64 nowMs) const;
    const QString &normalisedLabel(const QString &label) const;

    int copiedIndexValue() const { return m_copiedIndex.value_or(-1); }
    int sharedIndexValue() const { return m_sharedIndex.value_or(-1); }
    int menuOpenIndexValue() const { return m_menuOpenIndex.value_or(-1); }
    void setMenuOpenIndexValue(int index);
    QString toastText() const { return m_toast.value_or(QString()); }
    QString conversationIdText() const { return m_conversationId.value_or(QString()); }
    QString modeText() const { return rawValue(m_mode); }
    QString toggleModeText() const { return rawValue(m_toggleMode); }
    QString dateRangeText() const { return rawValue(m_dateRange); }
    void setDateRangeText(const QString &raw);
    QString openDropdownText() const
    {
        return m_openDropdown ? rawValue(*m_openDropdown) : QString();
    }
    void setOpenDropdownText(const QString &raw);

    UserDefaults *m_defaults;
    Clock *m_clock;
    QString m_query;
    QList<ChatMessage> m_messages;
    ChatMessageList *m_list;
    bool m_isStreaming = false;
    bool m_isSending = false;
    std::optional<int> m_copiedIndex;
    std::optional<int> m_sharedIndex;
    QSet<int> m_liked;
    QSet<int> m_disliked;
    std::optional<int> m_menuOpenIndex;
    std::optional<QString> m_toast;
    int m_focusRequest = 0;
    std::optional<QString> m_conversationId;
    bool m_isHistoryOpen = false;
    bool m_isOpeningConversation = false;
    AskHistoryModel *m_history;
    Mode m_mode = Mode::ask;
    Mode m_toggleMode = Mode::ask;
    DateRange m_dateRange = DateRange::last30;
    QStringList m_selectedMeetingIds;
    QStringList m_selectedParticipants;
    std::optional<Dropdown> m_openDropdown;
    DictationController *m_dictation;
    // Creation instants by creation text: a filter pass reads every note's date, and reading a
    // date costs more than the rest of the pass.
    mutable QHash<QString, std::optional<qint64>> m_instants;
    // Speaker labels trimmed and lower-cased, for the same reason.
    mutable QHash<QString, QString> m_labels;
    KeptTask m_modeTask;
    KeptTask m_streamTask;
    KeptTask m_sendTask;
    KeptTask m_toastTask;
    KeptTask m_copyTask;
    KeptTask m_shareTask;
    KeptTask m_focusTask;
    KeptTask m_openTask;
};

} // namespace vesko
