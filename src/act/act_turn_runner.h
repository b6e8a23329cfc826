#pragma once

#include "model/act_message.h"
#include "model/act_outbox.h"
#include "platform/cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <optional>

namespace vesko {

class ActThreadModel;
class DictationController;
class WorkspaceStore;
struct AgentStreamEvent;

// The agent's turns of the Act thread: what the user sends shows at once and waits in the outbox,
// which goes out as one turn at a time; the turn's streamed events become the reply bubbles and
// the final message. A new message cuts the running turn short, and its end sends everything
// still unacknowledged.
class ActTurnRunner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Act thread owns its turn runner")
    Q_MOC_INCLUDE("dictation/dictation_controller.h")

    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // The thread shows its working line.
    Q_PROPERTY(bool thinking READ thinking NOTIFY phaseChanged)

public:
    enum class Phase { idle, thinking, replying, drafting };
    Q_ENUM(Phase)

    static constexpr std::chrono::milliseconds kTypingQuiet { 1500 };
    static constexpr std::chrono::milliseconds kTypingPoll { 200 };

    static inline const QString kFallbackReply = QStringLiteral(
        "Something went wrong on my side and I couldn\u2019t finish that. Mind trying again?");

    explicit ActTurnRunner(ActThreadModel &thread);
    ~ActTurnRunner() override;

    ActThreadModel &thread() const { return m_thread; }
    Phase phase() const { return m_phase; }
    bool thinking() const { return m_phase == Phase::thinking; }
    const ActOutbox &outbox() const { return m_outbox; }
    // A turn runs (its task is kept and not yet ended).
    bool hasRequestTask() const { return m_requestTask.has_value(); }

    // Sends the composer's message (no text) or a given text, after dictation has stopped.
    void submit(std::optional<QString> text, DictationController *dictation);
    Q_INVOKABLE void submit(vesko::DictationController *dictation)
    {
        submit(std::nullopt, dictation);
    }
    // No text: the composer's text, quote and attachments; a text leaves the composer alone.
    void send(std::optional<QString> text);
    Q_INVOKABLE void sendText(const QString &text) { send(text); }
    void pumpOutbox();
    Q_INVOKABLE void retryFailed();
    // Cuts the running turn short; what it did not deliver goes with the next one.
    void stop();

Q_SIGNALS:
    void phaseChanged();

private:
    // One agent turn's own state.
    struct Turn
    {
        QList<ActOutbox::Item> batch;
        std::optional<QString> replyId;
        bool acked = false;
        bool planBegun = false;
        std::optional<AgentTurn> pendingTurn;
        std::optional<QString> turnMessageId;
    };

    void setPhase(Phase phase);
    QCoro::Task<> runTurn(QList<ActOutbox::Item> batch, QStringList noteIds,
                          QPointer<WorkspaceStore> store, CancellationToken token);
    QCoro::Task<> applyEvent(AgentStreamEvent event, Turn &turn, CancellationToken token);
    QCoro::Task<> holdWhileTyping(CancellationToken token);
    void discardReply(std::optional<QString> &replyId);
    void mergeFinalMessage(ActMessage final, const std::optional<QString> &replyId);
    void failTurn(std::exception_ptr error, Turn &turn, bool cancelled,
                  const QPointer<WorkspaceStore> &store);
    void finishTurn();

    ActThreadModel &m_thread;
    Phase m_phase = Phase::idle;
    ActOutbox m_outbox;
    // The running turn's cancellation; none once it has ended. Replacing it never cancels.
    std::optional<CancellationSource> m_requestTask;
};

} // namespace vesko
