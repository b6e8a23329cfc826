#include "act/plan_cards.h"
#include "act_test_support.h"

using namespace vesko;
using namespace vesko::test;

namespace {

QJsonObject slackPlan()
{
    return {
        { "title", "Post" },
        { "output",
          QJsonObject {
              { "kind", "slack_message" },
              { "text", "Ships Monday" },
              { "channel",
                QJsonObject { { "id", "C1" }, { "name", "general" }, { "type", "channel" } } } } }
    };
}

QJsonObject plannedRow(const QString &id, qint64 seq, const QJsonObject &plan, int minute,
                       const QString &state = u"pending"_s)
{
    return pageRow(id, "assistant", seq, minute,
                   { { "turn", QJsonObject { { "reply", "Here it is" }, { "plan", plan } } },
                     { "planState", state } });
}

class PlanCardsTest : public ActTest
{
public:
    void SetUp() override
    {
        ActTest::SetUp();
        cards.setIntegrations(integrations);
        cards.setClock(&clock);
    }
    void TearDown() override
    {
        cards.setThread(nullptr);
        ActTest::TearDown();
    }

    ActPlanCards cards;
};

TEST_F(PlanCardsTest, KeepsOneCardPerMessageWithItsEditsUntilTheMessageLeaves)
{
    service.on("DELETE", "/api/agent/messages/u-1", FakeReply::json(200, QJsonObject {}));
    startOn({ pageRow("u-1", "user", 1, 0), plannedRow("m-1", 2, slackPlan(), 1) });
    cards.setThread(model);

    EXPECT_EQ(cards.cardFor(u"u-1"_s), nullptr) << "a message without a plan has no card";
    ActPlanCardModel *card = cards.cardFor(u"m-1"_s);
    ASSERT_TRUE(card);
    card->setEditing(true);
    card->setMainText(u"Ships Tuesday"_s);
    // A recycled row asks again: the same card, edits and all.
    EXPECT_EQ(cards.cardFor(u"m-1"_s), card);
    EXPECT_EQ(card->mainText(), u"Ships Tuesday"_s);
    EXPECT_TRUE(card->editing());

    // Another message leaving keeps it; its own message leaving drops it.
    model->deleteMessage(u"u-1"_s);
    EXPECT_EQ(cards.cardFor(u"m-1"_s), card);
    EXPECT_EQ(cards.count(), 1);
}

TEST_F(PlanCardsTest, ApproveCancelAndStateReachTheThreadAndTheService)
{
    service.on("POST", "/api/agent/messages/m-1/execute",
               FakeReply::json(
                   200,
                   QJsonObject {
                       { "message",
                         QJsonObject {
                             { "id", "m-1" },
                             { "planState", "done" },
                             { "doneInfo",
                               QJsonObject { { "label", "Posted" },
                                             { "url", "https://slack.example.com/p1" } } } } } }));
    service.on(
        "GET", "/api/integrations",
        FakeReply::json(200,
                        QJsonObject { { "accounts", QJsonArray() },
                                      { "tools",
                                        QJsonArray { QJsonObject {
                                            { "id", "t-s" }, { "provider", "slack" } } } } }));
    startOn({ plannedRow("m-1", 1, slackPlan(), 1), plannedRow("m-2", 2, slackPlan(), 2) });
    ASSERT_TRUE(
        waitUntil([&] { return integrations->loaded() && !integrations->tools().isEmpty(); }));
    cards.setThread(model);

    ActPlanCardModel *card = cards.cardFor(u"m-1"_s);
    ASSERT_TRUE(card);
    card->setMainText(u"Ships Tuesday"_s);
    ASSERT_TRUE(card->showsApprove());
    card->approve();
    EXPECT_TRUE(card->working());
    EXPECT_EQ(card->approveTitle(), u"Posting\u2026"_s);
    ASSERT_TRUE(waitUntil([&] { return card->state() == PlanState::done; }));
    EXPECT_EQ(requestsTo("POST", "/api/agent/messages/m-1/execute")
                  .last()
                  .json()
                  .value("output")
                  .toObject()
                  .value("text"),
              u"Ships Tuesday"_s);
    EXPECT_FALSE(card->working());
    EXPECT_EQ(card->doneLabel(), u"Posted"_s);
    EXPECT_EQ(card->bottom(), u"done"_s);

    service.on("PATCH", "/api/agent/messages/m-2", FakeReply::json(200, QJsonObject {}));
    ActPlanCardModel *other = cards.cardFor(u"m-2"_s);
    other->cancel();
    EXPECT_EQ(other->state(), PlanState::cancelled);
    ASSERT_TRUE(
        waitUntil([&] { return !requestsTo("PATCH", "/api/agent/messages/m-2").isEmpty(); }));
    EXPECT_EQ(requestsTo("PATCH", "/api/agent/messages/m-2").first().json().value("planState"),
              u"cancelled"_s);
}

TEST_F(PlanCardsTest, OpenInMailIsDisabledWhileTheDraftIsHandedOver)
{
    const QJsonObject email { { "title", "E-mail" },
                              { "output",
                                QJsonObject { { "kind", "email" },
                                              { "to", QJsonArray { "ann@example.com" } },
                                              { "subject", "Follow-up" },
                                              { "body", "Hi" } } } };
    service.on("PATCH", "/api/agent/messages/m-1", FakeReply::json(200, QJsonObject {}));
    StubOpener opener;
    // Without a desktop the opener runs the mail app in its own place and takes its time.
    opener.hold(true);
    startOn({ plannedRow("m-1", 1, email, 1) });
    cards.setThread(model);
    ActPlanCardModel *card = cards.cardFor(u"m-1"_s);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->approveEnabled());

    card->approve();
    ASSERT_TRUE(waitUntil([&] { return opener.opened().size() == 1; }));
    EXPECT_TRUE(card->working());
    EXPECT_FALSE(card->approveEnabled());
    card->approve();
    model->plans()->approve(u"m-1"_s, card->output());
    settle(200ms);

    opener.hold(false);
    ASSERT_TRUE(waitUntil([&] { return card->state() == PlanState::done; }));
    ASSERT_TRUE(
        waitUntil([&] { return !requestsTo("PATCH", "/api/agent/messages/m-1").isEmpty(); }));
    settle();
    EXPECT_EQ(opener.opened().size(), 1) << "one compose window";
    EXPECT_EQ(requestsTo("PATCH", "/api/agent/messages/m-1").size(), 1);
}

TEST_F(PlanCardsTest, APendingPlanFromMoreThanADayBeforeTheThreadOpenedIsStale)
{
    // The thread opens at 15:30 on 4 March; the rows are at 15:00 plus their minute.
    const int dayMinutes = 24 * 60;
    startOn({ plannedRow("old", 1, slackPlan(), 30 - dayMinutes - 1),
              plannedRow("edge", 2, slackPlan(), 30 - dayMinutes),
              plannedRow("done", 3, slackPlan(), 30 - 2 * dayMinutes, u"done"_s) });
    cards.setThread(model);
    EXPECT_FALSE(cards.cardFor(u"old"_s)->staleNote().isEmpty());
    EXPECT_TRUE(cards.cardFor(u"edge"_s)->staleNote().isEmpty()) << "exactly a day is not stale";
    EXPECT_TRUE(cards.cardFor(u"done"_s)->staleNote().isEmpty());
}

} // namespace
