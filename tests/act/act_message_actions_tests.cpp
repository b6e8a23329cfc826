#include "act_test_support.h"

#include <QFileInfo>
#include <QTimer>

using namespace vesko;
using namespace vesko::test;

namespace {

class ActMessageActionsTest : public ActTest
{
public:
    QList<QJsonObject> patchBodies(const QString &id) const
    {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &request :
             requestsTo("PATCH", "/api/agent/messages/" + id.toUtf8()))
            bodies.append(request.json());
        return bodies;
    }
};

TEST_F(ActMessageActionsTest, ReactingTwiceTakesTheReactionBack)
{
    service.on("PATCH", "/api/agent/messages/a1", FakeReply::json(200, QJsonObject()));
    startOn({ pageRow("a1", "assistant", 1, 0, { { "reaction", "👍" } }) });
    // Part 0 starts from the older single reaction.
    model->react(u"a1"_s, 0, u"👍"_s);
    EXPECT_FALSE(message("a1")->reactions->contains(u"0"_s));
    model->react(u"a1"_s, 0, u"❤️"_s);
    model->react(u"a1"_s, 0, u"❤️"_s);
    ASSERT_TRUE(waitUntil([&] { return patchBodies("a1").size() == 3; }));
    const QList<QJsonObject> bodies = patchBodies("a1");
    EXPECT_TRUE(bodies.at(0).value("reaction").isNull());
    EXPECT_EQ(bodies.at(1).value("reaction").toString(), u"❤️"_s);
    EXPECT_TRUE(bodies.at(2).value("reaction").isNull());
    EXPECT_EQ(bodies.at(2).value("part").toInt(), 0);
}

TEST_F(ActMessageActionsTest, AFailedReactionRollsBackUnlessChosenAgain)
{
    auto held = std::make_shared<LiveBody>();
    FakeReply refusedLater = FakeReply::liveEvents(held);
    refusedLater.status = 500;
    QList<FakeReply> replies { FakeReply::json(500, QJsonObject()), refusedLater };
    service.on("PATCH", "/api/agent/messages/a1", [&replies](const RecordedRequest &) {
        return replies.isEmpty() ? FakeReply::json(200, QJsonObject()) : replies.takeFirst();
    });
    startOn({ pageRow("a1", "assistant", 1, 0) });
    model->react(u"a1"_s, 1, u"🎉"_s); // fails; the part shows what it sent: undone
    ASSERT_TRUE(waitUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast(), u"Couldn\u2019t save the reaction. Try again."_s);
    EXPECT_FALSE(message("a1")->reactions->contains(u"1"_s));

    model->react(u"a1"_s, 1, u"👀"_s);
    ASSERT_TRUE(waitUntil([&] { return held->isOpen(); }));
    model->react(u"a1"_s, 1, u"🔥"_s);
    held->end(); // fails after a newer choice: the newer one stays
    ASSERT_TRUE(
        waitUntil([&] { return requestsTo("PATCH", "/api/agent/messages/a1").size() == 3; }));
    settle(200ms);
    EXPECT_EQ(message("a1")->reactions->value(u"1"_s), u"🔥"_s);
}

// The service handles the first change late and answers it last; a change that reaches it
// meanwhile is handled at once. The reaction the user chose last is the one the service keeps.
TEST_F(ActMessageActionsTest, TwoQuickReactionsEndWithTheLastOnTheService)
{
    QJsonObject stored;
    int patches = 0;
    service.on("PATCH", "/api/agent/messages/a1", [&](const RecordedRequest &request) {
        const QJsonObject body = request.json();
        const auto handle = [&stored, body] {
            stored.insert(QString::number(body.value("part").toInt()), body.value("reaction"));
        };
        FakeReply reply = FakeReply::json(200, QJsonObject());
        if (++patches > 1) {
            handle();
            return reply;
        }
        QTimer::singleShot(250ms, &service, handle);
        reply.chunks.first().delay = 300ms;
        return reply;
    });
    startOn({ pageRow("a1", "assistant", 1, 0) });
    model->react(u"a1"_s, 0, u"❤️"_s);
    settle(5ms);
    model->react(u"a1"_s, 0, u"👍"_s);
    ASSERT_TRUE(waitUntil([&] { return patches == 2; }));
    settle(500ms);

    EXPECT_EQ(stored.value("0").toString(), u"👍"_s) << "the service keeps the newer reaction";
    EXPECT_EQ(message("a1")->reactions->value(u"0"_s), u"👍"_s);
    EXPECT_FALSE(model->toast().has_value());
}

TEST_F(ActMessageActionsTest, UnsettledMessagesTakeNoReactionOrQuote)
{
    startOn({});
    agentReplies.append(FakeReply::stall());
    model->turns()->sendText(u"still sending"_s);
    const QString id = lastUserId();
    model->react(id, 0, u"👍"_s);
    model->reply(id);
    EXPECT_FALSE(message(id)->reactions);
    EXPECT_FALSE(model->composer()->replyingTo());
    settle();
    EXPECT_TRUE(requestsTo("PATCH", "/api/agent/messages/" + id.toUtf8()).isEmpty());
}

TEST_F(ActMessageActionsTest, AFailedDeletionPutsTheMessageBackOnce)
{
    struct Case
    {
        const char *name;
        QString deleted;
        std::function<void(ActMessageActionsTest &)> meanwhile;
        QStringList expected;
    };
    const Case cases[] = {
        { "the first message returns to the top", u"u1"_s, {}, { "u1", "a2", "u3", "a4" } },
        { "after its predecessor", u"u3"_s, {}, { "u1", "a2", "u3", "a4" } },
        { "predecessor gone: at the top",
          u"u3"_s,
          [](ActMessageActionsTest &t) {
              QList<ActMessage> list = t.model->messages();
              list.removeIf([](const ActMessage &m) { return m.id == u"a2"_s; });
              t.model->setMessages(list);
          },
          { "u3", "u1", "a4" } },
        { "brought back meanwhile: once",
          u"u3"_s,
          [](ActMessageActionsTest &t) {
              t.service.on("GET", "/api/agent/thread",
                           page({ pageRow("u1", "user", 1, 0), pageRow("a2", "assistant", 2, 1),
                                  pageRow("u3", "user", 3, 2), pageRow("a4", "assistant", 4, 3) }));
              t.model->refresh();
              ASSERT_TRUE(t.waitUntil([&] { return t.message("u3") != nullptr; }));
          },
          { "u1", "a2", "u3", "a4" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The service refuses the deletion when the test says.
        auto held = std::make_shared<LiveBody>();
        FakeReply refused = FakeReply::liveEvents(held);
        refused.status = 500;
        service.on("DELETE", "/api/agent/messages/" + c.deleted.toUtf8(), refused);
        startOn({ pageRow("u1", "user", 1, 0), pageRow("a2", "assistant", 2, 1),
                  pageRow("u3", "user", 3, 2), pageRow("a4", "assistant", 4, 3) });
        model->reply(c.deleted);
        ASSERT_TRUE(model->composer()->replyingTo());
        model->deleteMessage(u"a2"_s); // the agent's words cannot be deleted
        EXPECT_TRUE(message("a2"));
        model->deleteMessage(c.deleted);
        EXPECT_FALSE(message(c.deleted));
        EXPECT_FALSE(
            model->composer()->replyingTo()); // the quote of a deleted message goes at once
        ASSERT_TRUE(waitUntil([&] { return held->isOpen(); }));
        if (c.meanwhile)
            c.meanwhile(*this);
        held->end();
        ASSERT_TRUE(waitUntil([&] { return model->toast().has_value(); }));
        EXPECT_EQ(idsOf(model->messages()), c.expected);
        delete model.data();
        model = new ActThreadModel(&clock);
        service.on("GET", "/api/agent/thread", page({}));
    }
}

TEST_F(ActMessageActionsTest, RefreshRunsOnlyWhenTheThreadIsQuiet)
{
    model->refresh(); // before a start
    startOn({ pageRow("a40", "assistant", 40, 0) }, true);
    const auto pages = [&] { return requestsTo("GET", "/api/agent/thread").size(); };
    EXPECT_EQ(pages(), 1);

    agentReplies.append(FakeReply::stall());
    model->turns()->sendText(u"busy"_s);
    model->refresh();
    settle();
    EXPECT_EQ(pages(), 1);
    model->stop();
    delete model.data();
    model = new ActThreadModel(&clock);

    // A page that only changes held messages updates them quietly.
    startOn({ pageRow("a40", "assistant", 40, 0), pageRow("a41", "assistant", 41, 1) }, true);
    model->scroll()->setAtBottom(false);
    const auto bottom = model->scroll()->bottomRequest();
    service.on("GET", "/api/agent/thread",
               page({ pageRow("a40", "assistant", 40, 0,
                              { { "reactions", QJsonObject { { "0", "👍" } } } }),
                      pageRow("a41", "assistant", 41, 1) },
                    false));
    model->refresh();
    model->refresh(); // one at a time
    ASSERT_TRUE(waitUntil([&] { return message("a40")->reactions.has_value(); }));
    EXPECT_EQ(model->scroll()->unseen(), 0);
    EXPECT_EQ(model->scroll()->bottomRequest(), bottom);
    EXPECT_FALSE(model->hasMore());
    EXPECT_EQ(requestsTo("GET", "/api/agent/thread").size(), 2 + 1);

    // With an older page loaded, the newest page's first message is not the first held one:
    // whether older messages exist stays as it was.
    model->scroll()->setAtBottom(true);
    ActMessage older;
    older.id = u"a10"_s;
    older.serverId = u"a10"_s;
    older.seq = 10;
    older.role = ActMessage::Role::vesko;
    QList<ActMessage> list = model->messages();
    list.prepend(older);
    model->setMessages(list);
    service.on("GET", "/api/agent/thread",
               page({ pageRow("a40", "assistant", 40, 0), pageRow("a41", "assistant", 41, 1),
                      pageRow("a42", "assistant", 42, 2) },
                    true));
    model->refresh();
    ASSERT_TRUE(waitUntil([&] { return message("a42") != nullptr; }));
    EXPECT_FALSE(model->hasMore());
}

TEST_F(ActMessageActionsTest, OpeningAnAttachment)
{
    StubOpener opener;
    service.on("GET", "/api/agent/attachments/att-1",
               FakeReply::text(200, "col1,col2\n", "text/csv"));
    service.on("GET", "/api/agent/attachments/att-2", FakeReply::json(404, QJsonObject()));
    const QJsonObject attachment { { "id", "att-1" },
                                   { "kind", "file" },
                                   { "name", "a:b/c.csv" },
                                   { "mime", "text/csv" },
                                   { "size", 10 } };
    QJsonObject missing = attachment;
    missing.insert("id", "att-2");
    startOn(
        { pageRow("u1", "user", 1, 0, { { "attachments", QJsonArray { attachment, missing } } }) });

    model->openAttachment(u"att-1"_s);
    ASSERT_TRUE(waitUntil([&] { return opener.opened().size() == 1; }));
    const QString path = opener.opened().first();
    EXPECT_TRUE(path.endsWith(u"/vesko-act-attachments/att-1/a-b-c.csv"_s)) << qPrintable(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "col1,col2\n");
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    settle();
    EXPECT_FALSE(model->toast());

    // No application takes it.
    opener.setStatus(3);
    model->openAttachment(u"att-1"_s);
    ASSERT_TRUE(waitUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast(), u"Couldn\u2019t open the attachment. Try again."_s);

    // The download fails.
    clock.advance(3000ms);
    opener.setStatus(0);
    model->openAttachment(u"att-2"_s);
    ASSERT_TRUE(waitUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(opener.opened().size(), 2) << qPrintable(opener.opened().join(u'|'));
}

} // namespace
