#include "plan_card_fixture.h"

#include <QSignalSpy>

using namespace vesko;
using namespace vesko::test;
using namespace vesko::test::plan;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A Slack message plan's destination, edited through its card.
class PlanSlackEditorTest : public PlanCardTest
{
};

TEST_F(PlanSlackEditorTest, SlackDestinationLabel)
{
    struct Row
    {
        const char *name;
        QJsonObject message;
        bool connected;
        QString label;
        bool amber;
        bool direct;
    };
    const QJsonObject channel { { "id", "C1" }, { "name", "eng" }, { "type", "channel" } };
    const QJsonObject person { { "id", "U1" }, { "name", "Ann" }, { "type", "dm" } };
    const auto slack = [](QJsonObject more) {
        more.insert("kind", "slack_message");
        more.insert("text", "Hi");
        return more;
    };
    const Row rows[] = {
        { "channel", slack({ { "channel", channel } }), true, u"eng"_s, false, false },
        { "person", slack({ { "channel", person } }), true, u"Ann"_s, false, true },
        { "name, connected", slack({ { "channelName", "#random" } }), true, u"random (not found)"_s,
          true, false },
        { "name, no connection", slack({ { "channelName", "#random" } }), false, u"random"_s, false,
          false },
        { "nothing, connected", slack({}), true, u"Pick where to post"_s, true, false },
        { "nothing, no connection", slack({}), false, u"Pick where to post"_s, false, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        IntegrationsModel fresh { &api, {}, &clock };
        loadInto(fresh, {}, row.connected ? QJsonArray { tool("t-s", "slack") } : QJsonArray {}, {},
                 configured({ "slack" }));
        ActPlanCardModel plan(u"m"_s, planOf(output(row.message)), &fresh);
        EXPECT_EQ(plan.slack()->label(), row.label);
        EXPECT_EQ(plan.slack()->unresolved(), row.amber);
        EXPECT_EQ(plan.slack()->direct(), row.direct);
    }
    IntegrationsModel withTarget { &api, {}, &clock };
    loadInto(
        withTarget, {},
        { tool("t-s", "slack",
               { { "defaultTarget", QJsonObject { { "id", "C9" }, { "name", "general" } } } }) },
        {}, configured({ "slack" }));
    ActPlanCardModel plan(u"m"_s, planOf(output(kSlack)), &withTarget);
    EXPECT_EQ(plan.slack()->label(), u"general (not found)"_s);
}

TEST_F(PlanSlackEditorTest, SlackPickerTagsAndSelection)
{
    loadIntegrations({}, { tool("t-s", "slack") }, {}, configured({ "slack" }));
    auto slack = card(kSlack);
    slack->setEditing(true);
    EXPECT_FALSE(slack->slack()->picks()) << "the label shows while the directory loads";
    EXPECT_FALSE(slack->slack()->loadFailed());
    ASSERT_EQ(gate.calls.size(), 1);
    EXPECT_EQ(gate.calls.at(0)->id, u"t-s"_s);
    gate.answer(0, directoryOf({ { "C1", "eng" }, { "C2", "random" } }, { { "U1", "Ann" } }));
    ASSERT_TRUE(slack->slack()->picks());

    slack->openMenu(u"slack"_s);
    EXPECT_EQ(labels(slack->menuModel()->options()),
              (QStringList { u"Pick a channel or person"_s, u"[Channels]"_s, u"#eng"_s,
                             u"#random"_s, u"[People]"_s, u"Ann"_s }));
    EXPECT_EQ(slack->menuModel()->selectedTag(), QString());
    slack->chooseMenuOption(u"channel:C2"_s);
    const SlackMessageOutput *message = slack->output().as<SlackMessageOutput>();
    ASSERT_TRUE(message->channel);
    EXPECT_EQ(message->channel->id, u"C2"_s);
    EXPECT_EQ(message->channelName, u"#random"_s);
    EXPECT_EQ(message->text, u"Hi team"_s);

    slack->slack()->select(u"dm:U1"_s);
    EXPECT_EQ(slack->output().as<SlackMessageOutput>()->channelName, u"Ann"_s);
    EXPECT_EQ(slack->slack()->tag(), u"dm:U1"_s);
    QSignalSpy changed(slack.get(), &ActPlanCardModel::changed);
    slack->slack()->select(u"dm:U1"_s);
    EXPECT_EQ(changed.size(), 0) << "choosing the selected row writes nothing";

    slack->slack()->select(u"dm:U404"_s);
    EXPECT_FALSE(slack->output().as<SlackMessageOutput>()->channel);
    EXPECT_EQ(slack->output().as<SlackMessageOutput>()->channelName, QString());

    // A destination the directory does not list keeps an extra row of its own.
    SlackMessageOutput away = *slack->output().as<SlackMessageOutput>();
    away.channel = SlackDestination { u"C77"_s, u"old"_s, SlackDestination::Kind::channel };
    auto other = card(planOf(AgentOutput { away }));
    other->setEditing(true);
    gate.answer(1, directoryOf({ { "C1", "eng" } }, {}));
    other->openMenu(u"slack"_s);
    EXPECT_EQ(labels(other->menuModel()->options()).first(), u"#old"_s);
    EXPECT_EQ(other->menuModel()->selectedTag(), u"channel:C77"_s);
}

} // namespace
