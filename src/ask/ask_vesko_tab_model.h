#pragma once

#include "ask/ask_chat_session.h"
#include "ask/ask_history_model.h"
#include "ask/ask_local_answers.h"
#include "ask/ask_scope_filter.h"
#include "ask/widgets/assistant_phase.h"
#include "dictation/dictation_controller.h"
#include "model/conversation_records.h"
#include "model/records.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace vesko {

class Clock;
class UserDefaults;

// The model of the Ask tab: a chat over the meetings its scope selects, answers streamed from the
// service with a short label of their thinking (or written locally when the service gives none),
// saved conversations reopened with their scope, the per-answer menu, share and export, the
// history panel, the tab's toast and the remembered Ask/Act mode. Main thread only; every wait
// runs on the injected clock.
class AskVeskoTabModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The messages, the composer, the answer being streamed and the copy and thumb marks.
    Q_PROPERTY(vesko::AskChatSession *chat READ chat CONSTANT)
    // -1 for none.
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
    // The date range, meetings and participants the questions are about.
    Q_PROPERTY(vesko::AskScopeFilter *scope READ scope CONSTANT)
    // "date", "meeting", "participant", or empty when none is open.
    Q_PROPERTY(QString openDropdown READ openDropdownText WRITE setOpenDropdownText NOTIFY
                   openDropdownChanged)

public:
    enum class Mode { ask, act };
    enum class Dropdown { date, meeting, participant };

    static QString rawValue(Mode mode);
    // Exactly "act" is act; anything else (missing, "ask", "ACT") is ask.
    static Mode modeFromStoredValue(const QString &stored);
    static QString rawValue(Dropdown dropdown);
    static std::optional<Dropdown> dropdownFromRawValue(QStringView raw);

    static inline const QString kModeKey = QStringLiteral("vesko.askVesko.mode");
    static constexpr int kConversationLimit = 200;
    static constexpr std::chrono::milliseconds kLocalAnswerDelay { 1200 };
    static constexpr std::chrono::milliseconds kModeDelay { 170 };
    static constexpr std::chrono::milliseconds kFocusDelay { 50 };
    static constexpr std::chrono::milliseconds kConfirmationTime
        = AskChatSession::kCopyConfirmationTime;

    // With the standard user defaults and the system clock, as the Ask tab screen makes it.
    explicit AskVeskoTabModel(QObject *parent = nullptr);
    AskVeskoTabModel(UserDefaults *defaults, Clock *clock, QObject *parent = nullptr);
    ~AskVeskoTabModel() override;

    // --- State ---------------------------------------------------------------------------
    AskChatSession *chat() const { return m_chat; }
    const QList<ChatMessage> &messages() const { return m_chat->messages(); }
    bool isStreaming() const { return m_chat->isAnswering(); }
    const std::optional<int> &sharedIndex() const { return m_sharedIndex; }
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
    AskScopeFilter *scope() const { return m_scope; }
    const std::optional<Dropdown> &openDropdown() const { return m_openDropdown; }
    void setOpenDropdown(std::optional<Dropdown> dropdown);

    void toggleDropdown(Dropdown dropdown);
    Q_INVOKABLE void toggleDropdown(const QString &dropdown);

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
    // What a local answer over no meetings names of the scope; meetings by their titles in
    // `allNotes`.
    AskLocalAnswers::Filters localAnswerFilters(const QList<Note> &allNotes) const;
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
    // The screen went away: the answer stream, the pending mode change and dictation stop.
    Q_INVOKABLE void teardown();

    // The note an export makes of an answer (the id's tail drawn at random), for tests.
    Note exportedNote(int index, const WorkspaceStore &store) const;
    static QList<ChatMessage> chatMessages(const QList<ConversationMessage> &messages);

Q_SIGNALS:
    void sharedIndexChanged();
    void menuOpenIndexChanged();
    void toastChanged();
    void focusRequestChanged();
    void conversationIdChanged();
    void isHistoryOpenChanged();
    void isOpeningConversationChanged();
    void modeChanged();
    void toggleModeChanged();
    void openDropdownChanged();

private:
    struct Question;

    void sendNow(std::optional<QString> text, WorkspaceStore *store);
    static QCoro::Task<> streamAnswer(QPointer<AskVeskoTabModel> self,
                                      QPointer<WorkspaceStore> store,
                                      std::shared_ptr<Question> question, CancellationToken token);
    static QCoro::Task<> saveExportedNote(QPointer<WorkspaceStore> store, Note note);
    static QCoro::Task<> openExportedNote(QPointer<WorkspaceStore> store, QString noteId);
    void setSharedIndex(std::optional<int> index);
    void setToast(std::optional<QString> toast);
    void setConversationId(std::optional<QString> id);
    void setIsOpeningConversation(bool value);
    void setModeValue(Mode mode);
    void setToggleModeValue(Mode mode);
    void decorate(int index, ChatRowDecoration &row) const;

    int sharedIndexValue() const { return m_sharedIndex.value_or(-1); }
    int menuOpenIndexValue() const { return m_menuOpenIndex.value_or(-1); }
    void setMenuOpenIndexValue(int index);
    QString toastText() const { return m_toast.value_or(QString()); }
    QString conversationIdText() const { return m_conversationId.value_or(QString()); }
    QString modeText() const { return rawValue(m_mode); }
    QString toggleModeText() const { return rawValue(m_toggleMode); }
    QString openDropdownText() const
    {
        return m_openDropdown ? rawValue(*m_openDropdown) : QString();
    }
    void setOpenDropdownText(const QString &raw);

    UserDefaults *m_defaults;
    Clock *m_clock;
    AskChatSession *m_chat;
    std::optional<int> m_sharedIndex;
    std::optional<int> m_menuOpenIndex;
    std::optional<QString> m_toast;
    int m_focusRequest = 0;
    std::optional<QString> m_conversationId;
    bool m_isHistoryOpen = false;
    bool m_isOpeningConversation = false;
    AskHistoryModel *m_history;
    Mode m_mode = Mode::ask;
    Mode m_toggleMode = Mode::ask;
    AskScopeFilter *m_scope;
    std::optional<Dropdown> m_openDropdown;
    KeptTask m_modeTask;
    KeptTask m_toastTask;
    KeptTask m_shareTask;
    KeptTask m_focusTask;
    KeptTask m_openTask;
};

} // namespace vesko
