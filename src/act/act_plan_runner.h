#pragma once

#include "act/act_plan_runs.h"
#include "model/act_message.h"
#include "model/agent_output.h"
#include "model/integration_records.h"
#include "platform/cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <optional>

namespace vesko {

class ActThreadModel;
class WorkspaceStore;

// Carries out the Act thread's plans: an approved plan is handed to the mail app, saved as a note
// or executed by the service, each plan at most once at a time (its running state is kept per
// plan); a plan is cancelled, its output copied, and the app it needs connected.
class ActPlanRunner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Act thread owns its plan runner")

    // Some e-mail is being handed to the mail app.
    Q_PROPERTY(bool handingOff READ handingOff NOTIFY runsChanged)

public:
    static constexpr std::chrono::milliseconds kHandOff { 600 };
    static constexpr qsizetype kMailBodyLimit = 1800;

    explicit ActPlanRunner(ActThreadModel &thread);

    ActThreadModel &thread() const { return m_thread; }
    const ActPlanRuns &runs() const { return m_runs; }
    // The plan of that message is being carried out: its note saved, its output executed, or
    // its e-mail handed to the mail app.
    Q_INVOKABLE bool isRunning(const QString &messageId) const
    {
        return m_runs.isRunning(messageId);
    }
    bool handingOff() const { return m_runs.any(ActPlanRuns::Kind::handingOff); }

    void approve(const QString &messageId, const AgentOutput &output);
    // The output as the plan card edited it, as its JSON.
    Q_INVOKABLE void approve(const QString &messageId, const QVariantMap &output);
    Q_INVOKABLE void cancelPlan(const QString &messageId);
    // Copies the plan's output as text.
    void copyOutput(const AgentOutput &output);
    void connectCalendar(IntegrationProvider provider);
    void connectTool(ToolProvider provider, bool reconnecting);
    Q_INVOKABLE void connectCalendar(const QString &provider);
    Q_INVOKABLE void connectTool(const QString &provider, bool reconnecting);

Q_SIGNALS:
    void runsChanged();

private:
    // Start and end one plan's run; the mascot follows both.
    std::optional<ActPlanRuns::Ticket> beginRun(const QString &messageId, ActPlanRuns::Kind kind);
    void endRun(const ActPlanRuns::Ticket &ticket);

    void approveEmail(const ActMessage &message, const AgentOutput &output, const QString &time);
    void approveNote(const ActMessage &message, const AgentOutput &output, const QString &time);
    void execute(const ActMessage &message, const AgentOutput &output, WorkspaceStore *store);
    static void applyExecuteReply(ActMessage &message, const ConversationMessage &reply,
                                  const AgentOutput &output);
    void handleExecuteFailure(std::exception_ptr error, const AgentOutput &output,
                              WorkspaceStore *store);
    void updatePlanState(const ActMessage &message, PlanState state,
                         std::optional<PlanDoneInfo> doneInfo);
    static QCoro::Task<> sendPlanState(QPointer<ActPlanRunner> plans,
                                       QPointer<WorkspaceStore> store, ActMessage message,
                                       PlanState state, std::optional<PlanDoneInfo> doneInfo);
    static QCoro::Task<> runEmailHandOff(QPointer<ActPlanRunner> plans, ActPlanRuns::Ticket run,
                                         AgentOutput output, QString time, QUrl link,
                                         CancellationToken life);
    // The marks of the account's plan notes that may exist; kept nowhere without a store.
    ActPlanNoteMarks noteMarks() const;
    static QCoro::Task<> runNoteSave(QPointer<ActPlanRunner> plans, QPointer<WorkspaceStore> store,
                                     ActPlanRuns::Ticket run, ActMessage message,
                                     AgentOutput output, QString noteId, QString time,
                                     bool mayExist, ActPlanNoteMarks marks);
    static QCoro::Task<QString> placeNote(QPointer<WorkspaceStore> store, QString noteId,
                                          QString title, QString body, bool mayExist);
    static QCoro::Task<> runExecute(QPointer<ActPlanRunner> plans, QPointer<WorkspaceStore> store,
                                    ActPlanRuns::Ticket run, ActMessage message,
                                    AgentOutput output);
    static QCoro::Task<> refreshPlans(QPointer<ActPlanRunner> plans, QPointer<WorkspaceStore> store,
                                      CancellationToken life);
    static QCoro::Task<> runConnect(QPointer<ActPlanRunner> plans, QPointer<WorkspaceStore> store,
                                    IntegrationProvider provider);
    static QCoro::Task<> runConnectTool(QPointer<ActPlanRunner> plans,
                                        QPointer<WorkspaceStore> store, ToolProvider provider,
                                        bool reconnecting);

    ActThreadModel &m_thread;
    ActPlanRuns m_runs;
};

} // namespace vesko
