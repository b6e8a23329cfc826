#pragma once

#include "ask/chat_message_list.h"
#include "ask/widgets/assistant_phase.h"
#include "dictation/dictation_controller.h"
#include "model/records.h"
#include "platform/kept_task.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace vesko {

class Clock;
class WorkspaceStore;

// One Ask chat as the tab and the drawer both keep it: its messages, the composer's text, the
// answer being written, a send that first lets dictation deliver its last words, the copy
// confirmation and the thumbs on each answer. How a question is answered is its owner's part.
// Main thread only; the waits run on the injected clock.
class AskChatSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each Ask tab model and drawer model has its own chat")
    Q_PROPERTY(vesko::ChatMessageList *messages READ messageList CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // From the moment a question goes out until its answer is complete.
    Q_PROPERTY(bool isAnswering READ isAnswering NOTIFY isAnsweringChanged)
    // A send waiting for dictation to finish, so that its last words belong to that question.
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // -1 when no answer shows its copy confirmation.
    Q_PROPERTY(int copiedIndex READ copiedIndexValue NOTIFY copiedIndexChanged)
    Q_PROPERTY(vesko::DictationController *dictation READ dictation CONSTANT)

public:
    enum class CopyResult { skipped, copied, failed };
    // What the owner adds to a row's decoration beyond the phase, the copy mark and the thumbs.
    using ExtraDecoration = std::function<void(int index, ChatRowDecoration &row)>;

    static constexpr std::chrono::milliseconds kCopyConfirmationTime { 2000 };

    explicit AskChatSession(Clock *clock, QObject *parent = nullptr);
    ~AskChatSession() override;

    void setExtraDecoration(ExtraDecoration decorate);

    const QList<ChatMessage> &messages() const { return m_messages; }
    ChatMessageList *messageList() const { return m_list; }
    void setMessages(QList<ChatMessage> messages);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool isAnswering() const { return m_isAnswering; }
    bool isSending() const { return m_isSending; }
    bool canSend() const;
    const std::optional<int> &copiedIndex() const { return m_copiedIndex; }
    const QSet<int> &liked() const { return m_liked; }
    const QSet<int> &disliked() const { return m_disliked; }
    DictationController *dictation() const { return m_dictation; }
    Clock &clock() const { return *m_clock; }

    // Thinking while the last answer is empty, streaming while it grows, settled otherwise.
    AssistantPhase phase(int index) const;

    // --- Sending ---------------------------------------------------------------------------
    // Runs `sendNow` at once, or, while dictation still runs and no answer is being written,
    // once dictation has finished within its own finishing wait. A second send while one waits
    // does nothing.
    void send(std::function<void()> sendNow);
    // The question goes out: `shown` (the chat so far, the question and an empty answer) on
    // screen, the composer empty, and the answer being written.
    void beginAnswer(QList<ChatMessage> shown);
    // The answer's task; a new answer or `stop` cancels it, and a cancelled task writes nothing.
    template<typename Body> void runAnswer(Body &&body)
    {
        m_answerTask.start(std::forward<Body>(body));
    }
    void finishAnswer() { setIsAnswering(false); }
    // No answer is written any more and no send waits; the chat stays as it is on screen.
    void abandon();
    // The same, and the chat no longer answers.
    void stop();

    // --- Per-answer marks ------------------------------------------------------------------
    // Copies the message's text; a copy confirms on its row for two seconds after the last one.
    CopyResult copyResponse(int index);
    // True when the mark was given, false when it was taken back.
    bool toggleLike(int index);
    bool toggleDislike(int index);
    void clearCopied();
    void clearFeedback();
    // The rows redraw their decorations (an owner's extra decoration changed).
    void refreshDecorations();

    // --- Dictation into the composer -------------------------------------------------------
    void toggleDictation(WorkspaceStore *store, DictationController::IssueHandler onIssue);
    Q_INVOKABLE void prewarmDictation(vesko::WorkspaceStore *store);

Q_SIGNALS:
    void queryChanged();
    void isAnsweringChanged();
    void isSendingChanged();
    void canSendChanged();
    void copiedIndexChanged();
    void feedbackChanged();

private:
    void setIsAnswering(bool value);
    void setIsSending(bool value);
    void setCopiedIndex(std::optional<int> index);
    bool toggleFeedback(int index, QSet<int> &set, QSet<int> &other);
    ChatRowDecoration decoration(int index) const;
    int copiedIndexValue() const { return m_copiedIndex.value_or(-1); }

    Clock *m_clock;
    QList<ChatMessage> m_messages;
    ChatMessageList *m_list;
    QString m_query;
    bool m_isAnswering = false;
    bool m_isSending = false;
    bool m_canSend = false;
    std::optional<int> m_copiedIndex;
    QSet<int> m_liked;
    QSet<int> m_disliked;
    DictationController *m_dictation;
    ExtraDecoration m_extraDecoration;
    KeptTask m_answerTask;
    KeptTask m_sendTask;
    KeptTask m_copyTask;
};

} // namespace vesko
