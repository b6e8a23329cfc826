#pragma once

#include "act/plan_option_model.h"
#include "act/plan_tasks_model.h"
#include "model/integration_records.h"
#include "model/tasks_output.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vesko {

class ActPlanCardModel;

// The tasks of a tasks plan: where they go (the target picker once the directory has loaded, else
// its line), one row per task with its owner, due date and priority, and the GitHub note. Reads
// and edits the card's working copy; notifies with the card, except the rows, which report their
// own changes row by row.
class ActPlanTasksEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A plan card keeps its own editors")

    Q_PROPERTY(vesko::ActPlanTasksModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool targetPicks READ targetPicks NOTIFY changed)
    Q_PROPERTY(QString targetLine READ targetLine NOTIFY changed)
    Q_PROPERTY(QString targetPickerTitle READ targetPickerTitle NOTIFY changed)
    // The label of the target picker's current choice, for the closed picker.
    Q_PROPERTY(QString targetPickerLabel READ targetPickerLabel NOTIFY changed)
    Q_PROPERTY(bool targetLoadFailed READ targetLoadFailed NOTIFY changed)
    Q_PROPERTY(bool ownerPickable READ ownerPickable NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
    Q_PROPERTY(bool githubNote READ githubNote NOTIFY changed)

public:
    explicit ActPlanTasksEditor(ActPlanCardModel *card);

    ActPlanTasksModel *rows() const { return m_rows; }
    bool targetPicks() const;
    QString targetLine() const;
    QString targetPickerTitle() const;
    QString targetPickerLabel() const;
    bool targetLoadFailed() const;
    bool ownerPickable() const;
    bool canRemove() const;
    bool githubNote() const;

    // The rows of the pickers and the tags the output holds now.
    QList<ActPlanOption> targetOptions() const;
    QString targetTag() const;
    QList<ActPlanOption> ownerOptions(int task) const;
    QString ownerTag(int task) const;
    static QList<ActPlanOption> priorityOptions();
    QString priorityTag(int task) const;

    // Re-derives the rows from the card's working copy; the card calls it on every change.
    void refreshRows();

    // Edits address a task by its position; an edit for a position that is gone is dropped.
    Q_INVOKABLE void selectTarget(const QString &id);
    Q_INVOKABLE void setTitle(int task, const QString &title);
    Q_INVOKABLE void setDescription(int task, const QString &description);
    Q_INVOKABLE void selectOwner(int task, const QString &personId);
    Q_INVOKABLE void setPriority(int task, const QString &tag);
    Q_INVOKABLE void addDueDate(int task);
    Q_INVOKABLE void setDueDay(int task, int year, int month, int day);
    Q_INVOKABLE void clearDueDate(int task);
    Q_INVOKABLE void remove(int task);

Q_SIGNALS:
    void changed();

private:
    const TasksOutput *tasks() const;
    const TaskItem *item(int task) const;
    ActPlanTaskRow row(const TaskItem &item, const TasksOutput &tasks,
                       const std::optional<ToolConnection> &connection) const;
    void edit(int task, const std::function<void(TaskItem &)> &edit);

    ActPlanCardModel *m_card;
    ActPlanTasksModel *m_rows;
};

} // namespace vesko
