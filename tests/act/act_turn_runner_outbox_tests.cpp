#include "act_test_support.h"

#include "act/act_message_rows.h"
#include "dictation/dictation_controller.h"

#include <QRegularExpression>

using namespace vesko;
using namespace vesko::test;

namespace {

// Drives agent turns whose streams the test writes event by event.
class ActOutboxTest : public ActTest
{
public:
    void SetUp() override
    {
        ActTest::SetUp();
        // What the screen said of each message at the moment the service received it.
        QObject::connect(
            &service, &FakeService::requestReceived, model, [this](const RecordedRequest &request) {
                if (request.method != "POST" || request.path != "/api/agent")
                    return;
                const QList<ActMessage> &shown = model->messages();
                for (const QJsonValue &item : request.json().value("messages").toArray()) {
                    const QString id = item.toObject().value("id").toString();
                    for (qsizetype i = 0; i < shown.size(); ++i) {
                        if (shown[i].id == id
                            && ActMessageRows::receiptLine(i, shown) == u"failed"_s)
                            m_sentAsFailed.append(id);
                    }
                }
            });
    }

    void acknowledge(qsizetype turn, const QStringList &ids)
    {
        m_streams.at(turn)->write(ackEvent(ids));
        for (const QString &id : ids)
            m_acked.insert(id, turn);
    }
    std::optional<ActReceipt> receipt(const QString &id) const
    {
        const ActMessage *found = message(id);
        return found ? found->receipt : std::nullopt;
    }
    bool queued(const QString &id) const
    {
        const auto &unsent = model->turns()->outbox().unsent;
        return std::any_of(unsent.cbegin(), unsent.cend(),
                           [&](const ActOutbox::Item &item) { return item.id == id; });
    }
    qsizetype fallbackCount() const
    {
        return std::count_if(
            model->messages().cbegin(), model->messages().cend(),
            [](const ActMessage &m) { return m.text == ActTurnRunner::kFallbackReply; });
    }

    // What every end of a turn must keep: each user message was acknowledged, or it waits in
    // the outbox with its receipt; none is sent again after its acknowledgement.
    void expectOutboxHeld()
    {
        EXPECT_TRUE(m_sentAsFailed.isEmpty())
            << "the service got " << qPrintable(m_sentAsFailed.join(u", "_s))
            << " while the screen said not delivered";
        const QList<QStringList> batches = agentBatches();
        for (auto it = m_acked.cbegin(); it != m_acked.cend(); ++it) {
            for (qsizetype later = it.value() + 1; later < batches.size(); ++later)
                EXPECT_FALSE(batches.at(later).contains(it.key()))
                    << qPrintable(it.key()) << " sent again in turn " << later;
        }
        for (const ActMessage &m : model->messages()) {
            if (m.role != ActMessage::Role::user)
                continue;
            if (m_acked.contains(m.id)) {
                EXPECT_FALSE(queued(m.id)) << qPrintable(m.id);
                EXPECT_TRUE(m.receipt == ActReceipt::delivered || m.receipt == ActReceipt::read)
                    << qPrintable(m.id);
            } else {
                EXPECT_TRUE(queued(m.id))
                    << qPrintable(m.id) << " is neither acknowledged nor queued";
                EXPECT_TRUE(m.receipt == ActReceipt::failed || m.receipt == ActReceipt::sending)
                    << qPrintable(m.id);
            }
        }
    }

    QHash<QString, qsizetype> m_acked;
    QStringList m_sentAsFailed;
};

struct TurnEnd
{
    const char *name;
    // Runs the turns and checks what the case shows besides the outbox's invariant.
    std::function<void(ActOutboxTest &)> script;
};

// The outbox over every way a turn can end, each row on a fresh service and model.
class ActTurnEndTest : public ActOutboxTest, public ::testing::WithParamInterface<TurnEnd>
{
};

TEST_P(ActTurnEndTest, KeepsEveryMessageAcknowledgedOrQueued)
{
    startOn({});
    GetParam().script(*this);
    if (model)
        expectOutboxHeld();
}

const TurnEnd kTurnEnds[] = {
    { "final turn",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.acknowledge(0, { a });
          t.m_streams.at(0)->write(replyEvent(u"Sure"_s) + turnEvent(u"Sure."_s, u"m-1"_s));
          t.m_streams.at(0)->end();
          ASSERT_TRUE(t.idle());
          EXPECT_EQ(t.receipt(a), ActReceipt::read);
          EXPECT_EQ(t.model->messages().last().serverId, u"m-1"_s);
      } },
    { "error before the acknowledgement, then a retry",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.m_streams.at(0)->write(errorEvent(u"busy"_s));
          ASSERT_TRUE(t.idle());
          EXPECT_EQ(t.receipt(a), ActReceipt::failed);
          EXPECT_EQ(t.fallbackCount(), 0);
          t.expectOutboxHeld();
          t.nextStream();
          t.model->turns()->retryFailed();
          t.model->turns()->retryFailed(); // already queued: not twice
          EXPECT_EQ(t.model->turns()->outbox().unsent.size(), 1);
          ASSERT_TRUE(t.turnStarted(2));
          EXPECT_EQ(t.agentBatches().at(1), QStringList { a });
          t.acknowledge(1, { a });
          t.m_streams.at(1)->write(turnEvent(u"Done."_s, u"m-1"_s));
          t.m_streams.at(1)->end();
          ASSERT_TRUE(t.idle());
          EXPECT_EQ(t.receipt(a), ActReceipt::read);
      } },
    { "error before the acknowledgement, then a new message",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.m_streams.at(0)->write(errorEvent(u"busy"_s));
          ASSERT_TRUE(t.idle());
          ASSERT_EQ(t.receipt(a), ActReceipt::failed);
          // The next send carries the failed message again, and its row says so.
          t.nextStream();
          t.model->turns()->sendText(u"two"_s);
          const QString b = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(2));
          EXPECT_EQ(t.agentBatches().at(1), (QStringList { a, b }));
          EXPECT_EQ(t.receipt(a), ActReceipt::sending);
          t.acknowledge(1, { a, b });
          t.m_streams.at(1)->write(turnEvent(u"Both."_s, u"m-1"_s));
          t.m_streams.at(1)->end();
          ASSERT_TRUE(t.idle());
          EXPECT_EQ(t.receipt(a), ActReceipt::read);
      } },
    { "connection dropped before the acknowledgement",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.m_streams.at(0)->drop();
          ASSERT_TRUE(t.idle());
          EXPECT_EQ(t.receipt(a), ActReceipt::failed);
      } },
    { "error after a full acknowledgement",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.acknowledge(0, { a });
          t.m_streams.at(0)->write(replyEvent(u"Wor"_s) + errorEvent(u"oops"_s));
          ASSERT_TRUE(t.idle());
          EXPECT_EQ(t.fallbackCount(), 1);
          EXPECT_FALSE(std::any_of(t.model->messages().cbegin(), t.model->messages().cend(),
                                   [](const ActMessage &m) { return m.streaming; }));
          EXPECT_EQ(t.receipt(a), ActReceipt::read);
      } },
    { "error after a partial acknowledgement",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.nextStream();
          t.model->turns()->sendText(u"two"_s); // interrupts: the next turn carries both
          const QString b = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(2));
          EXPECT_EQ(t.agentBatches().at(1), (QStringList { a, b }));
          t.acknowledge(1, { a });
          t.m_streams.at(1)->write(errorEvent(u"oops"_s));
          ASSERT_TRUE(t.idle());
          t.settle();
          // The rest waits for the user's retry instead of going out again at once.
          EXPECT_EQ(t.agentBatches().size(), 2);
          EXPECT_EQ(t.receipt(b), ActReceipt::failed);
          EXPECT_EQ(t.fallbackCount(), 1);
      } },
    { "error after an empty acknowledgement",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.acknowledge(0, {});
          t.m_streams.at(0)->write(errorEvent(u"oops"_s));
          ASSERT_TRUE(t.idle());
          t.settle();
          EXPECT_EQ(t.agentBatches().size(), 1);
          EXPECT_EQ(t.receipt(a), ActReceipt::failed);
          EXPECT_EQ(t.fallbackCount(), 1);
      } },
    { "stream ended without a turn",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.acknowledge(0, { a });
          t.m_streams.at(0)->write(replyEvent(u"Half"_s));
          t.m_streams.at(0)->end();
          ASSERT_TRUE(t.idle());
          EXPECT_EQ(t.fallbackCount(), 1);
          EXPECT_EQ(t.model->messages().last().text, ActTurnRunner::kFallbackReply);
      } },
    { "interrupted by a send after the acknowledgement",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.acknowledge(0, { a });
          t.m_streams.at(0)->write(replyEvent(u"Thinking about one"_s));
          ASSERT_TRUE(t.waitUntil(
              [&] { return t.model->turns()->phase() == ActTurnRunner::Phase::replying; }));
          t.nextStream();
          t.model->turns()->sendText(u"two"_s);
          const QString b = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(2));
          EXPECT_EQ(t.agentBatches().at(1), QStringList { b });
          // The cut turn's bubble went with it.
          EXPECT_EQ(std::count_if(t.model->messages().cbegin(), t.model->messages().cend(),
                                  [](const ActMessage &m) { return m.streaming; }),
                    0);
          t.acknowledge(1, { b });
          t.m_streams.at(1)->write(turnEvent(u"Both."_s, u"m-2"_s));
          t.m_streams.at(1)->end();
          ASSERT_TRUE(t.idle());
      } },
    { "stop before the acknowledgement sends again",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.nextStream();
          t.model->stop();
          ASSERT_TRUE(t.turnStarted(2));
          EXPECT_EQ(t.agentBatches().at(1), QStringList { a });
          t.acknowledge(1, { a });
          t.m_streams.at(1)->write(turnEvent(u"Done."_s, u"m-1"_s));
          t.m_streams.at(1)->end();
          ASSERT_TRUE(t.idle());
      } },
    { "stop after the acknowledgement ends the turn",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          t.acknowledge(0, { a });
          t.m_streams.at(0)->write(replyEvent(u"Work"_s));
          ASSERT_TRUE(t.waitUntil([&] { return t.model->messages().last().streaming; }));
          t.model->stop();
          ASSERT_TRUE(t.idle());
          t.settle();
          EXPECT_EQ(t.agentBatches().size(), 1);
          EXPECT_EQ(t.model->messages().last().id, a);
      } },
    { "released by its screen right after a send",
      [](ActOutboxTest &t) {
          t.nextStream();
          t.model->turns()->sendText(u"one"_s);
          const QString a = t.lastUserId();
          ASSERT_TRUE(t.turnStarted(1));
          auto again = t.nextStream();
          // The screen goes: it stops the model and lets go of it.
          t.model->stop();
          t.model->release();
          ASSERT_TRUE(t.turnStarted(2));
          ASSERT_TRUE(t.model);
          EXPECT_EQ(t.agentBatches().at(1), QStringList { a });
          t.acknowledge(1, { a });
          again->write(turnEvent(u"Done."_s, u"m-1"_s));
          again->end();
          // Once no turn runs, the model goes.
          ASSERT_TRUE(t.waitUntil([&] { return t.model.isNull(); }));
          EXPECT_EQ(t.agentBatches().size(), 2);
      } },
};

INSTANTIATE_TEST_SUITE_P(Ends, ActTurnEndTest, ::testing::ValuesIn(kTurnEnds),
                         [](const ::testing::TestParamInfo<TurnEnd> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"_"_s);
                             return name.toStdString();
                         });

TEST_F(ActOutboxTest, ABlankComposerSendsNothingAndLeavesDictationRunning)
{
    startOn({});
    DictationController dictation(&clock);
    model->composer()->setText(u"  \n\t "_s);
    model->turns()->submit(&dictation);
    EXPECT_TRUE(model->messages().isEmpty());
    model->composer()->setText(u"\n\n  Book it \n\n"_s);
    agentReplies.append(FakeReply::stall());
    model->turns()->submit(&dictation);
    ASSERT_EQ(model->messages().size(), 1);
    EXPECT_EQ(model->messages().first().text, u"Book it"_s);
    EXPECT_EQ(model->composer()->text(), QString());
    ASSERT_TRUE(waitUntil([&] { return agentBatches().size() == 1; }));
    EXPECT_EQ(requestsTo("POST", "/api/agent")
                  .first()
                  .json()
                  .value("messages")
                  .toArray()
                  .first()
                  .toObject()
                  .value("text"),
              u"Book it"_s);
    EXPECT_TRUE(
        QRegularExpression(u"^act-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s)
            .match(model->messages().first().id)
            .hasMatch());
}

TEST_F(ActOutboxTest, AGivenTextLeavesTheComposerAlone)
{
    startOn({ pageRow("a1", "assistant", 1, 0) });
    model->composer()->setText(u"half written"_s);
    model->reply(u"a1"_s);
    agentReplies.append(FakeReply::stall());
    model->turns()->sendText(u"chosen suggestion"_s);
    ASSERT_EQ(model->messages().size(), 2);
    EXPECT_FALSE(model->messages().last().replyTo);
    EXPECT_EQ(model->composer()->text(), u"half written"_s);
    EXPECT_TRUE(model->composer()->replyingTo());

    // A composer send takes the quote along and clears the composer.
    model->turns()->sendText(QString()); // blank given text: nothing
    EXPECT_EQ(model->messages().size(), 2);
    model->turns()->send(std::nullopt);
    EXPECT_EQ(model->messages().last().text, u"half written"_s);
    EXPECT_EQ(model->messages().last().replyTo->id, u"a1"_s);
    EXPECT_FALSE(model->composer()->replyingTo());
}

TEST_F(ActOutboxTest, WithoutAStoreAMessageWaitsInTheOutbox)
{
    model->turns()->sendText(u"offline thought"_s);
    EXPECT_EQ(model->turns()->outbox().unsent.size(), 1);
    EXPECT_FALSE(model->turns()->outbox().inFlight);
    EXPECT_EQ(model->turns()->phase(), ActTurnRunner::Phase::idle);

    startOn({});
    agentReplies.append(FakeReply::stall());
    model->turns()->sendText(u"now with a store"_s);
    ASSERT_TRUE(waitUntil([&] { return agentBatches().size() == 1; }));
    EXPECT_EQ(agentBatches().first().size(), 2);
}

} // namespace
