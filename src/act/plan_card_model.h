#pragma once

#include "act/plan_option_model.h"
#include "act/plan_tasks_model.h"
#include "connections/integrations_model.h"
#include "model/act_tool_plan.h"
#include "model/agent_records.h"
#include "model/integration_records.h"
#include "model/note_content.h"
#include "platform/clock.h"
#include "platform/kept_task.h"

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

// Everything one plan card shows and every edit it makes, without a window. The card keeps a
// working copy of the plan's output (`draft`) and its own view state (editing, expanded, the
// typed recipients, the last loaded tool directory); the plan's state, the working flag and the
// connections come from outside. Effects leave through the signals, which the thread screen wires
// to the thread model. Every property notifies through `changed`, except the row models, which
// report their own changes row by row.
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
    Q_PROPERTY(QString recipientsText READ recipientsText NOTIFY changed)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(QString subjectText READ subjectText NOTIFY changed)
    Q_PROPERTY(QString noteTitle READ noteTitle WRITE setNoteTitle NOTIFY changed)
    Q_PROPERTY(QString mainText READ mainText WRITE setMainText NOTIFY changed)
    Q_PROPERTY(bool showsEditor READ showsEditor NOTIFY changed)
    Q_PROPERTY(int editorMinHeight READ editorMinHeight NOTIFY changed)
    Q_PROPERTY(QString editorName READ editorName NOTIFY changed)
    Q_PROPERTY(bool showsText READ showsText NOTIFY changed)
    Q_PROPERTY(QString shownText READ shownText NOTIFY changed)
    Q_PROPERTY(bool showsToggle READ showsToggle NOTIFY changed)
    Q_PROPERTY(QString toggleTitle READ toggleTitle NOTIFY changed)

    // --- Calendar invitation ---
    Q_PROPERTY(QString eventTitle READ eventTitle WRITE setEventTitle NOTIFY changed)
    Q_PROPERTY(bool picksWhen READ picksWhen NOTIFY changed)
    Q_PROPERTY(QString whenText READ whenText NOTIFY changed)
    // Wall-clock day "YYYY-MM-DD" and time "HH:MM" of the start in the event's own zone (now,
    // when the start does not read).
    Q_PROPERTY(QString startDay READ startDay NOTIFY changed)
    Q_PROPERTY(QString startTime READ startTime NOTIFY changed)
    Q_PROPERTY(int durationMinutes READ durationMinutes NOTIFY changed)
    Q_PROPERTY(QString durationLabel READ durationLabel NOTIFY changed)
    Q_PROPERTY(QString guestsText READ guestsText NOTIFY changed)
    Q_PROPERTY(QString videoLinkLabel READ videoLinkLabel NOTIFY changed)
    Q_PROPERTY(bool videoCall READ videoCall WRITE setVideoCall NOTIFY changed)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY changed)
    // "location", "video" or "none": what the read-only place row shows.
    Q_PROPERTY(QString whereKind READ whereKind NOTIFY changed)

    // --- Slack message ---
    Q_PROPERTY(bool slackPicks READ slackPicks NOTIFY changed)
    Q_PROPERTY(QString slackLabel READ slackLabel NOTIFY changed)
    Q_PROPERTY(bool slackDirect READ slackDirect NOTIFY changed)
    Q_PROPERTY(bool slackUnresolved READ slackUnresolved NOTIFY changed)
    Q_PROPERTY(bool slackLoadFailed READ slackLoadFailed NOTIFY changed)

    // --- Tasks ---
    Q_PROPERTY(vesko::ActPlanTasksModel *tasks READ tasksModel CONSTANT)
    Q_PROPERTY(bool targetPicks READ targetPicks NOTIFY changed)
    Q_PROPERTY(QString targetLine READ targetLine NOTIFY changed)
    Q_PROPERTY(QString targetPickerTitle READ targetPickerTitle NOTIFY changed)
    Q_PROPERTY(bool targetLoadFailed READ targetLoadFailed NOTIFY changed)
    Q_PROPERTY(bool ownerPickable READ ownerPickable NOTIFY changed)
    Q_PROPERTY(bool canRemoveTasks READ canRemoveTasks NOTIFY changed)
    Q_PROPERTY(bool githubNote READ githubNote NOTIFY changed)
    // The label of a picker's current choice, for the closed picker.
    Q_PROPERTY(QString targetPickerLabel READ targetPickerLabel NOTIFY changed)
    Q_PROPERTY(QString slackPickerLabel READ slackPickerLabel NOTIFY changed)

    // --- The open menu ---
    Q_PROPERTY(vesko::ActPlanOptionModel *menu READ menuModel CONSTANT)

public:
    // The view values of a tool directory loaded for one connection.
    struct LoadedDirectory
    {
        QString connectionId;
        ToolDirectory value;
        friend bool operator==(const LoadedDirectory &, const LoadedDirectory &) = default;
    };
    using DirectorySource = std::function<QCoro::Task<ToolDirectory>(QString connectionId)>;

    // `integrations` may be null (nothing loaded yet); without a directory source the connections
    // model's directory(for:) serves.
    ActPlanCardModel(QString messageId, AgentPlan plan, IntegrationsModel *integrations,
                     QObject *parent = nullptr);
    ~ActPlanCardModel() override;

    void setDirectorySource(DirectorySource source) { m_directorySource = std::move(source); }
    void setClock(Clock *clock) { m_clock = clock; }
    void setCalendar(NoteContent::NoteCalendar calendar);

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
    const AgentOutput &draft() const { return m_draft; }
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString toInput() const { return m_toInput; }
    void setToInput(const QString &text);
    const std::optional<LoadedDirectory> &directory() const { return m_directory; }
    const std::optional<QString> &directoryFailedFor() const { return m_directoryFailedFor; }
    QString kindText() const;

    // --- Derived values ---
    bool isCalendarDraft() const { return m_draft.kind() == AgentOutput::Kind::calendarEvent; }
    bool isTasksDraft() const { return m_draft.kind() == AgentOutput::Kind::tasks; }
    bool isSlackDraft() const { return m_draft.kind() == AgentOutput::Kind::slackMessage; }
    std::optional<ActToolPlan::Choice> toolChoice() const;
    std::optional<ToolConnection> connection() const;
    bool needsToolConnection() const;
    std::optional<QString> directoryKey() const;
    std::optional<ToolDirectory> loadedDirectory() const;
    bool directoryFailed() const;
    std::optional<ConnectedAccount> defaultCalendarAccount() const;
    // The output handed on by approve and copy: the typed recipients or guests folded in.
    AgentOutput committedDraft() const;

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
    QString recipientsText() const;
    QString subject() const;
    void setSubject(const QString &subject);
    QString subjectText() const;
    QString noteTitle() const;
    void setNoteTitle(const QString &title);
    QString mainText() const;
    void setMainText(const QString &text);
    bool showsEditor() const { return m_editing && !isTasksDraft(); }
    int editorMinHeight() const { return isCalendarDraft() ? 70 : 120; }
    QString editorName() const;
    bool showsText() const;
    QString shownText() const;
    bool showsToggle() const;
    QString toggleTitle() const;

    QString eventTitle() const;
    void setEventTitle(const QString &title);
    bool picksWhen() const;
    QString whenText() const;
    QString startDay() const;
    QString startTime() const;
    int durationMinutes() const;
    QString durationLabel() const;
    QString guestsText() const;
    QString videoLinkLabel() const;
    bool videoCall() const;
    void setVideoCall(bool on);
    QString location() const;
    void setLocation(const QString &text);
    QString whereKind() const;

    bool slackPicks() const;
    QString slackLabel() const;
    bool slackDirect() const;
    bool slackUnresolved() const;
    bool slackLoadFailed() const { return m_editing && directoryFailed(); }

    ActPlanTasksModel *tasksModel() const { return m_tasks; }
    bool targetPicks() const;
    QString targetLine() const;
    QString targetPickerTitle() const;
    bool targetLoadFailed() const { return m_editing && directoryFailed(); }
    bool ownerPickable() const { return loadedDirectory().has_value(); }
    bool canRemoveTasks() const;
    bool githubNote() const;
    QString targetPickerLabel() const;
    QString slackPickerLabel() const;

    ActPlanOptionModel *menuModel() const { return m_menu; }

    // The rows of the pickers, with the tag the draft holds now.
    QList<ActPlanOption> slackOptions() const;
    QList<ActPlanOption> targetOptions() const;
    QList<ActPlanOption> ownerOptions(int task) const;
    static QList<ActPlanOption> priorityOptions();
    QList<ActPlanOption> durationOptions() const;
    QString slackTag() const;

    // --- Edits ---
    Q_INVOKABLE void toggleEditing() { setEditing(!m_editing); }
    Q_INVOKABLE void toggleExpanded() { setExpanded(!m_expanded); }
    // Return in, or focus leaving, the recipients or guests field.
    Q_INVOKABLE void commitAddresses();
    Q_INVOKABLE void setStartDay(int year, int month, int day);
    Q_INVOKABLE void setStartTime(int hour, int minute);
    Q_INVOKABLE void setDuration(int minutes);
    Q_INVOKABLE void selectSlackDestination(const QString &tag);
    Q_INVOKABLE void selectTarget(const QString &id);
    Q_INVOKABLE void setTaskTitle(int task, const QString &title);
    Q_INVOKABLE void setTaskDescription(int task, const QString &description);
    Q_INVOKABLE void selectOwner(int task, const QString &personId);
    Q_INVOKABLE void setTaskPriority(int task, const QString &tag);
    Q_INVOKABLE void addDueDate(int task);
    Q_INVOKABLE void setDueDay(int task, int year, int month, int day);
    Q_INVOKABLE void clearDueDate(int task);
    Q_INVOKABLE void removeTask(int task);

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

    // Loads the directory of the current key once; the card's kept task runs it.
    QCoro::Task<> loadDirectory(CancellationToken token);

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
    void setDraft(AgentOutput draft);
    // Re-derives the task rows, restarts the directory task when its key moved, and notifies.
    void refresh();
    void restartDirectoryTask();
    ActPlanTaskRow taskRow(const TaskItem &item, const TasksOutput &tasks,
                           const std::optional<ToolConnection> &connection) const;
    void editTask(int task, const std::function<void(TaskItem &)> &edit);
    void editEvent(const std::function<void(CalendarEventOutput &)> &edit);
    QDateTime now() const;

    QString m_messageId;
    AgentPlan m_plan;
    QPointer<IntegrationsModel> m_integrations;
    PlanState m_state = PlanState::pending;
    std::optional<PlanDoneInfo> m_doneInfo;
    bool m_working = false;
    std::optional<QDateTime> m_draftedAt;

    AgentOutput m_draft;
    bool m_editing = false;
    bool m_expanded = false;
    QString m_toInput;
    std::optional<LoadedDirectory> m_directory;
    std::optional<QString> m_directoryFailedFor;

    DirectorySource m_directorySource;
    Clock *m_clock = Clock::system();
    NoteContent::NoteCalendar m_calendar;
    KeptTask m_directoryTask;
    std::optional<QString> m_runningKey;

    ActPlanTasksModel *m_tasks;
    ActPlanOptionModel *m_menu;
    QString m_menuPicker;
    int m_menuTask = -1;
};

} // namespace vesko
