/*
 * Checks the decisions behind the approval step for an agent's output: which tool connection to
 * use or reconnect, what the hints and buttons say, and how targets, assignees, due dates and
 * Slack destinations are shown or changed. The helpers build connections in memory and read
 * outputs from JSON text, so each case feeds real reader results into the planning functions. A
 * typical path runs from output through choice to hint. The edit functions return changed copies,
 * which the tests compare with the value they started from. No state is shared between tests.
 */
#include "model/act_tool_plan.h"
#include "model/conversation_formatting.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::ActToolPlan;
using namespace Qt::StringLiterals;

namespace {

using Status = ToolConnection::Status;

// Builds a connection whose defaults are active, writable and not default, so a test spells out
// just the property it is about. The workspace is fixed to Acme, which is why the expected hints
// contain "(Acme)".
ToolConnection tool(const QString &id, std::optional<ToolProvider> provider, ToolCategory category,
                    Status status = Status::active, ToolAccess access = ToolAccess::readWrite,
                    bool isDefault = false)
{
    ToolConnection connection;
    connection.id = id;
    connection.provider = provider;
    // A connection without a known provider gets the id "trello". The hint texts fall back to that
    // raw id when there is no provider to name, so the tests below depend on it.
    connection.providerId
        = provider ? ConversationFormatting::toolName(provider).toLower() : u"trello"_s;
    connection.category = category;
    connection.workspaceName = u"Acme"_s;
    connection.status = status;
    connection.isDefault = isDefault;
    connection.access = access;
    return connection;
}

ToolConnection linear(const QString &id, ToolAccess access = ToolAccess::readWrite,
                      bool isDefault = false)
{
    return tool(id, ToolProvider::linear, ToolCategory::tasks, Status::active, access, isDefault);
}

// The text has to describe a readable output, because the cases here look at planning and not at
// decoding. The object then goes through the same reader that the agent record tests cover.
AgentOutput output(const char *text)
{
    return AgentOutput::read(json(text).toObject());
}

// The dereference requires the text to have kind "tasks". The result is returned by value, so it
// outlives the temporary output it is taken from.
TasksOutput tasks(const char *text)
{
    return *output(text).as<TasksOutput>();
}

ToolProviders allProviders()
{
    ToolProviders providers;
    // The chained assignment turns on the four task providers and Slack together, so a test using
    // this set is not limited by what the server offers.
    providers.linear = providers.asana = providers.jira = providers.github = providers.slack = true;
    return providers;
}

// Flattens a choice into the connection id and the reconnect id, with "-" for an empty slot, so
// one list comparison checks both. No choice gives a single entry, which keeps it distinct from a
// choice with two empty slots.
QStringList ids(const std::optional<Choice> &choice)
{
    if (!choice)
        return { u"(no choice)"_s };
    return { choice->connection ? choice->connection->id : u"-"_s,
             choice->reconnect ? choice->reconnect->id : u"-"_s };
}

} // namespace

TEST(ActToolPlanTest, OnlyTasksAndSlackHaveAChoice)
{
    const QList<ToolConnection> tools = { linear(u"l1"_s) };
    // The calendar event carries a start and a zone because its reader refuses an event without
    // them. A usable Linear connection is present, so the missing choice comes from the output
    // kind and not from a lack of tools.
    for (const char *text : { R"({"kind":"email"})", R"({"kind":"note"})",
                              R"({"kind":"calendar_event","start":"2026-03-04T15:00",
                                  "timeZone":"UTC"})" }) {
        EXPECT_FALSE(choice(output(text), tools, allProviders())) << text;
        EXPECT_FALSE(approveLabel(output(text), std::nullopt, false)) << text;
    }
}

TEST(ActToolPlanTest, ChoosingTheConnection)
{
    // The list holds a default, a second active tasks tool, one that needs signing in again and a
    // chat tool. Each outcome below can therefore be told apart by its id.
    const QList<ToolConnection> tools
        = { linear(u"l1"_s, ToolAccess::readWrite, true), linear(u"l2"_s),
            tool(u"r1"_s, ToolProvider::asana, ToolCategory::tasks, Status::reauthRequired),
            tool(u"s1"_s, ToolProvider::slack, ToolCategory::chat) };
    // A named active connection beats the default, so l2 wins over l1. A named one that needs
    // signing in again is offered for reconnecting, although l1 could do the work. An id that
    // matches nothing is treated like no id and ends at l1.
    const std::pair<const char *, QStringList> cases[] = {
        { R"({"kind":"tasks","connectionId":"l2","items":[{"title":"x"}]})", { u"l2"_s, u"-"_s } },
        { R"({"kind":"tasks","connectionId":"r1","items":[{"title":"x"}]})", { u"-"_s, u"r1"_s } },
        { R"({"kind":"tasks","connectionId":"gone","items":[{"title":"x"}]})",
          { u"l1"_s, u"-"_s } },
        { R"({"kind":"tasks","items":[{"title":"x"}]})", { u"l1"_s, u"-"_s } },
        { R"({"kind":"slack_message","text":"x"})", { u"s1"_s, u"-"_s } },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ids(choice(output(text), tools, allProviders())), expected) << text;

    // Nothing active in the category: the first re-authorisable tool with a known provider.
    const QList<ToolConnection> stale
        = { tool(u"x1"_s, std::nullopt, ToolCategory::tasks, Status::reauthRequired),
            tool(u"r1"_s, ToolProvider::jira, ToolCategory::tasks, Status::reauthRequired) };
    // x1 comes first in the list but has no known provider, so it is passed over and r1 is
    // offered. The extra parentheses around the expected list keep the preprocessor from splitting
    // the macro argument at the comma inside the braces.
    EXPECT_EQ(
        ids(choice(output(R"({"kind":"tasks","items":[{"title":"x"}]})"), stale, allProviders())),
        (QStringList { u"-"_s, u"r1"_s }));
    // Naming x1 directly does not fall through to r1. There is still a choice, but both of its
    // slots are empty.
    EXPECT_EQ(ids(choice(output(R"({"kind":"tasks","connectionId":"x1","items":[{"title":"x"}]})"),
                         stale, allProviders())),
              (QStringList { u"-"_s, u"-"_s }));
}

TEST(ActToolPlanTest, PickingPrefersWritableThenProviderThenDefault)
{
    // The read-only connection is first in the list and is the default, yet the writable one is
    // picked. Write access outweighs both list order and the default flag.
    const QList<ToolConnection> twoLinear
        = { linear(u"ro"_s, ToolAccess::readOnly, true), linear(u"rw"_s) };
    EXPECT_EQ(pickConnection(twoLinear, ToolCategory::tasks, std::nullopt)->id, u"rw"_s);

    // Here the default, jira, stands last and the GitHub connection is read only, so neither list
    // order nor write access alone would explain the picks below.
    const QList<ToolConnection> mixed
        = { tool(u"asana"_s, ToolProvider::asana, ToolCategory::tasks),
            tool(u"gh-ro"_s, ToolProvider::github, ToolCategory::tasks, Status::active,
                 ToolAccess::readOnly),
            tool(u"jira"_s, ToolProvider::jira, ToolCategory::tasks, Status::active,
                 ToolAccess::readWrite, true) };
    // A connection of the requested provider is picked even though it is read only and writable
    // ones of other providers exist.
    EXPECT_EQ(pickConnection(mixed, ToolCategory::tasks, ToolProvider::github)->id, u"gh-ro"_s);
    // With no Linear connection in the list the request cannot be met, so the pick falls back to
    // the writable default. That is the same result as asking for no provider.
    EXPECT_EQ(pickConnection(mixed, ToolCategory::tasks, ToolProvider::linear)->id, u"jira"_s);
    EXPECT_EQ(pickConnection(mixed, ToolCategory::tasks, std::nullopt)->id, u"jira"_s);
    EXPECT_FALSE(pickConnection(mixed, ToolCategory::chat, std::nullopt));

    // Follows the read-only pick through choice and into hint. The user is told how to allow
    // writing, and the work is not silently moved to the writable jira connection.
    const AgentOutput github
        = output(R"({"kind":"tasks","provider":"github","items":[{"title":"x"}]})");
    const auto picked = choice(github, mixed, allProviders());
    EXPECT_EQ(hint(github, *picked),
              u"GitHub (Acme) is set to read only. To let Vesko create these, change it in "
              u"Settings → Connectors."_s);
}

TEST(ActToolPlanTest, Hints)
{
    // Two items and one item are needed because the wording changes with the count: "Creates 2
    // tasks" against "Creates the issue".
    const AgentOutput two = output(R"({"kind":"tasks","items":[{"title":"a"},{"title":"b"}]})");
    const AgentOutput one = output(R"({"kind":"tasks","items":[{"title":"a"}]})");
    const AgentOutput slack = output(R"({"kind":"slack_message","text":"x"})");
    ToolConnection unknown = tool(u"t"_s, std::nullopt, ToolCategory::tasks);
    unknown.providerId = u"trello"_s;

    // The third member lists the providers the user could still connect. Whether it is empty
    // decides between "Connect …" and "set up on this server yet".
    const Choice none { std::nullopt, std::nullopt, { ToolProvider::linear } };
    const Choice nothingSetUp { std::nullopt, std::nullopt, {} };
    const Choice reconnect { std::nullopt, linear(u"l"_s), {} };
    const Choice asana { tool(u"a"_s, ToolProvider::asana, ToolCategory::tasks), std::nullopt, {} };
    const Choice slackWrite { tool(u"s"_s, ToolProvider::slack, ToolCategory::chat),
                              std::nullopt,
                              {} };
    const Choice slackRead { tool(u"s"_s, ToolProvider::slack, ToolCategory::chat, Status::active,
                                  ToolAccess::readOnly),
                             std::nullopt,
                             {} };
    // The Slack row with the first choice still says "Connect Slack" although the list holds
    // Linear, so that wording follows the output kind. Linear items are called issues, while Asana
    // and unknown providers get tasks. A connection without a provider appears under its raw id,
    // trello.
    const std::tuple<AgentOutput, Choice, const char *> cases[] = {
        { two, none, "Connect a tasks app to create these. Vesko only creates what you approve." },
        { slack, none, "Connect Slack to post this. Vesko only posts what you approve." },
        { two, nothingSetUp, "No tasks app is set up on this server yet." },
        { slack, nothingSetUp, "Slack isn’t set up on this server yet." },
        { two, reconnect, "Reconnect Linear to create these." },
        { slack, { std::nullopt, unknown, {} }, "Reconnect trello to post this." },
        { two, asana, "Creates 2 tasks in Asana (Acme) as you." },
        { one, { linear(u"l"_s), std::nullopt, {} }, "Creates the issue in Linear (Acme) as you." },
        { one, { unknown, std::nullopt, {} }, "Creates the task in trello (Acme) as you." },
        { slack, slackWrite, "Posts as you in Slack (Acme)." },
        { slack, slackRead,
          "Slack (Acme) is set to read only. To let Vesko post this, change it in Settings → "
          "Connectors." },
    };
    // The expected texts contain a curly apostrophe and an arrow, so they are decoded as UTF-8
    // before comparing.
    for (const auto &[out, chosen, text] : cases)
        EXPECT_EQ(hint(out, chosen), QString::fromUtf8(text)) << text;

    // The connectable list is what the server offers, narrowed to the output's category. With
    // Slack alone on offer, a tasks output gets a choice with an empty list, not a missing choice.
    ToolProviders onlySlack;
    onlySlack.slack = true;
    EXPECT_TRUE(choice(two, {}, onlySlack)->connectable.isEmpty());
    EXPECT_EQ(choice(slack, {}, onlySlack)->connectable,
              QList<ToolProvider> { ToolProvider::slack });
    // Slack is left out for tasks, and the order is part of the check because lists compare
    // element by element.
    EXPECT_EQ(choice(two, {}, allProviders())->connectable,
              (QList<ToolProvider> { ToolProvider::linear, ToolProvider::asana, ToolProvider::jira,
                                     ToolProvider::github }));
}

TEST(ActToolPlanTest, ApproveLabels)
{
    const auto github = tool(u"g"_s, ToolProvider::github, ToolCategory::tasks);
    EXPECT_EQ(approveLabel(output(R"({"kind":"tasks","items":[{"title":"a"}]})"), github, false),
              u"Create issue"_s);
    // With no connection the provider named in the output picks the noun, so two Asana items give
    // "Create 2 tasks".
    EXPECT_EQ(approveLabel(output(R"({"kind":"tasks","provider":"asana",
                                      "items":[{"title":"a"},{"title":"b"}]})"),
                           std::nullopt, false),
              u"Create 2 tasks"_s);
    // The reader refuses a tasks output without items, so the list is emptied after reading. A
    // count of zero takes the plural and shows the number.
    TasksOutput empty = tasks(R"({"kind":"tasks","provider":"jira","items":[{"title":"a"}]})");
    empty.items.clear();
    EXPECT_EQ(approveLabel(AgentOutput { empty }, std::nullopt, false), u"Create 0 issues"_s);
    // The last argument marks work in progress. It replaces the count and the noun, so the empty
    // list no longer matters.
    EXPECT_EQ(approveLabel(AgentOutput { empty }, std::nullopt, true), u"Creating…"_s);
    // A Slack connection is no task tracker: the output's own provider decides.
    EXPECT_EQ(
        approveLabel(output(R"({"kind":"tasks","provider":"linear","items":[{"title":"a"}]})"),
                     tool(u"s"_s, ToolProvider::slack, ToolCategory::chat), false),
        u"Create issue"_s);
    EXPECT_EQ(approveLabel(output(R"({"kind":"slack_message","text":"x"})"), std::nullopt, false),
              u"Post to Slack"_s);
    EXPECT_EQ(approveLabel(output(R"({"kind":"slack_message","text":"x"})"), std::nullopt, true),
              u"Posting…"_s);
}

TEST(ActToolPlanTest, TargetsAndAssignees)
{
    // Linear connection with a default target. It stands for the case where the output names no
    // target and the connection has to supply one.
    ToolConnection withTarget = linear(u"l"_s);
    withTarget.defaultTarget = ToolTarget { u"t"_s, u"Platform"_s };
    const TasksOutput bare = tasks(R"({"kind":"tasks","items":[{"title":"a"}]})");
    const ToolConnection unknown = tool(u"t"_s, std::nullopt, ToolCategory::tasks);

    // Without a known provider the destination label uses a general phrase and not the raw id
    // trello, unlike the hints.
    EXPECT_EQ(destinationLabel(bare, unknown), u"Your tasks app"_s);
    EXPECT_EQ(targetPlaceholder(bare, unknown), u"Pick a team"_s);
    EXPECT_EQ(destinationLabel(bare, withTarget), u"Linear · Platform"_s);
    // The placeholder marks the saved name as not found, while the destination label shows the
    // same name without a remark.
    EXPECT_EQ(targetPlaceholder(bare, withTarget), u"Platform (not found)"_s);
    const TasksOutput named = tasks(
        R"({"kind":"tasks","provider":"github","targetName":"web","items":[{"title":"a"}]})");
    // A target named in the output wins over the connection's default, so "web" is returned and
    // not "Platform".
    EXPECT_EQ(targetName(named, withTarget), u"web"_s);
    EXPECT_EQ(destinationLabel(named, std::nullopt), u"GitHub · web"_s);
    // The noun follows the provider: repository for GitHub, project for Asana, and team for the
    // unknown provider above. With no connection it is read from the output.
    EXPECT_EQ(targetPlaceholder(tasks(R"({"kind":"tasks","provider":"github",
                                          "items":[{"title":"a"}]})"),
                                std::nullopt),
              u"Pick a repository"_s);
    EXPECT_EQ(targetPlaceholder(tasks(R"({"kind":"tasks","provider":"asana",
                                          "items":[{"title":"a"}]})"),
                                std::nullopt),
              u"Pick a project"_s);
    // Works on a copy so that withTarget keeps its name for the assignee checks below. A default
    // target with an empty name counts as no target.
    ToolConnection emptyTarget = withTarget;
    emptyTarget.defaultTarget->name.clear();
    EXPECT_FALSE(targetName(bare, emptyTarget));

    // The three items cover a resolved person with an id, a bare name that nobody was matched to,
    // and no assignee.
    const TasksOutput people = tasks(R"({"kind":"tasks","items":[
        {"title":"a","assignee":{"id":"u1","name":"Ann Lee"}},{"title":"b","assigneeName":"Bo"},
        {"title":"c"}]})");
    // These are references into people.items, so the list has to stay alive and unchanged while
    // they are in use.
    const TaskItem &assigned = people.items.at(0);
    const TaskItem &byName = people.items.at(1);
    const TaskItem &nobody = people.items.at(2);
    EXPECT_EQ(assigneeLabel(assigned, people, withTarget), u"Ann Lee"_s);
    EXPECT_EQ(assigneeLabel(nobody, people, withTarget), u"Unassigned"_s);
    // Without a connection the bare name is shown as it is. Once there is a connection, the label
    // adds that the name was not matched there, using the provider's name or the general phrase.
    EXPECT_EQ(assigneeLabel(byName, people, std::nullopt), u"Bo"_s);
    EXPECT_EQ(assigneeLabel(byName, people, withTarget), u"Bo (not in Linear)"_s);
    EXPECT_EQ(assigneeLabel(byName, people, unknown), u"Bo (not in your tasks app)"_s);
    EXPECT_EQ(unmatchedAssigneeLabel(byName, withTarget), u"Bo (not found)"_s);
    // The "not found" text needs both an unmatched name and a connection. If either is missing, as
    // here and with the resolved person below, the label is "Unassigned".
    EXPECT_EQ(unmatchedAssigneeLabel(byName, std::nullopt), u"Unassigned"_s);
    EXPECT_EQ(unmatchedAssigneeLabel(assigned, withTarget), u"Unassigned"_s);

    // The function needs its qualified name because the local variable people hides it. With no
    // directory the list holds just the current assignee, without a handle, so the picker can
    // still show the selection.
    EXPECT_EQ(ActToolPlan::people(assigned, std::nullopt).size(), 1);
    EXPECT_EQ(ActToolPlan::people(assigned, std::nullopt).at(0).name, u"Ann Lee"_s);
    EXPECT_FALSE(ActToolPlan::people(assigned, std::nullopt).at(0).handle);
    EXPECT_TRUE(ActToolPlan::people(nobody, std::nullopt).isEmpty());
    // A directory that is present but empty differs from no directory: the current assignee is not
    // added to it.
    EXPECT_TRUE(ActToolPlan::people(assigned, ToolDirectory {}).isEmpty());

    ToolPerson cy;
    cy.id = u"u3"_s;
    cy.name = u"Cy Young"_s;
    // Assigning sets the reference and the plain name together, so the two cannot disagree, and
    // leaves other fields such as the title alone.
    const TaskItem reassigned = assigning(cy, assigned);
    EXPECT_EQ(reassigned.assignee, (ToolRef { u"u3"_s, u"Cy Young"_s }));
    EXPECT_EQ(reassigned.assigneeName, u"Cy Young"_s);
    EXPECT_EQ(reassigned.title, assigned.title);
    // Clearing has to remove both fields. If the name stayed behind, the item would look like one
    // with an unmatched assignee.
    const TaskItem cleared = assigning(std::nullopt, reassigned);
    EXPECT_FALSE(cleared.assignee || cleared.assigneeName);
}

TEST(ActToolPlanTest, RemovingItemsAndGitHubFields)
{
    const TasksOutput one = tasks(R"({"kind":"tasks","items":[{"title":"a"}]})");
    // Removing the sole item is refused and the output comes back unchanged, which keeps the rule
    // that a tasks output has at least one item.
    EXPECT_EQ(removingItem(0, one), one);
    const TasksOutput three
        = tasks(R"({"kind":"tasks","items":[{"title":"a"},{"title":"b"},{"title":"c"}]})");
    // Removing index 1 from a, b, c leaves a, c, so c moves down to index 1. An index equal to the
    // size or below zero changes nothing.
    EXPECT_EQ(removingItem(1, three).items.size(), 2);
    EXPECT_EQ(removingItem(1, three).items.at(1).title, u"c"_s);
    EXPECT_EQ(removingItem(3, three), three);
    EXPECT_EQ(removingItem(-1, three), three);

    // The due date sits on the second item alone, so looking at the first item would not be enough
    // to notice it.
    const TasksOutput dated = tasks(R"({"kind":"tasks","provider":"github",
        "items":[{"title":"a"},{"title":"b","dueDate":"2026-05-07"}]})");
    EXPECT_TRUE(githubDropsFields(dated, std::nullopt));
    // The connection's provider overrides the one in the output, so a Linear connection gives
    // false although the text says github.
    EXPECT_FALSE(githubDropsFields(dated, linear(u"l"_s)));
    EXPECT_FALSE(githubDropsFields(tasks(R"({"kind":"tasks","provider":"github",
                                             "items":[{"title":"a"}]})"),
                                   std::nullopt));
}

TEST(ActToolPlanTest, DueDatesAtNoon)
{
    // A fixed calendar and zone keep the results independent of the machine that runs the test.
    const NoteCalendar newYork { QCalendar(QCalendar::System::Gregorian),
                                 QTimeZone("America/New_York") };
    const auto noon = dueDate(u"2026-03-05"_s, newYork);
    ASSERT_TRUE(noon);
    // New York is five hours behind UTC on this date, so local noon is 17:00 UTC.
    EXPECT_EQ(noon->toUTC(), QDateTime(QDate(2026, 3, 5), QTime(17, 0), Qt::UTC));
    EXPECT_EQ(dueDate(u"2026-+3-05"_s, newYork)->toUTC(), noon->toUTC());
    // Out-of-range parts roll over and are not refused: month 13 of 2026 becomes January 2027, and
    // February 30 is two days past the 28th, so March 2.
    EXPECT_EQ(dueDate(u"2026-13-01"_s, newYork)->date(), QDate(2027, 1, 1));
    EXPECT_EQ(dueDate(u"2026-02-30"_s, newYork)->date(), QDate(2026, 3, 2));
    // The text must consist of three numbers. A time suffix, a missing day or a fourth part gives
    // no date, and so does a year too large to handle. Doubled hyphens count as one.
    EXPECT_FALSE(dueDate(u"2026-03-05T10:00"_s, newYork));
    EXPECT_FALSE(dueDate(u"2026-03"_s, newYork));
    EXPECT_FALSE(dueDate(u"2026-03-05-01"_s, newYork));
    EXPECT_FALSE(dueDate(u"99999999999-01-01"_s, newYork));
    EXPECT_EQ(dueDate(u"2026--03--05"_s, newYork)->toUTC(), noon->toUTC());

    EXPECT_EQ(dueLabel(u"2026-03-04"_s, newYork), u"Due Wed, Mar 4"_s);
    // Text that is not a plain day is shown unchanged after "Due", so the user still sees what was
    // supplied.
    EXPECT_EQ(dueLabel(u"2026-03-05T10:00"_s, newYork), u"Due 2026-03-05T10:00"_s);
    EXPECT_EQ(dayString(*noon, newYork), u"2026-03-05"_s);
    // The day is taken in the given zone: 03:00 UTC on March 5 is 22:00 on March 4 in New York.
    EXPECT_EQ(dayString(QDateTime(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC), newYork),
              u"2026-03-04"_s);
    // Leaves out the calendar in both calls, so the day has to survive the round trip in whatever
    // zone the defaults use.
    EXPECT_EQ(dayString(*dueDate(u"2026-07-09"_s)), u"2026-07-09"_s);
}

TEST(ActToolPlanTest, SlackDestinations)
{
    const SlackMessageOutput dm = *output(R"({"kind":"slack_message","text":"x",
        "channel":{"id":"U1","name":"Ann","type":"dm"}})")
                                       .as<SlackMessageOutput>();
    // After the title, the first flag marks a direct message. The cases below turn the second on
    // by passing a connection, and the third when that connection's default channel provides the
    // title.
    EXPECT_EQ(slackDestinationLabel(dm, std::nullopt),
              (SlackDestinationLabel { u"Ann"_s, true, false, false }));
    const SlackMessageOutput channel = *output(R"({"kind":"slack_message","text":"x",
        "channel":{"id":"C1","name":"#ops","type":"channel"}})")
                                            .as<SlackMessageOutput>();
    EXPECT_EQ(slackDestinationLabel(channel, std::nullopt).title, u"#ops"_s);

    ToolConnection slack = tool(u"s"_s, ToolProvider::slack, ToolCategory::chat);
    const SlackMessageOutput loose
        = *output(R"({"kind":"slack_message","text":"x"})").as<SlackMessageOutput>();
    EXPECT_EQ(slackDestinationLabel(loose, std::nullopt),
              (SlackDestinationLabel { u"Pick where to post"_s, false, false, false }));
    EXPECT_EQ(slackDestinationLabel(loose, slack),
              (SlackDestinationLabel { u"Pick where to post"_s, false, true, false }));
    slack.defaultTarget = ToolTarget { u"C9"_s, u"general"_s };
    EXPECT_EQ(slackDestinationLabel(loose, slack),
              (SlackDestinationLabel { u"general"_s, false, true, true }));
    const SlackMessageOutput typed = *output(R"({"kind":"slack_message","text":"x",
        "channelName":"#ops"})")
                                          .as<SlackMessageOutput>();
    // The typed name wins over the connection's default, general, and loses its leading #. The
    // name of an already selected channel keeps it, as shown above.
    EXPECT_EQ(slackDestinationLabel(typed, slack).title, u"ops"_s);
    EXPECT_EQ(slackPickerPlaceholder(loose), u"Pick a channel or person"_s);
    // The placeholder repeats the typed name with its #, so the user can see which text found no
    // match.
    EXPECT_EQ(slackPickerPlaceholder(typed), u"#ops (not found)"_s);

    ToolTargetOption ops;
    ops.id = u"C1"_s;
    ops.name = u"ops"_s;
    ToolPerson ann;
    ann.id = u"U1"_s;
    ann.name = u"Ann"_s;
    // The connection id and the posted link are filled in to show that choosing a destination
    // leaves them alone.
    SlackMessageOutput posted = typed;
    posted.connectionId = u"s"_s;
    posted.postedUrl = u"https://p"_s;
    // The part before the colon says which list to search and the rest is the id in it. A
    // channel's plain name gets a leading #, while a person's name is stored as it is.
    const SlackMessageOutput toChannel
        = selectingSlackDestination(u"channel:C1"_s, posted, { ops }, { ann });
    EXPECT_EQ(toChannel.channel,
              (SlackDestination { u"C1"_s, u"ops"_s, SlackDestination::Kind::channel }));
    EXPECT_EQ(toChannel.channelName, u"#ops"_s);
    EXPECT_EQ(toChannel.connectionId, u"s"_s);
    EXPECT_EQ(toChannel.postedUrl, u"https://p"_s);
    const SlackMessageOutput toPerson
        = selectingSlackDestination(u"dm:U1"_s, posted, { ops }, { ann });
    EXPECT_EQ(toPerson.channelName, u"Ann"_s);
    EXPECT_EQ(toPerson.channel->type, SlackDestination::Kind::dm);
    // The ids stand for an unknown person, a channel id looked up among people, an unknown prefix,
    // no prefix and an empty id. Starting from toChannel means there is a selection to lose: a bad
    // id clears it and does not keep the old one.
    for (const QString &id : { u"dm:U9"_s, u"dm:C1"_s, u"group:C1"_s, u"C1"_s, u"channel:"_s }) {
        const SlackMessageOutput cleared
            = selectingSlackDestination(id, toChannel, { ops }, { ann });
        EXPECT_FALSE(cleared.channel) << id.toStdString();
        // A null and an empty QString compare equal, so this accepts either.
        EXPECT_EQ(cleared.channelName, QString()) << id.toStdString();
        EXPECT_EQ(cleared.text, toChannel.text);
    }
}

TEST(ActToolPlanTest, ExecuteFailures)
{
    // Codes are matched exactly, so upper case or a leading space ends in other, as does a missing
    // code. Calendar and tool problems share one result because both are solved by connecting or
    // changing a connection.
    const std::pair<std::optional<QString>, ExecuteFailure> cases[] = {
        { u"calendar_not_connected"_s, ExecuteFailure::connect },
        { u"calendar_reconnect"_s, ExecuteFailure::connect },
        { u"tool_not_connected"_s, ExecuteFailure::connect },
        { u"tool_reconnect"_s, ExecuteFailure::connect },
        { u"tool_read_only"_s, ExecuteFailure::connect },
        { u"not_pending"_s, ExecuteFailure::handled },
        { u"NOT_PENDING"_s, ExecuteFailure::other },
        { u" not_pending"_s, ExecuteFailure::other },
        { u"rate_limited"_s, ExecuteFailure::other },
        { std::nullopt, ExecuteFailure::other },
    };
    for (const auto &[code, failure] : cases)
        EXPECT_EQ(executeFailure(code), failure) << code.value_or(u"none"_s).toStdString();
}
