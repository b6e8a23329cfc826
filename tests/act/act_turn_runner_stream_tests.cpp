#include "act_test_support.h"

using namespace vesko;
using namespace vesko::test;

namespace {

class ActReplyStreamTest : public ActTest
{
public:
    // Sends a message on a fresh thread and waits for its turn's stream.
    QString sendAndOpen(const QString &text = u"Plan my week"_s)
    {
        nextStream();
        model->turns()->sendText(text);
        const QString id = lastUserId();
        EXPECT_TRUE(turnStarted(m_streams.size()));
        return id;
    }
    LiveBody &stream() { return *m_streams.last(); }
    qsizetype countWhere(const std::function<bool(const ActMessage &)> &test) const
    {
        return std::count_if(model->messages().cbegin(), model->messages().cend(), test);
    }
};

TEST_F(ActReplyStreamTest, ABubbleBecomesTheFinalMessageWhereItStands)
{
    startOn({ pageRow("u0", "user", 1, 0) });
    const QString sent = sendAndOpen();
    stream().write(ackEvent({ sent }));
    ASSERT_TRUE(waitUntil([&] { return message(sent)->receipt == ActReceipt::delivered; }));

    clock.advance(2000ms);
    const QDateTime bubbleTime = clock.now();
    stream().write(replyEvent(u"Looking"_s));
    ASSERT_TRUE(waitUntil([&] { return model->messages().last().streaming; }));
    const ActMessage bubble = model->messages().last();
    EXPECT_EQ(model->turns()->phase(), ActTurnRunner::Phase::replying);
    EXPECT_EQ(model->mascotState(), MascotState::thinking);
    EXPECT_EQ(message(sent)->receipt, ActReceipt::read);
    EXPECT_FALSE(bubble.planPending);

    stream().write(planStartedEvent());
    ASSERT_TRUE(waitUntil([&] { return model->messages().last().planPending; }));
    EXPECT_EQ(model->turns()->phase(), ActTurnRunner::Phase::drafting);
    EXPECT_EQ(model->mascotState(), MascotState::working);

    clock.advance(3000ms);
    stream().write(turnEvent(u"Here is the note."_s, u"m-9"_s, notePlan()));
    stream().end();
    ASSERT_TRUE(idle());
    const ActMessage final = model->messages().last();
    EXPECT_EQ(final.id, bubble.id);
    EXPECT_EQ(final.at, bubbleTime);
    EXPECT_EQ(final.serverId, u"m-9"_s);
    EXPECT_EQ(final.text, u"Here is the note."_s);
    EXPECT_FALSE(final.streaming);
    EXPECT_FALSE(final.planPending);
    EXPECT_EQ(final.planState, PlanState::pending);
    ASSERT_TRUE(final.turn && final.turn->plan);
    EXPECT_EQ(model->messages().size(), 3);
}

TEST_F(ActReplyStreamTest, RepliesResetsAndPlansInTheirOrder)
{
    startOn({});
    const QString sent = sendAndOpen();
    stream().write(ackEvent({ sent }));
    // A plan announced before any reply: the next bubble is born pending.
    stream().write(planStartedEvent());
    settle();
    EXPECT_EQ(model->turns()->phase(), ActTurnRunner::Phase::thinking);
    stream().write(replyEvent(u"first"_s));
    ASSERT_TRUE(waitUntil([&] { return countWhere([](auto &m) { return m.streaming; }) == 1; }));
    EXPECT_TRUE(model->messages().last().planPending);
    EXPECT_EQ(model->turns()->phase(), ActTurnRunner::Phase::drafting);

    // A reset takes the working bubble back and thinks again.
    stream().write(replyResetEvent());
    ASSERT_TRUE(waitUntil([&] { return countWhere([](auto &m) { return m.streaming; }) == 0; }));
    EXPECT_EQ(model->turns()->phase(), ActTurnRunner::Phase::thinking);

    // Two replies without a reset: two bubbles; the final message replaces only the second.
    stream().write(replyEvent(u"one"_s) + replyEvent(u"two"_s));
    ASSERT_TRUE(waitUntil([&] { return countWhere([](auto &m) { return m.streaming; }) == 2; }));
    EXPECT_FALSE(model->messages().last().planPending);
    stream().write(turnEvent(u"Final words"_s, u"m-3"_s));
    stream().end();
    ASSERT_TRUE(idle());
    const QList<ActMessage> &list = model->messages();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1).text, u"one"_s);
    EXPECT_TRUE(list.at(1).streaming);
    EXPECT_EQ(list.at(2).text, u"Final words"_s);
    EXPECT_FALSE(list.at(2).planState);
}

TEST_F(ActReplyStreamTest, AFinalTurnWithoutABubbleIsAppendedNow)
{
    startOn({});
    const QString sent = sendAndOpen();
    clock.advance(5000ms);
    stream().write(ackEvent({ sent }) + turnEvent(u"Done"_s, u"m-1"_s));
    stream().end();
    ASSERT_TRUE(idle());
    ASSERT_EQ(model->messages().size(), 2);
    EXPECT_EQ(model->messages().last().at, clock.now());
    EXPECT_TRUE(model->messages().last().id.startsWith(u"act-"_s));
    EXPECT_NE(model->messages().last().id, sent);
}

TEST_F(ActReplyStreamTest, OutputWaitsWhileTheUserTypes)
{
    startOn({});
    const QString sent = sendAndOpen();
    stream().write(ackEvent({ sent }));
    ASSERT_TRUE(waitUntil([&] { return message(sent)->receipt == ActReceipt::delivered; }));

    model->composer()->setText(u"and also"_s);
    model->composer()->setLastKeyAt(clock.monotonic() - 1000ms);
    stream().write(replyEvent(u"bubble"_s) + turnEvent(u"final"_s, u"m-1"_s));
    stream().end();
    settle(200ms);
    EXPECT_EQ(model->messages().size(), 1);
    // Polled every 0.2 s: the bubble comes at the first look past 1.5 s since the last key.
    clock.advance(200ms);
    settle();
    clock.advance(200ms);
    settle();
    EXPECT_EQ(model->messages().size(), 1);
    clock.advance(200ms);
    ASSERT_TRUE(waitUntil([&] { return model->messages().size() == 2; }));
    // The final message waited behind it, and merges as soon as nothing holds it.
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->messages().last().text, u"final"_s);
}

TEST_F(ActReplyStreamTest, ABlankTextHoldsNothing)
{
    startOn({});
    const QString sent = sendAndOpen();
    model->composer()->setText(u"   \n"_s);
    model->composer()->noteKeyPress();
    stream().write(ackEvent({ sent }) + replyEvent(u"bubble"_s));
    ASSERT_TRUE(waitUntil([&] { return model->messages().size() == 2; }));
}

TEST_F(ActReplyStreamTest, StoppingDuringTheHoldWithdrawsTheBubble)
{
    startOn({});
    const QString sent = sendAndOpen();
    stream().write(ackEvent({ sent }) + replyEvent(u"bubble"_s));
    ASSERT_TRUE(waitUntil([&] { return model->messages().size() == 2; }));
    model->composer()->setText(u"typing"_s);
    model->composer()->noteKeyPress();
    stream().write(replyEvent(u"held"_s));
    settle(100ms);
    model->stop();
    ASSERT_TRUE(idle());
    // The working bubble goes with the turn; the held reply never comes.
    EXPECT_EQ(model->messages().size(), 1);
    EXPECT_EQ(message(sent)->receipt, ActReceipt::read);
    EXPECT_FALSE(model->toast());
    EXPECT_FALSE(store->toast());
}

TEST_F(ActReplyStreamTest, TheServicesErrorTextIsNeverShown)
{
    startOn({});
    sendAndOpen();
    stream().write(errorEvent(u"internal: stack trace here"_s));
    ASSERT_TRUE(idle());
    for (const ActMessage &m : model->messages())
        EXPECT_FALSE(m.text.contains(u"stack trace"_s));
    EXPECT_FALSE(model->toast());
    EXPECT_FALSE(store->toast());
}

TEST_F(ActReplyStreamTest, TheRequestCarriesTheBatchNotesAndZone)
{
    startOn({ pageRow("a1", "assistant", 1, 0) });
    model->composer()->toggleAttached(u"note-7"_s);
    model->reply(u"a1"_s);
    model->composer()->setText(u"about this"_s);
    nextStream();
    model->turns()->send(std::nullopt);
    ASSERT_TRUE(turnStarted(1));
    const QJsonObject body = requestsTo("POST", "/api/agent").first().json();
    EXPECT_EQ(body.value("noteIds").toArray(), QJsonArray { "note-7" });
    EXPECT_FALSE(body.value("timeZone").toString().isEmpty());
    const QJsonObject item = body.value("messages").toArray().first().toObject();
    EXPECT_EQ(item.value("replyTo").toString(), u"a1"_s);
    EXPECT_EQ(item.value("text").toString(), u"about this"_s);
    EXPECT_EQ(requestsTo("POST", "/api/agent").first().header("Accept"), "text/event-stream");
}

} // namespace
