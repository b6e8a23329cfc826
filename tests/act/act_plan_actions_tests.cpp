#include "act_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrlQuery>

using namespace vesko;
using namespace vesko::test;

namespace {

QJsonObject emailPlan(const QString &body)
{
    return { { "title", "E-mail" },
             { "output",
               QJsonObject { { "kind", "email" },
                             { "to", QJsonArray { "ann@example.com" } },
                             { "subject", "Follow-up" },
                             { "body", body } } } };
}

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

QJsonObject plannedRow(const QString &id, qint64 seq, const QJsonObject &plan,
                       const QString &state = u"pending"_s)
{
    return pageRow(id, "assistant", seq, int(seq),
                   { { "turn", QJsonObject { { "reply", "Here it is" }, { "plan", plan } } },
                     { "planState", state } });
}

QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

AgentOutput outputOf(const QJsonObject &plan)
{
    return AgentOutput::read(plan.value("output").toObject());
}

QString patchedState(const RecordedRequest &request)
{
    return request.json().value("planState").toString();
}

class ActPlanActionsTest : public ActTest
{
public:
    StubOpener opener;

    QList<RecordedRequest> patchesOf(const QString &id) const
    {
        return requestsTo("PATCH", "/api/agent/messages/" + id.toUtf8());
    }
};

TEST_F(ActPlanActionsTest, AnEmailOpensInTheMailAppAndIsRecordedDone)
{
    service.on(
        "PATCH", "/api/agent/messages/m-1",
        FakeReply::json(200,
                        QJsonObject { { "message",
                                        with(plannedRow("m-1", 1, emailPlan("x"), "done"),
                                             "doneInfo", QJsonObject { { "label", "Sent" } }) } }));
    startOn({ plannedRow("m-1", 1, emailPlan(QString(1800, u'a'))) });
    // The label made here, read the moment the plan is done: on a loaded machine the service's
    // own may already have replaced it by the time the wait below returns.
    std::optional<QString> madeHere;
    QObject::connect(model->messagesModel(), &QAbstractItemModel::dataChanged, model, [&] {
        const ActMessage *done = message("m-1");
        if (!madeHere && done && done->planState == PlanState::done && done->doneInfo)
            madeHere = done->doneInfo->label;
    });
    model->approve(u"m-1"_s, outputOf(emailPlan(QString(1800, u'a'))));
    EXPECT_TRUE(model->handingOff());
    EXPECT_EQ(model->mascotState(), MascotState::working);
    ASSERT_TRUE(waitUntil([&] { return message("m-1")->planState == PlanState::done; }));
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_TRUE(
        opener.opened().first().startsWith(u"mailto:ann@example.com?subject=Follow-up&body="_s));
    EXPECT_FALSE(model->toast()); // exactly 1800 characters: nothing copied

    EXPECT_EQ(madeHere, u"Opened in your mail app \u00B7 3:30 PM"_s);
    ASSERT_TRUE(waitUntil([&] { return patchesOf("m-1").size() == 1; }));
    EXPECT_EQ(patchedState(patchesOf("m-1").first()), u"done"_s);
    // The service's result without a confirmation keeps the one made here.
    ASSERT_TRUE(waitUntil([&] { return message("m-1")->doneInfo->label == u"Sent"_s; }));
    EXPECT_TRUE(message("m-1")->doneInfo->confirmation->startsWith(u"Your email to"_s));
    clock.advance(600ms);
    EXPECT_FALSE(model->handingOff());
}

TEST_F(ActPlanActionsTest, ALongEmailIsCopiedWholeAndItsLinkCut)
{
    const QString body = QString(1800, u'b') + u'Z';
    startOn({ plannedRow("m-1", 1, emailPlan(body)) });
    model->approve(u"m-1"_s, outputOf(emailPlan(body)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), body);
    EXPECT_EQ(model->toast(), u"Long draft: full text copied, paste it into the email"_s);
    ASSERT_TRUE(waitUntil([&] { return opener.opened().size() == 1; }));
    const QUrl link(opener.opened().first());
    const QString sent = QUrlQuery(link.query()).queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_EQ(sent.size(), 1800);
    EXPECT_FALSE(sent.contains(u'Z'));
}

TEST_F(ActPlanActionsTest, NoMailAppChangesNothing)
{
    opener.setStatus(3);
    startOn({ plannedRow("m-1", 1, emailPlan("Hi")) });
    model->approve(u"m-1"_s, outputOf(emailPlan("Hi")));
    ASSERT_TRUE(waitUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast(), u"Couldn\u2019t open your mail app. Copy the draft instead."_s);
    EXPECT_FALSE(model->toastIsError());
    EXPECT_EQ(message("m-1")->planState, PlanState::pending);
    EXPECT_FALSE(model->handingOff());
    settle();
    EXPECT_TRUE(patchesOf("m-1").isEmpty());
}

TEST_F(ActPlanActionsTest, ANoteIsSavedAndItsPlanRecordedEvenWithTheScreenGone)
{
    auto created = std::make_shared<LiveBody>();
    FakeReply held = FakeReply::liveEvents(created);
    held.headers = { { "Content-Type", "application/json" } };
    service.on("POST", "/api/notes", held);
    service.on("GET", "/api/notes/changes",
               FakeReply::json(200,
                               QJsonObject { { "notes", QJsonArray() },
                                             { "deletedIds", QJsonArray() },
                                             { "cursor", "c" },
                                             { "hasMore", false } }));
    startOn({ plannedRow("m-1", 1, notePlan()) });
    model->approve(u"m-1"_s, outputOf(notePlan()));
    EXPECT_EQ(model->workingId(), u"m-1"_s);
    ASSERT_TRUE(waitUntil([&] { return created->isOpen(); }));
    const QJsonObject sent = requestsTo("POST", "/api/notes").first().json();
    EXPECT_EQ(sent.value("tags").toArray(), (QJsonArray { "Vesko AI", "Act" }));
    EXPECT_TRUE(sent.value("id").toString().startsWith(u"note-"_s));

    // The screen goes while the note is being saved; the note exists once the reply comes.
    delete model.data();
    created->write(QJsonDocument(QJsonObject { { "note", QJsonObject { { "id", "note-saved" } } } })
                       .toJson(QJsonDocument::Compact));
    created->end();
    ASSERT_TRUE(waitUntil([&] { return patchesOf("m-1").size() == 1; }));
    const QJsonObject patch = patchesOf("m-1").first().json();
    EXPECT_EQ(patch.value("planState").toString(), u"done"_s);
    EXPECT_EQ(patch.value("doneInfo").toObject().value("noteId").toString(), u"note-saved"_s);
    EXPECT_EQ(patch.value("doneInfo").toObject().value("label").toString(),
              u"Saved to Notes \u00B7 3:30 PM"_s);
}

TEST_F(ActPlanActionsTest, AFailedNoteSaveSaysSo)
{
    service.on("POST", "/api/notes", FakeReply::json(500, QJsonObject { { "error", "nope" } }));
    startOn({ plannedRow("m-1", 1, notePlan()) });
    model->approve(u"m-1"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return !model->workingId(); }));
    EXPECT_EQ(model->toast(), u"Couldn\u2019t save the note. Try again."_s);
    EXPECT_EQ(message("m-1")->planState, PlanState::pending);
}

TEST_F(ActPlanActionsTest, ExecutionMergesTheServicesReply)
{
    struct Case
    {
        const char *name;
        QJsonObject reply;
        std::optional<PlanState> state;
        bool hasDoneInfo;
        QString text; // of the plan's output afterwards
    };
    QJsonObject edited = slackPlan();
    QJsonObject editedOutput = edited.value("output").toObject();
    editedOutput.insert("text", "Ships Tuesday");
    edited.insert("output", editedOutput);
    const Case cases[] = {
        { "the service's plan and result",
          with(plannedRow("m-1", 1, slackPlan(), "done"), "doneInfo",
               QJsonObject { { "label", "Posted" } }),
          PlanState::done, true, u"Ships Monday"_s },
        { "no plan state: done; no result: none; no plan: the executed output",
          QJsonObject { { "id", "m-1" } }, PlanState::done, false, u"Ships Tuesday"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.on("POST", "/api/agent/messages/m-1/execute",
                   FakeReply::json(200, QJsonObject { { "message", c.reply } }));
        startOn({ plannedRow("m-1", 1, slackPlan()) });
        model->approve(u"m-1"_s, outputOf(edited));
        EXPECT_EQ(model->workingId(), u"m-1"_s);
        EXPECT_EQ(model->mascotState(), MascotState::working);
        ASSERT_TRUE(waitUntil([&] { return !model->workingId(); }));
        EXPECT_EQ(message("m-1")->planState, c.state);
        EXPECT_EQ(message("m-1")->doneInfo.has_value(), c.hasDoneInfo);
        EXPECT_EQ(message("m-1")->turn->plan->output.as<SlackMessageOutput>()->text, c.text);
        EXPECT_FALSE(model->toast());
        EXPECT_EQ(requestsTo("POST", "/api/agent/messages/m-1/execute")
                      .last()
                      .json()
                      .value("output")
                      .toObject()
                      .value("text"),
                  u"Ships Tuesday"_s);
        delete model.data();
        model = new ActThreadModel(&clock);
    }
}

TEST_F(ActPlanActionsTest, ExecutionWaitsForItsTurnAndItsServerId)
{
    auto held = std::make_shared<LiveBody>();
    FakeReply slow = FakeReply::liveEvents(held);
    service.on("POST", "/api/notes", slow);
    startOn({ plannedRow("m-1", 1, slackPlan()), plannedRow("m-2", 2, notePlan()) });
    // A plan still being written has no server id yet.
    QList<ActMessage> list = model->messages();
    ActMessage unsaved = list.first();
    unsaved.id = u"act-local"_s;
    unsaved.serverId.reset();
    list.append(unsaved);
    model->setMessages(list);
    model->approve(u"act-local"_s, unsaved.turn->plan->output);
    EXPECT_EQ(model->toast(), u"Still saving this plan. Try again in a moment."_s);

    model->approve(u"m-2"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return held->isOpen(); }));
    model->approve(u"m-1"_s, outputOf(slackPlan()));
    EXPECT_EQ(model->workingId(), u"m-2"_s);
    settle();
    EXPECT_TRUE(requestsTo("POST", "/api/agent/messages/m-1/execute").isEmpty());
    held->drop();
}

TEST_F(ActPlanActionsTest, ExecutionFailures)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
        QString toast;
        bool isError;
        bool reloadsIntegrations;
        bool refreshesPlans;
    };
    const auto failure = [](int status, const char *code, const char *message) {
        return FakeReply::json(status, QJsonObject { { "code", code }, { "error", message } });
    };
    const Case cases[] = {
        { "a tool to connect", failure(400, "tool_not_connected", "Connect Slack first."),
          u"Connect Slack first."_s, true, true, false },
        { "handled before", failure(409, "not_pending", "Already done."),
          u"This plan was already handled."_s, false, false, true },
        { "another refusal", failure(422, "channel_archived", "That channel is archived."),
          u"That channel is archived."_s, true, false, false },
        { "no reply at all", FakeReply::raw("garbage"), QString(), true, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.on("POST", "/api/agent/messages/m-1/execute", c.reply);
        service.on("GET", "/api/agent/thread", page({ plannedRow("m-1", 1, slackPlan()) }));
        startOn({ plannedRow("m-1", 1, slackPlan()) });
        ASSERT_TRUE(waitUntil([&] { return integrations->loaded(); }));
        const qsizetype integrationLoads = requestsTo("GET", "/api/integrations").size();
        service.on("GET", "/api/agent/thread", page({ plannedRow("m-1", 1, slackPlan(), "done") }));
        const qsizetype pages = requestsTo("GET", "/api/agent/thread").size();

        model->approve(u"m-1"_s, outputOf(slackPlan()));
        ASSERT_TRUE(waitUntil([&] { return !model->workingId() && model->toast(); }));
        if (!c.toast.isEmpty())
            EXPECT_EQ(model->toast(), c.toast);
        EXPECT_EQ(model->toastIsError(), c.isError);
        if (c.reloadsIntegrations)
            EXPECT_TRUE(waitUntil(
                [&] { return requestsTo("GET", "/api/integrations").size() > integrationLoads; }));
        if (c.refreshesPlans) {
            ASSERT_TRUE(waitUntil([&] { return message("m-1")->planState == PlanState::done; }));
            EXPECT_EQ(requestsTo("GET", "/api/agent/thread").size(), pages + 1);
        } else {
            EXPECT_EQ(message("m-1")->planState, PlanState::pending);
        }
        delete model.data();
        model = new ActThreadModel(&clock);
    }
}

TEST_F(ActPlanActionsTest, CancellingIsLocalFirstAndTheReplyChangesNothing)
{
    service.on(
        "PATCH", "/api/agent/messages/m-1",
        FakeReply::json(
            200, QJsonObject { { "message", plannedRow("m-1", 1, notePlan(), "pending") } }));
    startOn({ plannedRow("m-1", 1, notePlan()) });
    model->cancelPlan(u"m-1"_s);
    EXPECT_EQ(message("m-1")->planState, PlanState::cancelled);
    ASSERT_TRUE(
        waitUntil([&] { return !requestsTo("PATCH", "/api/agent/messages/m-1").isEmpty(); }));
    settle();
    EXPECT_EQ(message("m-1")->planState, PlanState::cancelled);
    EXPECT_EQ(patchedState(requestsTo("PATCH", "/api/agent/messages/m-1").first()), u"cancelled"_s);
}

TEST_F(ActPlanActionsTest, CopyingADraftReadsBack)
{
    model->copyDraft(outputOf(notePlan(u"Decisions"_s)));
    EXPECT_EQ(model->toast(), u"Draft copied"_s);
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(ActPlanActionsTest, AToolTheServiceCannotConnectIsNotAvailableYet)
{
    startOn({});
    service.on(
        "POST", "/api/integrations/connect",
        FakeReply::json(400, QJsonObject { { "code", "not_configured" }, { "error", "No" } }));
    model->connectTool(ToolProvider::slack, false);
    ASSERT_TRUE(waitUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast(), u"Not available yet"_s);
    EXPECT_TRUE(model->toastIsError());
}

} // namespace
