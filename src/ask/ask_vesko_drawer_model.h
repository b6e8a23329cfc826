#pragma once

#include "ask/chat_message_list.h"
#include "ask/widgets/assistant_phase.h"
#include "dictation/dictation_controller.h"
#include "model/records.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

class Clock;

// The chat of the Ask drawer beside a note: questions about the selected note, answered as a
// stream of text. The conversation lives only in memory, one per workspace store, so it survives
// closing the drawer; choosing another note starts a fresh one. Main thread only.
class AskVeskoDrawerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each workspace store has one drawer model; see AskVeskoDrawerRegistry")
    Q_PROPERTY(vesko::ChatMessageList *messages READ messageList CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isAsking READ isAsking NOTIFY isAskingChanged)
    // A send waiting for dictation to finish, so that its last words belong to this message.
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // -1 when no answer shows its copy confirmation.
    Q_PROPERTY(int copiedIndex READ copiedIndexValue NOTIFY copiedIndexChanged)
    Q_PROPERTY(vesko::DictationController *dictation READ dictation CONSTANT)
    // The title of the note the drawer answers about, as its context line reads it.
    Q_PROPERTY(QString contextTitle READ contextTitle NOTIFY contextTitleChanged)

public:
    static inline const QString kGreeting = QStringLiteral(
        "Hi! Ask me anything about this note, meeting highlights, or action items.");
    static inline const QString kGreetingPrefix = QStringLiteral("Hi! Ask me anything");
    static inline const QString kNoAnswer
        = QStringLiteral("I could not find an answer to that question in this note.");

    // The store's model, made on first use with the store's current conversation epoch. It is
    // the store's child: it goes when the store goes, and the registry forgets the store then.
    static AskVeskoDrawerModel *model(WorkspaceStore *store);

    explicit AskVeskoDrawerModel(int epoch, Clock *clock = nullptr, QObject *parent = nullptr);
    ~AskVeskoDrawerModel() override;

    const QList<ChatMessage> &messages() const { return m_messages; }
    ChatMessageList *messageList() const { return m_list; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool isAsking() const { return m_isAsking; }
    bool isSending() const { return m_isSending; }
    bool canSend() const;
    const std::optional<int> &copiedIndex() const { return m_copiedIndex; }
    const QSet<int> &liked() const { return m_liked; }
    const QSet<int> &disliked() const { return m_disliked; }
    DictationController *dictation() const { return m_dictation; }
    int epoch() const { return m_epoch; }
    QString contextTitle() const;
    // The store whose context line this model shows (the registry sets it).
    void setContextStore(WorkspaceStore *store);

    Q_INVOKABLE void newChat();
    // Asks the composer's question about the store's selected note. A dictation still running
    // is finished first, within its own finishing wait, so its last words go with this question.
    Q_INVOKABLE void send(vesko::WorkspaceStore *store);
    Q_INVOKABLE void copyResponse(int index, vesko::WorkspaceStore *store);
    Q_INVOKABLE void toggleLike(int index, vesko::WorkspaceStore *store);
    Q_INVOKABLE void toggleDislike(int index, vesko::WorkspaceStore *store);
    AssistantPhase phase(int index) const;
    Q_INVOKABLE QString phaseAt(int index) const { return rawValue(phase(index)); }
    // A different conversation epoch in the store (another note was chosen): a fresh chat.
    Q_INVOKABLE void checkEpoch(vesko::WorkspaceStore *store);
    // The microphone button: dictation into `query`, problems shown as the store's toasts.
    Q_INVOKABLE void toggleDictation(vesko::WorkspaceStore *store);
    Q_INVOKABLE void prewarmDictation(vesko::WorkspaceStore *store);

Q_SIGNALS:
    void queryChanged();
    void isAskingChanged();
    void isSendingChanged();
    void canSendChanged();
    void copiedIndexChanged();
    void feedbackChanged();
    void contextTitleChanged();

private:
    void sendNow(WorkspaceStore *store);
    void toggleFeedback(int index, WorkspaceStore *store, QSet<int> &set, QSet<int> &other);
    void setLastAssistantText(const QString &text);
    void setMessages(QList<ChatMessage> messages);
    void setIsAsking(bool value);
    void setIsSending(bool value);
    void setCopiedIndex(std::optional<int> index);
    int copiedIndexValue() const { return m_copiedIndex.value_or(-1); }
    ChatRowDecoration decoration(int index) const;
    static ChatMessage greeting();

    Clock *m_clock;
    QList<ChatMessage> m_messages;
    ChatMessageList *m_list;
    QString m_query;
    bool m_isAsking = false;
    bool m_isSending = false;
    bool m_canSend = false;
    std::optional<int> m_copiedIndex;
    QSet<int> m_liked;
    QSet<int> m_disliked;
    DictationController *m_dictation;
    int m_epoch = 0;
    QPointer<WorkspaceStore> m_contextStore;
    KeptTask m_streamTask;
    KeptTask m_copyResetTask;
    KeptTask m_sendTask;
};

// The drawer's way to its store's model from QML.
class AskVeskoDrawerRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE vesko::AskVeskoDrawerModel *model(vesko::WorkspaceStore *store) const;
};

} // namespace vesko
