#include "plan_card_fixture.h"

#include <QSignalSpy>

using namespace vesko;
using namespace vesko::test;
using namespace vesko::test::plan;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A tasks plan's target and rows, edited through its card.
class PlanTasksEditorTest : public PlanCardTest
{
};

TEST_F(PlanTasksEditorTest, TasksTargetLineAndPicker)
{
    struct Row
    {
        const char *name;
        QJsonObject tasks;
        QJsonArray tools;
        QString line;
    };
    QJsonObject named = tasksJson(1, "linear");
    named.insert("targetName", "Platform");
    const Row rows[] = {
        { "nothing", tasksJson(1), {}, u"Your tasks app"_s },
        { "linear with a name", named, {}, u"Linear \u00B7 Platform"_s },
        { "connection's default",
          tasksJson(1),
          { tool("t-a", "asana",
                 { { "defaultTarget", QJsonObject { { "id", "P1" }, { "name", "Web" } } } }) },
          u"Asana \u00B7 Web"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        IntegrationsModel fresh { &api, {}, &clock };
        loadInto(fresh, {}, row.tools, {}, configured({ "linear", "asana" }));
        ActPlanCardModel plan(u"m"_s, planOf(output(row.tasks)), &fresh);
        EXPECT_EQ(plan.tasks()->targetLine(), row.line);
    }

    loadIntegrations({}, { tool("t-a", "asana") }, {}, configured({ "asana" }));
    auto tasks = card(tasksJson(2));
    tasks->setEditing(true);
    EXPECT_EQ(tasks->tasks()->targetPickerTitle(), u"Project"_s);
    gate.answer(0,
                ToolDirectory { { ToolTargetOption { u"P1"_s, u"Web"_s, u"private"_s },
                                  ToolTargetOption { u"P2"_s, u"App"_s, u"Mobile"_s } },
                                {} });
    ASSERT_TRUE(tasks->tasks()->targetPicks());
    EXPECT_EQ(labels(tasks->tasks()->targetOptions()),
              (QStringList { u"Pick a project"_s, u"Web"_s, u"App \u00B7 Mobile"_s }));
    tasks->tasks()->selectTarget(u"P2"_s);
    EXPECT_EQ(tasks->output().as<TasksOutput>()->target, (ToolRef { u"P2"_s, u"App"_s }));
    tasks->tasks()->selectTarget(QString());
    EXPECT_FALSE(tasks->output().as<TasksOutput>()->target);
}

TEST_F(PlanTasksEditorTest, TaskOwnerDueDateAndPriority)
{
    QJsonObject json = tasksJson(2, "linear");
    QJsonArray items = json.value("items").toArray();
    items[0] = QJsonObject { { "title", "Ship" }, { "assigneeName", "Dana" } };
    json.insert("items", items);
    // The service's reader drops a due date that is no day; one can still come from elsewhere.
    AgentOutput out = output(json);
    std::get<TasksOutput>(out.payload).items[0].dueDate = u"soon"_s;
    loadIntegrations({}, { tool("t-l", "linear") }, {}, configured({ "linear" }));
    auto tasks = card(planOf(out));

    const ActPlanTaskRow first = tasks->tasks()->rows()->rows().at(0);
    EXPECT_EQ(first.ownerLabel, u"Dana (not in Linear)"_s);
    EXPECT_TRUE(first.ownerFlagged);
    EXPECT_EQ(first.dueLabel, u"Due soon"_s);
    EXPECT_FALSE(first.hasDueDate) << "an unreadable date offers Add due date";
    EXPECT_EQ(labels(tasks->tasks()->ownerOptions(0)).first(), u"Dana (not found)"_s);
    EXPECT_EQ(tasks->tasks()->rows()->rows().at(1).ownerLabel, u"Unassigned"_s);

    tasks->setEditing(true);
    EXPECT_FALSE(tasks->tasks()->ownerPickable()) << "no owners to offer before the directory";
    gate.answer(0, directoryOf({}, { { "U1", "Ann" }, { "U2", "Bo" } }));
    EXPECT_TRUE(tasks->tasks()->ownerPickable());
    tasks->openMenu(u"owner"_s, 1);
    EXPECT_EQ(labels(tasks->menuModel()->options()),
              (QStringList { u"Unassigned"_s, u"Ann"_s, u"Bo"_s }));
    tasks->chooseMenuOption(u"U2"_s);
    const TaskItem second = tasks->output().as<TasksOutput>()->items.at(1);
    EXPECT_EQ(second.assignee, (ToolRef { u"U2"_s, u"Bo"_s }));
    EXPECT_EQ(second.assigneeName, u"Bo"_s);
    tasks->tasks()->selectOwner(1, QString());
    EXPECT_FALSE(tasks->output().as<TasksOutput>()->items.at(1).assignee);
    EXPECT_FALSE(tasks->output().as<TasksOutput>()->items.at(1).assigneeName);

    // "Add due date" stores today in the user's zone; removing clears it.
    tasks->tasks()->addDueDate(1);
    EXPECT_EQ(tasks->output().as<TasksOutput>()->items.at(1).dueDate, u"2026-03-02"_s);
    EXPECT_EQ(tasks->tasks()->rows()->rows().at(1).dueLabel, u"Due Mon, Mar 2"_s);
    tasks->tasks()->setDueDay(1, 2026, 4, 9);
    EXPECT_EQ(tasks->output().as<TasksOutput>()->items.at(1).dueDate, u"2026-04-09"_s);
    tasks->tasks()->clearDueDate(1);
    EXPECT_FALSE(tasks->output().as<TasksOutput>()->items.at(1).dueDate);

    EXPECT_EQ(labels(ActPlanTasksEditor::priorityOptions()),
              (QStringList { u"No priority"_s, u"Urgent"_s, u"High"_s, u"Medium"_s, u"Low"_s }));
    tasks->tasks()->setPriority(0, u"high"_s);
    EXPECT_EQ(tasks->tasks()->rows()->rows().at(0).priorityLabel, u"High"_s);
    tasks->tasks()->setPriority(0, QString());
    EXPECT_FALSE(tasks->output().as<TasksOutput>()->items.at(0).priority);

    // Edits addressed past the end are dropped.
    const AgentOutput before = tasks->output();
    tasks->tasks()->setTitle(5, u"Ghost"_s);
    tasks->tasks()->selectOwner(-1, u"U1"_s);
    EXPECT_EQ(tasks->output(), before);
}

TEST_F(PlanTasksEditorTest, RemovingTasksKeepsOneAndUpdatesOnlyTheirRows)
{
    auto tasks = card(tasksJson(3));
    tasks->setEditing(true);
    ActPlanTasksModel *rows = tasks->tasks()->rows();
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy changedRows(rows, &QAbstractItemModel::dataChanged);

    tasks->tasks()->setTitle(2, u"Renamed"_s);
    ASSERT_EQ(changedRows.size(), 1);
    EXPECT_EQ(changedRows.at(0).at(0).toModelIndex().row(), 2);

    EXPECT_TRUE(tasks->tasks()->canRemove());
    tasks->tasks()->remove(0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->data(rows->index(0), ActPlanTasksModel::NumberRole).toInt(), 1);
    EXPECT_EQ(rows->data(rows->index(1), ActPlanTasksModel::TitleRole).toString(), u"Renamed"_s);
    tasks->tasks()->remove(1);
    EXPECT_FALSE(tasks->tasks()->canRemove());
    tasks->tasks()->remove(0);
    EXPECT_EQ(rows->rowCount(), 1) << "the last task stays";
    EXPECT_EQ(reset.size(), 0);
}

TEST_F(PlanTasksEditorTest, GitHubNoteShowsOnceATaskHasADateOrPriority)
{
    loadIntegrations({}, { tool("t-g", "github") }, {}, configured({ "github" }));
    auto tasks = card(tasksJson(2, "github"));
    EXPECT_FALSE(tasks->tasks()->githubNote());
    EXPECT_EQ(tasks->tasks()->targetPickerTitle(), u"Repository"_s);
    tasks->tasks()->setPriority(1, u"low"_s);
    EXPECT_TRUE(tasks->tasks()->githubNote());
}

} // namespace
