#include "act_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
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

class ActPlanRunnerTest : public ActTest
{
public:
    StubOpener opener;

    QList<RecordedRequest> patchesOf(const QString &id) const
    {
        return requestsTo("PATCH", "/api/agent/messages/" + id.toUtf8());
    }

    // The application quits and starts again: a new store and thread over the same folders, with
    // nothing of the old ones in memory.
    void restart(const QJsonArray &rows)
    {
        delete model.data();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        makeStore();
        model = new ActThreadModel(&clock);
        startOn(rows);
    }

    // A pass of the notes' changes that finds none.
    static FakeReply noNoteChanges()
    {
        return FakeReply::json(200,
                               QJsonObject { { "notes", QJsonArray() },
                                             { "deletedIds", QJsonArray() },
                                             { "cursor", "c" },
                                             { "hasMore", false } });
    }

    QString planNotesPath() const
    {
        return m_dir.filePath("support/Vesko/Accounts/u-1/act-plan-notes.json");
    }
    // The notes of plans that the account's folder holds as possibly saved, by plan, as a start
    // of the application reads them.
    QHash<QString, QString> recordedPlanNotes() const
    {
        QFile file(planNotesPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QHash<QString, QString> notes;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        for (const QJsonValue &entry : document.object().value("plans").toArray())
            notes.insert(entry["planId"].toString(), entry["noteId"].toString());
        return notes;
    }
    // The methods of the requests to the notes list from the `from`-th request on: "GET" looks
    // for the note, "POST" saves it.
    QStringList notesCalls(qsizetype from) const
    {
        QStringList methods;
        for (qsizetype i = from; i < service.requests().size(); ++i) {
            if (service.requests().at(i).path == "/api/notes")
                methods.append(QString::fromLatin1(service.requests().at(i).method));
        }
        return methods;
    }
};

TEST_F(ActPlanRunnerTest, AnEmailOpensInTheMailAppAndIsRecordedDone)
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
    model->plans()->approve(u"m-1"_s, outputOf(emailPlan(QString(1800, u'a'))));
    EXPECT_TRUE(model->plans()->handingOff());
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
    EXPECT_FALSE(model->plans()->handingOff());
}

TEST_F(ActPlanRunnerTest, ALongEmailIsCopiedWholeAndItsLinkCut)
{
    const QString body = QString(1800, u'b') + u'Z';
    startOn({ plannedRow("m-1", 1, emailPlan(body)) });
    model->plans()->approve(u"m-1"_s, outputOf(emailPlan(body)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), body);
    EXPECT_EQ(model->toast(), u"Long draft: full text copied, paste it into the email"_s);
    ASSERT_TRUE(waitUntil([&] { return opener.opened().size() == 1; }));
    const QUrl link(opener.opened().first());
    const QString sent = QUrlQuery(link.query()).queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_EQ(sent.size(), 1800);
    EXPECT_FALSE(sent.contains(u'Z'));
}

TEST_F(ActPlanRunnerTest, NoMailAppChangesNothing)
{
    opener.setStatus(3);
    startOn({ plannedRow("m-1", 1, emailPlan("Hi")) });
    model->plans()->approve(u"m-1"_s, outputOf(emailPlan("Hi")));
    ASSERT_TRUE(waitUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast(), u"Couldn\u2019t open your mail app. Copy the draft instead."_s);
    EXPECT_FALSE(model->toastIsError());
    EXPECT_EQ(message("m-1")->planState, PlanState::pending);
    EXPECT_FALSE(model->plans()->handingOff());
    settle();
    EXPECT_TRUE(patchesOf("m-1").isEmpty());
}

TEST_F(ActPlanRunnerTest, ANoteIsSavedAndItsPlanRecordedEvenWithTheScreenGone)
{
    auto created = std::make_shared<LiveBody>();
    FakeReply held = FakeReply::liveEvents(created);
    held.headers = { { "Content-Type", "application/json" } };
    service.on("POST", "/api/notes", held);
    service.on("GET", "/api/notes/changes", noNoteChanges());
    startOn({ plannedRow("m-1", 1, notePlan()) });
    model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
    EXPECT_EQ(model->plans()->runs().kindOf(u"m-1"_s), ActPlanRuns::Kind::savingNote);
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

TEST_F(ActPlanRunnerTest, AFailedNoteSaveSaysSo)
{
    service.on("POST", "/api/notes", FakeReply::json(500, QJsonObject { { "error", "nope" } }));
    startOn({ plannedRow("m-1", 1, notePlan()) });
    model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return !model->plans()->isRunning(u"m-1"_s); }));
    EXPECT_EQ(model->toast(), u"Couldn\u2019t save the note. Try again."_s);
    EXPECT_EQ(message("m-1")->planState, PlanState::pending);
}

TEST_F(ActPlanRunnerTest, ExecutionMergesTheServicesReply)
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
        model->plans()->approve(u"m-1"_s, outputOf(edited));
        EXPECT_EQ(model->plans()->runs().kindOf(u"m-1"_s), ActPlanRuns::Kind::executing);
        EXPECT_EQ(model->mascotState(), MascotState::working);
        ASSERT_TRUE(waitUntil([&] { return !model->plans()->isRunning(u"m-1"_s); }));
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

TEST_F(ActPlanRunnerTest, ExecutionWaitsForItsTurnAndItsServerId)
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
    model->plans()->approve(u"act-local"_s, unsaved.turn->plan->output);
    EXPECT_EQ(model->toast(), u"Still saving this plan. Try again in a moment."_s);

    model->plans()->approve(u"m-2"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return held->isOpen(); }));
    model->plans()->approve(u"m-1"_s, outputOf(slackPlan()));
    EXPECT_FALSE(model->plans()->isRunning(u"m-1"_s));
    EXPECT_TRUE(model->plans()->isRunning(u"m-2"_s));
    EXPECT_EQ(model->toast(), u"Another plan is still running. Try again when it\u2019s done."_s);
    EXPECT_FALSE(model->toastIsError());
    settle();
    EXPECT_TRUE(requestsTo("POST", "/api/agent/messages/m-1/execute").isEmpty());
    held->drop();
}

// Plans carried out side by side: each is carried out once, however the user clicks meanwhile
// and whichever ends first. Each row's first request to a plan's endpoint is held until the row
// lets it go; a request that follows is answered at once, and counted.
class ActPlanOverlapTest : public ActPlanRunnerTest
{
public:
    void SetUp() override
    {
        ActPlanRunnerTest::SetUp();
        held.insert("m-1", holdFirst("/api/agent/messages/m-1/execute"));
        held.insert("m-3", holdFirst("/api/agent/messages/m-3/execute"));
        held.insert("m-2", holdFirst("/api/notes"));
        service.on("GET", "/api/notes/changes", noNoteChanges());
        for (const char *id : { "m-2", "m-4" })
            service.on("PATCH", QByteArray("/api/agent/messages/") + id,
                       FakeReply::json(200, QJsonObject {}));
        startOn({ plannedRow("m-1", 1, slackPlan()), plannedRow("m-2", 2, notePlan()),
                  plannedRow("m-3", 3, slackPlan()), plannedRow("m-4", 4, emailPlan("Hi")) });
    }

    std::shared_ptr<LiveBody> holdFirst(const QByteArray &path)
    {
        auto body = std::make_shared<LiveBody>();
        auto first = std::make_shared<bool>(true);
        service.on("POST", path, [body, first, path](const RecordedRequest &) {
            if (!std::exchange(*first, false))
                return FakeReply::json(200, QJsonObject { { "message", QJsonObject() } });
            FakeReply reply = FakeReply::liveEvents(body);
            reply.headers = { { "Content-Type", "application/json" } };
            return reply;
        });
        return body;
    }

    void approve(const QString &id)
    {
        const ActMessage *found = message(id);
        ASSERT_TRUE(found);
        model->plans()->approve(id, found->turn->plan->output);
    }
    // The held request of that plan has arrived.
    bool arrived(const QString &id)
    {
        return waitUntil([&] { return held[id]->isOpen(); });
    }
    // Answers the held request of that plan, and waits for the plan to be done.
    void finish(const QString &id)
    {
        ASSERT_TRUE(arrived(id));
        const QJsonObject answer = id == u"m-2"_s
            ? QJsonObject { { "note", QJsonObject { { "id", "note-saved" } } } }
            : QJsonObject { { "message",
                              QJsonObject {
                                  { "id", id },
                                  { "planState", "done" },
                                  { "doneInfo", QJsonObject { { "label", "Done" } } } } } };
        held[id]->write(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        held[id]->end();
        ASSERT_TRUE(waitUntil([&] { return message(id)->planState == PlanState::done; }));
        ASSERT_TRUE(waitUntil([&] { return !model->plans()->isRunning(id); }));
    }

    // What reached the service for each plan.
    QMap<QString, qsizetype> carriedOut() const
    {
        return { { "m-1", requestsTo("POST", "/api/agent/messages/m-1/execute").size() },
                 { "m-2", requestsTo("POST", "/api/notes").size() },
                 { "m-3", requestsTo("POST", "/api/agent/messages/m-3/execute").size() },
                 { "m-4", patchesOf("m-4").size() } };
    }

    QHash<QString, std::shared_ptr<LiveBody>> held;
};

struct Overlap
{
    const char *name;
    std::function<void(ActPlanOverlapTest &)> script;
    QStringList carriedOut; // the plans the row carries out, each once
};

class ActPlanOverlapTable : public ActPlanOverlapTest, public ::testing::WithParamInterface<Overlap>
{
};

TEST_P(ActPlanOverlapTable, CarriesEachPlanOutOnce)
{
    GetParam().script(*this);
    settle(100ms);
    for (const QString &id : { u"m-1"_s, u"m-2"_s, u"m-3"_s, u"m-4"_s }) {
        EXPECT_EQ(carriedOut().value(id), GetParam().carriedOut.contains(id) ? 1 : 0)
            << qPrintable(id);
    }
    EXPECT_EQ(opener.opened().size(), GetParam().carriedOut.contains(u"m-4"_s) ? 1 : 0);
}

const Overlap kOverlaps[] = {
    { "execute, then a note that ends first",
      [](ActPlanOverlapTest &t) {
          t.approve(u"m-1"_s);
          ASSERT_TRUE(t.arrived(u"m-1"_s));
          t.approve(u"m-2"_s);
          ASSERT_TRUE(t.arrived(u"m-2"_s));
          EXPECT_TRUE(t.model->plans()->isRunning(u"m-1"_s)) << "still running for its card";
          t.finish(u"m-2"_s);
          EXPECT_TRUE(t.model->plans()->isRunning(u"m-1"_s)) << "the note ending left it running";
          t.approve(u"m-1"_s);
          t.settle();
          t.finish(u"m-1"_s);
      },
      { u"m-1"_s, u"m-2"_s } },
    { "a note, then an execution and the note again",
      [](ActPlanOverlapTest &t) {
          t.approve(u"m-2"_s);
          ASSERT_TRUE(t.arrived(u"m-2"_s));
          t.approve(u"m-1"_s);
          t.approve(u"m-2"_s);
          t.settle();
          EXPECT_FALSE(t.model->plans()->isRunning(u"m-1"_s));
          t.finish(u"m-2"_s);
          t.approve(u"m-1"_s);
          t.finish(u"m-1"_s);
      },
      { u"m-1"_s, u"m-2"_s } },
    { "execute, then the same plan and another",
      [](ActPlanOverlapTest &t) {
          t.approve(u"m-1"_s);
          ASSERT_TRUE(t.arrived(u"m-1"_s));
          t.approve(u"m-1"_s);
          EXPECT_FALSE(t.model->toast()) << "its own card is disabled: nothing to explain";
          t.approve(u"m-3"_s);
          EXPECT_EQ(t.model->toast(),
                    u"Another plan is still running. Try again when it\u2019s done."_s);
          t.settle();
          t.finish(u"m-1"_s);
          t.approve(u"m-3"_s);
          t.finish(u"m-3"_s);
      },
      { u"m-1"_s, u"m-3"_s } },
    { "the e-mail hand-off twice",
      [](ActPlanOverlapTest &t) {
          t.opener.hold(true);
          t.approve(u"m-4"_s);
          ASSERT_TRUE(t.waitUntil([&] { return t.opener.opened().size() == 1; }));
          t.approve(u"m-4"_s);
          t.settle(200ms);
          t.opener.hold(false);
          ASSERT_TRUE(
              t.waitUntil([&] { return t.message(u"m-4"_s)->planState == PlanState::done; }));
          ASSERT_TRUE(t.waitUntil([&] { return t.patchesOf(u"m-4"_s).size() == 1; }));
          t.clock.advance(600ms);
          EXPECT_FALSE(t.model->plans()->isRunning(u"m-4"_s));
      },
      { u"m-4"_s } },
};

INSTANTIATE_TEST_SUITE_P(Plans, ActPlanOverlapTable, ::testing::ValuesIn(kOverlaps),
                         [](const ::testing::TestParamInfo<Overlap> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"_"_s);
                             return name.toStdString();
                         });

TEST_F(ActPlanRunnerTest, ANoteIsSavedUnderOneIdForItsPlan)
{
    int attempts = 0;
    service.on("POST", "/api/notes", [&attempts](const RecordedRequest &) {
        // The first save is lost on its way back, though the service may have kept it.
        return ++attempts == 1 ? FakeReply::json(503, QJsonObject { { "error", "busy" } })
                               : FakeReply::json(200, QJsonObject {});
    });
    // Before saving again the runner looks whether the note is there; it is not.
    service.on("GET", "/api/notes",
               FakeReply::json(200, QJsonObject { { "notes", QJsonArray() } }));
    startOn({ plannedRow("m-1", 1, notePlan()), plannedRow("m-2", 2, notePlan()) });
    model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return !model->plans()->isRunning(u"m-1"_s) && model->toast(); }));
    ASSERT_EQ(message("m-1")->planState, PlanState::pending);
    model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return message("m-1")->planState == PlanState::done; }));
    // The thread shown again, with a new model: the same plan still saves the same note.
    delete model.data();
    model = new ActThreadModel(&clock);
    startOn({ plannedRow("m-1", 1, notePlan()), plannedRow("m-2", 2, notePlan()) });
    model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
    model->plans()->approve(u"m-2"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/api/notes").size() == 4; }));

    std::vector<std::string> ids;
    for (const RecordedRequest &request : requestsTo("POST", "/api/notes"))
        ids.push_back(request.json().value("id").toString().toStdString());
    EXPECT_TRUE(ids.at(0).starts_with("note-"));
    EXPECT_EQ(ids.at(1), ids.at(0));
    EXPECT_EQ(ids.at(2), ids.at(0));
    EXPECT_NE(ids.at(3), ids.at(0)) << "another plan, another note";
}

// The notes of the loopback service as a plan's note meets them, with versions. A save naming
// no version creates a note; over a note already kept it either replaces it (a service that
// takes such a save for the last word) or is refused with the kept copy. The first save can be
// spoilt the way a network spoils it, before or after the service kept the note.
class PlanNotes
{
public:
    enum class Unversioned { replaces, refused };
    enum class Loss { dropAfterKeeping, noAnswerAfterKeeping, malformedAfterKeeping, error500 };

    PlanNotes(FakeService &service, Unversioned unversioned)
        : m_unversioned(unversioned)
    {
        service.on("POST", "/api/notes",
                   [this](const RecordedRequest &request) { return save(request.json()); });
        service.on("GET", "/api/notes", [this](const RecordedRequest &) {
            return FakeReply::json(200, QJsonObject { { "notes", all() } });
        });
        service.on("GET", "/api/notes/changes", [this](const RecordedRequest &) {
            return FakeReply::json(200,
                                   QJsonObject { { "notes", all() },
                                                 { "deletedIds", QJsonArray() },
                                                 { "cursor", "c" },
                                                 { "hasMore", false } });
        });
    }

    std::optional<Loss> firstSaveLost;

    // Another client's save, made on the version it read.
    void editElsewhere(const QString &id, const QJsonObject &changes)
    {
        QJsonObject note = m_notes.value(id);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            note.insert(it.key(), it.value());
        keep(note);
    }
    void keep(QJsonObject note)
    {
        const QString id = note.value("id").toString();
        note.insert("version", m_notes.value(id).value("version").toInt() + 1);
        m_notes.insert(id, note);
    }
    QJsonObject note(const QString &id) const { return m_notes.value(id); }
    qsizetype count() const { return m_notes.size(); }
    int saves() const { return m_saves; }

private:
    QJsonArray all() const
    {
        QJsonArray notes;
        for (const QJsonObject &note : m_notes)
            notes.append(note);
        return notes;
    }

    FakeReply save(QJsonObject sent)
    {
        const bool first = m_saves++ == 0;
        if (first && firstSaveLost == Loss::error500)
            return FakeReply::json(500, QJsonObject { { "error", "Injected failure" } });
        const QJsonObject kept = m_notes.value(sent.value("id").toString());
        const bool unversioned = !sent.contains("baseVersion");
        if (!kept.isEmpty()
            && (unversioned ? m_unversioned == Unversioned::refused
                            : sent.value("baseVersion").toInt() != kept.value("version").toInt()))
            return FakeReply::json(409,
                                   QJsonObject { { "success", false },
                                                 { "code", "version_conflict" },
                                                 { "error", "Changed elsewhere" },
                                                 { "note", kept } });
        sent.remove("baseVersion");
        keep(sent);
        const QJsonObject answer { { "success", true },
                                   { "note", note(sent.value("id").toString()) } };
        if (!first || !firstSaveLost)
            return FakeReply::json(200, answer);
        switch (*firstSaveLost) {
        case Loss::dropAfterKeeping:
            return FakeReply::dropMidBody("{\"succ");
        case Loss::noAnswerAfterKeeping:
            return FakeReply::stall();
        case Loss::malformedAfterKeeping:
            return FakeReply::text(200, "{\"note\": <html>", "application/json");
        case Loss::error500:
            break;
        }
        return FakeReply::json(200, answer);
    }

    Unversioned m_unversioned;
    QHash<QString, QJsonObject> m_notes;
    int m_saves = 0;
};

// What another client added to the plan's note while the first save's answer was missing.
const QJsonObject kEditedElsewhere {
    { "title", "Decisions for Q3" },
    { "summary", "- Ship it\n- Budget moved to May" },
    { "keyPoints", QJsonArray { "Budget moved to May" } },
    { "actionItems",
      QJsonArray { QJsonObject { { "id", "a-1" }, { "text", "Call Bob" }, { "done", false } } } },
};

struct LostNoteSave
{
    const char *name;
    PlanNotes::Loss loss;
    bool kept; // the service kept the note before the failure
};

const LostNoteSave kLostNoteSaves[] = {
    { "dropped_after_keeping", PlanNotes::Loss::dropAfterKeeping, true },
    { "no_answer_after_keeping", PlanNotes::Loss::noAnswerAfterKeeping, true },
    { "malformed_after_keeping", PlanNotes::Loss::malformedAfterKeeping, true },
    { "error_500_kept_nothing", PlanNotes::Loss::error500, false },
};

void expectKeptEdits(const QJsonObject &kept)
{
    for (auto it = kEditedElsewhere.begin(); it != kEditedElsewhere.end(); ++it)
        EXPECT_EQ(kept.value(it.key()), it.value()) << qPrintable(it.key());
}

class ActPlanNoteRetryTable
    : public ActPlanRunnerTest,
      public ::testing::WithParamInterface<std::tuple<LostNoteSave, PlanNotes::Unversioned>>
{
};

// "Try again" after a save whose answer was lost lands on the note the first save may have made
// and never writes the plan's text over what was added to it since.
TEST_P(ActPlanNoteRetryTable, TryingAgainKeepsWhatWasAddedToTheNote)
{
    const auto &[lost, unversioned] = GetParam();
    PlanNotes notes(service, unversioned);
    notes.firstSaveLost = lost.loss;
    service.on("PATCH", "/api/agent/messages/m-1", FakeReply::json(200, QJsonObject {}));
    startOn({ plannedRow("m-1", 1, notePlan()) });

    model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return notes.saves() == 1; })) << "the note was never sent";
    if (lost.loss == PlanNotes::Loss::noAnswerAfterKeeping)
        clock.advance(31s); // the client stops waiting
    ASSERT_TRUE(waitUntil([&] { return !model->plans()->isRunning(u"m-1"_s); }))
        << "the first save never ended";
    ASSERT_EQ(model->toast(), u"Couldn\u2019t save the note. Try again."_s);
    ASSERT_EQ(message("m-1")->planState, PlanState::pending);
    const QString id = requestsTo("POST", "/api/notes").first().json().value("id").toString();
    ASSERT_EQ(notes.count(), lost.kept ? 1 : 0);
    if (lost.kept)
        notes.editElsewhere(id, kEditedElsewhere);

    model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] {
        return message("m-1")->planState == PlanState::done && !model->plans()->isRunning(u"m-1"_s);
    })) << "the plan was never saved";
    ASSERT_TRUE(message("m-1")->doneInfo);
    EXPECT_EQ(message("m-1")->doneInfo->noteId, id);
    EXPECT_EQ(notes.count(), 1) << "the note exists once";
    const QJsonObject kept = notes.note(id);
    if (lost.kept) {
        expectKeptEdits(kept);
        EXPECT_EQ(kept.value("version").toInt(), 2) << "nothing was written after the edit";
    } else {
        EXPECT_EQ(kept.value("title").toString(), u"Decisions"_s);
        EXPECT_EQ(kept.value("summary").toString(), u"- Ship it"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, ActPlanNoteRetryTable,
                         ::testing::Combine(::testing::ValuesIn(kLostNoteSaves),
                                            ::testing::Values(PlanNotes::Unversioned::replaces,
                                                              PlanNotes::Unversioned::refused)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) == PlanNotes::Unversioned::replaces
                                        ? "_on_a_service_that_replaces"
                                        : "_on_a_service_that_refuses");
                         });

// The same plan approved on a new screen after its note was saved from another one (whose plan
// state never reached the service): the note is found, not saved over.
TEST_F(ActPlanRunnerTest, ANewScreenFindsTheNoteItsPlanSaved)
{
    struct Case
    {
        const char *name;
        PlanNotes::Unversioned unversioned;
        bool storeHoldsIt;
        int saves; // that reached the service from the new screen
    };
    const Case cases[] = {
        // The store learns of the note as this case ends.
        { "the service refuses to replace it", PlanNotes::Unversioned::refused, false, 1 },
        { "the store already holds the note", PlanNotes::Unversioned::replaces, true, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlanNotes notes(service, c.unversioned);
        const QString id = ActPlanRuns().noteId(u"m-1"_s, u"m-1"_s);
        QJsonObject saved { { "id", id },
                            { "title", "Decisions" },
                            { "summary", "- Ship it" },
                            { "status", "ready" },
                            { "tags", QJsonArray { "Vesko AI", "Act" } } };
        notes.keep(saved);
        notes.editElsewhere(id, kEditedElsewhere);
        if (c.storeHoldsIt) {
            store->sync();
            ASSERT_TRUE(waitUntil([&] { return store->noteById(id) != nullptr; }));
        } else {
            ASSERT_FALSE(store->noteById(id));
        }
        service.on("PATCH", "/api/agent/messages/m-1", FakeReply::json(200, QJsonObject {}));
        startOn({ plannedRow("m-1", 1, notePlan()) });
        ASSERT_EQ(message("m-1")->serverId, u"m-1"_s);

        model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
        ASSERT_TRUE(waitUntil([&] {
            return message("m-1")->planState == PlanState::done
                && !model->plans()->isRunning(u"m-1"_s);
        })) << "the plan was never saved";
        EXPECT_EQ(message("m-1")->doneInfo->noteId, id);
        EXPECT_EQ(notes.saves(), c.saves);
        EXPECT_EQ(notes.count(), 1);
        expectKeptEdits(notes.note(id));
        EXPECT_EQ(notes.note(id).value("version").toInt(), 2);
        delete model.data();
        model = new ActThreadModel(&clock);
    }
}

struct Restart
{
    const char *name;
    PlanNotes::Loss loss;
    // The plan came in this run's stream, under an id of this thread's own, not from a page.
    bool streamed;
};

const Restart kRestarts[] = {
    { "after_the_answer_was_lost", PlanNotes::Loss::dropAfterKeeping, false },
    { "while_the_note_was_being_saved", PlanNotes::Loss::noAnswerAfterKeeping, false },
    { "for_a_plan_that_came_in_the_stream", PlanNotes::Loss::dropAfterKeeping, true },
};

class ActPlanNoteRestartTable : public ActPlanRunnerTest,
                                public ::testing::WithParamInterface<Restart>
{
};

// A save of a plan's note that may have reached the service is recorded in the account's folder
// before it goes out, so that "Try again" after the application started again (or after it quit
// in the middle of the save) looks for the note instead of posting over what was added to it.
TEST_P(ActPlanNoteRestartTable, TryingAgainAfterARestartLooksFirst)
{
    PlanNotes notes(service, PlanNotes::Unversioned::replaces);
    notes.firstSaveLost = GetParam().loss;
    service.on("PATCH", "/api/agent/messages/m-1", FakeReply::json(200, QJsonObject {}));
    const QJsonArray rows { plannedRow("m-1", 1, notePlan()) };
    QString planId = u"m-1"_s;
    if (GetParam().streamed) {
        startOn({});
        model->turns()->sendText(u"Save the decisions"_s);
        agentReplies.append(FakeReply::events(
            { ackEvent({ lastUserId() }), turnEvent(u"Here it is"_s, u"m-1"_s, notePlan()) }));
        ASSERT_TRUE(idle());
        planId = model->messages().last().id;
        ASSERT_NE(planId, u"m-1"_s);
        ASSERT_EQ(model->messages().last().serverId, u"m-1"_s);
    } else {
        startOn(rows);
    }

    model->plans()->approve(planId, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] { return notes.saves() == 1; })) << "the note was never sent";
    // Quitting in the middle of the save, the answer still on its way, is the other case.
    if (GetParam().loss == PlanNotes::Loss::dropAfterKeeping) {
        ASSERT_TRUE(waitUntil([&] { return !model->plans()->isRunning(planId); }));
    }
    const QString id = requestsTo("POST", "/api/notes").first().json().value("id").toString();
    const QHash<QString, QString> recorded { { u"m-1"_s, id } };
    EXPECT_EQ(recordedPlanNotes(), recorded);
    restart(rows);
    EXPECT_EQ(recordedPlanNotes(), recorded);
    notes.editElsewhere(id, kEditedElsewhere);

    const qsizetype before = service.requests().size();
    model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
    ASSERT_TRUE(waitUntil([&] {
        return message("m-1")->planState == PlanState::done && !model->plans()->isRunning(u"m-1"_s);
    })) << "the plan was never saved";
    EXPECT_EQ(message("m-1")->doneInfo->noteId, id);
    EXPECT_EQ(notesCalls(before), QStringList { u"GET"_s }) << "found, not posted over";
    EXPECT_EQ(notes.count(), 1);
    expectKeptEdits(notes.note(id));
    EXPECT_EQ(notes.note(id).value("version").toInt(), 2);
    EXPECT_TRUE(recordedPlanNotes().isEmpty()) << "the note is known to exist: nothing left";
    EXPECT_FALSE(QFile::exists(planNotesPath()));
}

INSTANTIATE_TEST_SUITE_P(Restarts, ActPlanNoteRestartTable, ::testing::ValuesIn(kRestarts),
                         [](const auto &info) { return std::string(info.param.name); });

// Only a failed save that may have reached the service makes the next try look first. One the
// service refused, and one that never left this machine, leave no mark: the next try posts at once.
TEST_F(ActPlanRunnerTest, OnlyASaveThatMayHaveArrivedIsLookedForNextTime)
{
    struct Case
    {
        const char *name;
        QString plan;
        std::optional<FakeReply> reply; // none: the service's port refuses connections
        bool mayExist;
    };
    const Case cases[] = {
        { "refused by the service", u"m-1"_s,
          FakeReply::json(400, QJsonObject { { "error", "Bad note" } }), false },
        { "never left the machine", u"m-2"_s, std::nullopt, false },
        { "its answer lost", u"m-3"_s, FakeReply::dropMidBody("{\"note\":"), true },
    };
    service.on("GET", "/api/notes",
               FakeReply::json(200, QJsonObject { { "notes", QJsonArray() } }));
    service.on("GET", "/api/notes/changes", noNoteChanges());
    startOn({ plannedRow("m-1", 1, notePlan()), plannedRow("m-2", 2, notePlan()),
              plannedRow("m-3", 3, notePlan()) });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.on("PATCH", "/api/agent/messages/" + c.plan.toUtf8(),
                   FakeReply::json(200, QJsonObject {}));
        if (c.reply)
            service.on("POST", "/api/notes", *c.reply);
        else
            service.setRefusingConnections(true);
        const qsizetype first = service.requests().size();
        model->plans()->approve(c.plan, outputOf(notePlan()));
        ASSERT_TRUE(waitUntil([&] { return !model->plans()->isRunning(c.plan); }));
        ASSERT_EQ(message(c.plan)->planState, PlanState::pending);
        EXPECT_EQ(notesCalls(first), c.reply ? QStringList { u"POST"_s } : QStringList());
        EXPECT_EQ(recordedPlanNotes().contains(c.plan), c.mayExist);

        service.setRefusingConnections(false);
        service.on("POST", "/api/notes", FakeReply::json(200, QJsonObject {}));
        const qsizetype before = service.requests().size();
        model->plans()->approve(c.plan, outputOf(notePlan()));
        ASSERT_TRUE(waitUntil([&] {
            return message(c.plan)->planState == PlanState::done
                && !model->plans()->isRunning(c.plan);
        })) << "the plan was never saved";
        EXPECT_EQ(notesCalls(before),
                  c.mayExist ? (QStringList { u"GET"_s, u"POST"_s }) : QStringList { u"POST"_s });
        EXPECT_FALSE(recordedPlanNotes().contains(c.plan));
    }
}

// The record is read leniently: an entry that does not read costs only itself, and a file that
// does not read at all is replaced by the next save.
TEST_F(ActPlanRunnerTest, ADamagedRecordOfPlanNotesCostsOnlyItself)
{
    const QString id = ActPlanRuns().noteId(u"m-1"_s, u"m-1"_s);
    struct Case
    {
        const char *name;
        QByteArray text;
        bool looksFirst;
    };
    const Case cases[] = {
        { "one entry damaged",
          "{\"plans\":[{\"planId\":7},\"x\",{\"planId\":\"m-1\",\"noteId\":\"" + id.toUtf8()
              + "\"}]}",
          true },
        { "not JSON", "{\"plans\":[{\"planId\":\"m-1\",", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlanNotes notes(service, PlanNotes::Unversioned::replaces);
        service.on("PATCH", "/api/agent/messages/m-1", FakeReply::json(200, QJsonObject {}));
        QDir().mkpath(QFileInfo(planNotesPath()).path());
        QFile file(planNotesPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        restart({ plannedRow("m-1", 1, notePlan()) });

        const qsizetype before = service.requests().size();
        model->plans()->approve(u"m-1"_s, outputOf(notePlan()));
        ASSERT_TRUE(waitUntil([&] {
            return message("m-1")->planState == PlanState::done
                && !model->plans()->isRunning(u"m-1"_s);
        })) << "the plan was never saved";
        EXPECT_EQ(notesCalls(before),
                  c.looksFirst ? (QStringList { u"GET"_s, u"POST"_s }) : QStringList { u"POST"_s });
        EXPECT_EQ(notes.count(), 1);
        EXPECT_FALSE(QFile::exists(planNotesPath())) << "done: nothing left to record";
    }
}

TEST_F(ActPlanRunnerTest, ExecutionFailures)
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

        model->plans()->approve(u"m-1"_s, outputOf(slackPlan()));
        ASSERT_TRUE(
            waitUntil([&] { return !model->plans()->isRunning(u"m-1"_s) && model->toast(); }));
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

TEST_F(ActPlanRunnerTest, CancellingIsLocalFirstAndTheReplyChangesNothing)
{
    service.on(
        "PATCH", "/api/agent/messages/m-1",
        FakeReply::json(
            200, QJsonObject { { "message", plannedRow("m-1", 1, notePlan(), "pending") } }));
    startOn({ plannedRow("m-1", 1, notePlan()) });
    model->plans()->cancelPlan(u"m-1"_s);
    EXPECT_EQ(message("m-1")->planState, PlanState::cancelled);
    ASSERT_TRUE(
        waitUntil([&] { return !requestsTo("PATCH", "/api/agent/messages/m-1").isEmpty(); }));
    settle();
    EXPECT_EQ(message("m-1")->planState, PlanState::cancelled);
    EXPECT_EQ(patchedState(requestsTo("PATCH", "/api/agent/messages/m-1").first()), u"cancelled"_s);
}

TEST_F(ActPlanRunnerTest, CopyingAnOutputReadsBack)
{
    model->plans()->copyOutput(outputOf(notePlan(u"Decisions"_s)));
    EXPECT_EQ(model->toast(), u"Draft copied"_s);
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(ActPlanRunnerTest, AToolTheServiceCannotConnectIsNotAvailableYet)
{
    startOn({});
    service.on(
        "POST", "/api/integrations/connect",
        FakeReply::json(400, QJsonObject { { "code", "not_configured" }, { "error", "No" } }));
    model->plans()->connectTool(ToolProvider::slack, false);
    ASSERT_TRUE(waitUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast(), u"Not available yet"_s);
    EXPECT_TRUE(model->toastIsError());
}

} // namespace
