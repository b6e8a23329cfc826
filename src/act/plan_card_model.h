#pragma once

#include "act/plan_directory_loader.h"
#include "act/plan_email_editor.h"
#include "act/plan_invite_editor.h"
#include "act/plan_note_editor.h"
#include "act/plan_option_model.h"
#include "act/plan_slack_editor.h"
#include "act/plan_tasks_editor.h"
#include "connections/integrations_model.h"
#include "model/act_tool_plan.h"
#include "model/agent_records.h"
#include "model/integration_records.h"
#include "model/note_content.h"
#include "platform/clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vesko {

// What every plan card shows whatever its kind, without a window: the header, sources and steps,
// the connection status, the main text, the action row and the bottom part. The card keeps a
// working copy of the plan's output (`output`) and its own view state (editing, expanded, the
// typed recipients or guests). What only one kind has is read and edited through that kind's
// editor (`email`, `note`, `invite`, `slack`, `tasks`), and the tool directory the pickers offer
// comes from the card's directory loader. The plan's state, the working flag and the connections
// come from outside. Effects leave through the signals, which the thread screen wires to the
// thread model and its plan runner. Every property notifies through `changed`, the editors' too,
// except the row models, which report their own changes row by row.
class ActPlanCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The thread screen keeps one card model per message")

    // --- Inputs and view state ---
    Q_PROPERTY(QString messageId READ messageId CONSTANT)
    // "pending", "done" or "cancelled".
    Q_PROPERTY(QString state READ stateText NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(QString toInput READ toInput WRITE setToInput NOTIFY changed)
    // "email", "note", "calendarEvent", "tasks" or "slackMessage".
    Q_PROPERTY(QString kind READ kindText NOTIFY changed)

    // --- Frame, header, steps, bottom part ---
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    Q_PROPERTY(qreal opacity READ opacity NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // {noteId, title, dateText, accessibleName}; dateText empty when the date does not read.
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
    // {label, done, needsBadge}
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    // Empty unless the stale note shows.
    Q_PROPERTY(QString staleNote READ staleNote NOTIFY changed)
    // "cancelled", "done", "doneEmpty" (done without an outcome) or "pending".
    Q_PROPERTY(QString bottom READ bottom NOTIFY changed)
    Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY changed)
    // {kind: "note"|"url"|"join", title, target, showsIcon}
    Q_PROPERTY(QVariantList doneLinks READ doneLinks NOTIFY changed)

    // --- Connection status ---
    // Empty when the hint is not shown.
    Q_PROPERTY(QString calendarHint READ calendarHint NOTIFY changed)
    Q_PROPERTY(QString toolHint READ toolHint NOTIFY changed)
    // "none", "calendar" or "apps".
    Q_PROPERTY(QString statusSection READ statusSection NOTIFY changed)
    // The section's buttons: {title, icon, primary, busy, enabled, accessibleName, action
    // ("none", "connect", "connectTool", "reconnect"), provider}.
    Q_PROPERTY(QVariantList statusButtons READ statusButtons NOTIFY changed)

    // --- Action row ---
    Q_PROPERTY(bool showsApprove READ showsApprove NOTIFY changed)
    Q_PROPERTY(QString approveTitle READ approveTitle NOTIFY changed)
    Q_PROPERTY(QString approveIcon READ approveIcon NOTIFY changed)
    Q_PROPERTY(bool approveEnabled READ approveEnabled NOTIFY changed)

    // --- Output section ---
    Q_PROPERTY(bool addressEditable READ addressEditable NOTIFY changed)
    Q_PROPERTY(bool missingAddress READ missingAddress NOTIFY changed)
    Q_PROPERTY(QString mainText READ mainText WRITE setMainText NOTIFY changed)
    Q_PROPERTY(bool showsEditor READ showsEditor NOTIFY changed)
    Q_PROPERTY(int editorMinHeight READ editorMinHeight NOTIFY changed)
    Q_PROPERTY(QString editorName READ editorName NOTIFY changed)
    Q_PROPERTY(bool showsText READ showsText NOTIFY changed)
    Q_PROPERTY(QString shownText READ shownText NOTIFY changed)
    Q_PROPERTY(bool showsToggle READ showsToggle NOTIFY changed)
    Q_PROPERTY(QString toggleTitle READ toggleTitle NOTIFY changed)

    // --- Per-kind editors ---
    Q_PROPERTY(vesko::ActPlanEmailEditor *email READ email CONSTANT)
    Q_PROPERTY(vesko::ActPlanNoteEditor *note READ note CONSTANT)
    Q_PROPERTY(vesko::ActPlanInviteEditor *invite READ invite CONSTANT)
    Q_PROPERTY(vesko::ActPlanSlackEditor *slack READ slack CONSTANT)
    Q_PROPERTY(vesko::ActPlanTasksEditor *tasks READ tasks CONSTANT)

    // --- The open menu ---
    Q_PROPERTY(vesko::ActPlanOptionModel *menu READ menuModel CONSTANT)

public:
    // `integrations` may be null (nothing loaded yet); without a directory source the connections
    // model's directory(for:) serves.
    ActPlanCardModel(QString messageId, AgentPlan plan, IntegrationsModel *integrations,
                     QObject *parent = nullptr);
    ~ActPlanCardModel() override;

    void setDirectorySource(ActPlanDirectoryLoader::Source source)
    {
        m_directories->setSource(std::move(source));
    }
    void setClock(Clock *clock) { m_clock = clock; }
    void setCalendar(NoteContent::NoteCalendar calendar);
    const NoteContent::NoteCalendar &calendar() const { return m_calendar; }
    QDateTime now() const;

    // --- Inputs from the thread ---
    void setState(PlanState state);
    void setDoneInfo(std::optional<PlanDoneInfo> info);
    void setWorking(bool working);
    void setDraftedAt(std::optional<QDateTime> draftedAt);
    // The plan as the thread holds it now; the working copy keeps its edits.
    void setPlan(const AgentPlan &plan)
    {
        m_plan = plan;
        refresh();
    }

    QString messageId() const { return m_messageId; }
    const AgentPlan &plan() const { return m_plan; }
    PlanState state() const { return m_state; }
    QString stateText() const;
    bool working() const { return m_working; }
    const AgentOutput &output() const { return m_output; }
    // Where the per-kind editors write their edits of the working copy.
    void setOutput(AgentOutput output);
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString toInput() const { return m_toInput; }
    void setToInput(const QString &text);
    const ActPlanDirectoryLoader &directories() const { return *m_directories; }
    QString kindText() const;

    // --- Derived values ---
    bool isCalendarEvent() const { return m_output.kind() == AgentOutput::Kind::calendarEvent; }
    bool isTasks() const { return m_output.kind() == AgentOutput::Kind::tasks; }
    bool isSlackMessage() const { return m_output.kind() == AgentOutput::Kind::slackMessage; }
    std::optional<ActToolPlan::Choice> toolChoice() const;
    std::optional<ToolConnection> connection() const;
    bool needsToolConnection() const;
    std::optional<QString> directoryKey() const;
    std::optional<ToolDirectory> loadedDirectory() const;
    bool directoryFailed() const;
    std::optional<ConnectedAccount> defaultCalendarAccount() const;
    // The output handed on by approve and copy: the typed recipients or guests folded in.
    AgentOutput committedOutput() const;

    QString accessibleName() const;
    qreal opacity() const { return m_state == PlanState::cancelled ? 0.62 : 1.0; }
    QString title() const { return m_plan.title; }
    QVariantList sources() const;
    QVariantList steps() const;
    QString staleNote() const;
    QString bottom() const;
    QString doneLabel() const;
    QVariantList doneLinks() const;
    QString calendarHint() const;
    QString toolHint() const;
    QString statusSection() const;
    QVariantList statusButtons() const;
    bool showsApprove() const;
    QString approveTitle() const;
    QString approveIcon() const;
    bool approveEnabled() const;
    bool addressEditable() const { return m_state == PlanState::pending; }
    bool missingAddress() const;
    QString mainText() const;
    void setMainText(const QString &text);
    bool showsEditor() const { return m_editing && !isTasks(); }
    int editorMinHeight() const { return isCalendarEvent() ? 70 : 120; }
    QString editorName() const;
    bool showsText() const;
    QString shownText() const;
    bool showsToggle() const;
    QString toggleTitle() const;

    // --- Per-kind editors ---
    ActPlanEmailEditor *email() const { return m_email; }
    ActPlanNoteEditor *note() const { return m_note; }
    ActPlanInviteEditor *invite() const { return m_invite; }
    ActPlanSlackEditor *slack() const { return m_slack; }
    ActPlanTasksEditor *tasks() const { return m_tasks; }

    ActPlanOptionModel *menuModel() const { return m_menu; }

    // --- Edits ---
    Q_INVOKABLE void toggleEditing() { setEditing(!m_editing); }
    Q_INVOKABLE void toggleExpanded() { setExpanded(!m_expanded); }
    // Return in, or focus leaving, the recipients or guests field.
    Q_INVOKABLE void commitAddresses();

    // --- Menus: one picker open at a time ---
    // "slack", "target", "owner", "priority" or "duration"; `task` for the task pickers.
    Q_INVOKABLE void openMenu(const QString &picker, int task = -1);
    Q_INVOKABLE void chooseMenuOption(const QString &tag);

    // --- Actions ---
    Q_INVOKABLE void approve();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void startConnect(const QString &action, const QString &provider);
    Q_INVOKABLE void openNote(const QString &noteId);
    // Only http and https links leave the card.
    Q_INVOKABLE void openLink(const QString &url);

Q_SIGNALS:
    void changed();
    void approveRequested(const vesko::AgentOutput &output);
    void copyRequested(const vesko::AgentOutput &output);
    void cancelRequested();
    void connectCalendarRequested(vesko::IntegrationProvider provider);
    void connectToolRequested(vesko::ToolProvider provider, bool reconnect);
    void openNoteRequested(const QString &noteId);
    void openUrlRequested(const QUrl &url);

private:
    // Re-derives the task rows, has the directory follow its key, and notifies.
    void refresh();

    QString m_messageId;
    AgentPlan m_plan;
    QPointer<IntegrationsModel> m_integrations;
    PlanState m_state = PlanState::pending;
    std::optional<PlanDoneInfo> m_doneInfo;
    bool m_working = false;
    std::optional<QDateTime> m_draftedAt;

    AgentOutput m_output;
    bool m_editing = false;
    bool m_expanded = false;
    QString m_toInput;

    Clock *m_clock = Clock::system();
    NoteContent::NoteCalendar m_calendar;
    ActPlanDirectoryLoader *m_directories;

    ActPlanOptionModel *m_menu;
    ActPlanSlackEditor *m_slack;
    ActPlanTasksEditor *m_tasks;
    ActPlanInviteEditor *m_invite;
    ActPlanEmailEditor *m_email;
    ActPlanNoteEditor *m_note;
    QString m_menuPicker;
    int m_menuTask = -1;
};

} // namespace vesko
