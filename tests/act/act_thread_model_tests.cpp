#include "act_test_support.h"

#include <QSignalSpy>

using namespace vesko;
using namespace vesko::test;

namespace {

class ActThreadModelTest : public ActTest
{
};

TEST_F(ActThreadModelTest, AFurtherStartOnlyReloadsTheConnectedApps)
{
    startOn({ pageRow("a1", "assistant", 1, 0) });
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/api/integrations").size() == 1; }));
    EXPECT_EQ(model->composer()->focusRequest(), 1);
    EXPECT_EQ(requestsTo("GET", "/api/agent").size(), 1); // the warm-up
    EXPECT_EQ(model->scroll()->bottomRequest().animated, false);

    model->stop();
    model->start(store.get());
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/api/integrations").size() == 2; }));
    settle();
    EXPECT_EQ(requestsTo("GET", "/api/agent/thread").size(), 1);
    EXPECT_EQ(model->composer()->focusRequest(), 1);
    EXPECT_EQ(idsOf(model->messages()), QStringList { "a1" });
}

// The page answers only when the test says, after messages were sent meanwhile.
TEST_F(ActThreadModelTest, MessagesSentBeforeTheFirstPageStayAfterItOnce)
{
    auto body = std::make_shared<LiveBody>();
    FakeReply held = FakeReply::liveEvents(body);
    held.headers = { { "Content-Type", "application/json" } };
    service.on("GET", "/api/agent/thread", held);
    model->start(store.get());
    ASSERT_TRUE(waitUntil([&] { return body->isOpen(); }));

    model->turns()->sendText(u"first"_s);
    const QString first = lastUserId();
    agentReplies.append(FakeReply::events({ ackEvent({ first }), turnEvent("Sure.", "m-2") }));
    ASSERT_TRUE(waitUntil([&] { return model->turns()->phase() == ActTurnRunner::Phase::idle; }));
    model->turns()->sendText(u"second"_s);
    const QString second = lastUserId();
    ASSERT_TRUE(waitUntil([&] { return agentBatches().size() == 2; }));

    // The service stored the first message under its own id, naming ours as its client id, and
    // the answer under the id the stream gave; the second is not on the page.
    const QJsonArray rows { pageRow("a0", "assistant", 1, 0),
                            pageRow("m-1", "user", 2, 1, { { "clientId", first } }),
                            pageRow("m-2", "assistant", 3, 2) };
    body->write(QJsonDocument(QJsonObject { { "messages", rows }, { "hasMore", false } })
                    .toJson(QJsonDocument::Compact));
    body->end();
    ASSERT_TRUE(waitUntil([&] { return model->loaded(); }));

    const QStringList ids = idsOf(model->messages());
    EXPECT_EQ(ids.count(first), 1) << ids.join(u' ').toStdString();
    EXPECT_EQ(ids.first(), u"a0"_s);
    EXPECT_EQ(ids.last(), second);
    EXPECT_EQ(model->messages().size(), 4);
    // The page's copy of the first message is the one to react to and delete by.
    EXPECT_EQ(message(first)->serverId, u"m-1"_s);
    EXPECT_EQ(message(first)->seq, 2);
}

TEST_F(ActThreadModelTest, AFailedFirstPageIsAFailureNotAnEmptyThreadUntilAPageArrives)
{
    service.on("GET", "/api/agent/thread",
               FakeReply::json(500, QJsonObject { { "error", "Down for maintenance" } }));
    model->turns()->sendText(u"hello"_s);
    model->start(store.get());
    ASSERT_TRUE(waitUntil([&] { return model->loadFailed(); }));
    // Not loaded: the screen must not greet the user as in a new thread.
    EXPECT_FALSE(model->loaded());
    EXPECT_EQ(model->messages().size(), 1);
    EXPECT_FALSE(model->hasMore());
    EXPECT_FALSE(model->toast());
    EXPECT_FALSE(store->toast());

    // Activation tries again; the page arrives and the failure is gone.
    service.on("GET", "/api/agent/thread", page({ pageRow(u"m-1"_s, u"vesko"_s, 1, 0) }));
    model->refresh();
    ASSERT_TRUE(waitUntil([&] { return model->loaded(); }));
    EXPECT_FALSE(model->loadFailed());
    EXPECT_EQ(idsOf(model->messages()).first(), u"m-1"_s);
    EXPECT_EQ(model->messages().size(), 2);
    EXPECT_EQ(requestsTo("GET", "/api/agent/thread").size(), 2);
}

TEST_F(ActThreadModelTest, ShowingTheThreadAgainRetriesAFailedFirstPage)
{
    service.on("GET", "/api/agent/thread", FakeReply::json(503, QJsonObject()));
    model->start(store.get());
    ASSERT_TRUE(waitUntil([&] { return model->loadFailed(); }));
    service.on("GET", "/api/agent/thread", page({}));
    model->start(store.get());
    ASSERT_TRUE(waitUntil([&] { return model->loaded(); }));
    EXPECT_FALSE(model->loadFailed());
    EXPECT_EQ(model->composer()->focusRequest(), 1); // first-time work ran once
}

TEST_F(ActThreadModelTest, OlderPagesAndTheirRetryGate)
{
    startOn({ pageRow("a40", "assistant", 40, 40), pageRow("a41", "assistant", 41, 41) }, true);
    service.on("GET", "/api/agent/thread", FakeReply::json(500, QJsonObject()));

    model->loadOlder();
    EXPECT_TRUE(model->loadingOlder());
    ASSERT_TRUE(waitUntil([&] { return !model->loadingOlder(); }));
    EXPECT_TRUE(model->olderFailed());
    EXPECT_EQ(requestsTo("GET", "/api/agent/thread").last().query, "limit=40&before=40");

    // Within five seconds every call does nothing; the first after them asks again.
    clock.advance(4900ms);
    model->loadOlder();
    EXPECT_FALSE(model->loadingOlder());
    clock.advance(100ms);
    // A page of rows already held changes no message, but still moves the anchor and the flag.
    service.on("GET", "/api/agent/thread", page({ pageRow("a40", "assistant", 40, 40) }, false));
    QSignalSpy anchors(model->scroll(), &ActThreadScroll::scrollAnchorChanged);
    model->loadOlder();
    EXPECT_FALSE(model->olderFailed());
    ASSERT_TRUE(waitUntil([&] { return !model->loadingOlder(); }));
    EXPECT_EQ(idsOf(model->messages()), (QStringList { "a40", "a41" }));
    EXPECT_FALSE(model->hasMore());
    EXPECT_EQ(anchors.size(), 1);
    EXPECT_EQ(model->scroll()->scrollAnchor()->id, u"a40"_s);
}

TEST_F(ActThreadModelTest, OlderPagesNeedASequenceNumber)
{
    startOn({}, true);
    model->turns()->sendText(u"not on the service yet"_s);
    const qsizetype before = requestsTo("GET", "/api/agent/thread").size();
    model->loadOlder();
    EXPECT_FALSE(model->loadingOlder());
    settle();
    EXPECT_EQ(requestsTo("GET", "/api/agent/thread").size(), before);
}

TEST_F(ActThreadModelTest, ANewerToastReplacesAnOlderAndEachClearsItself)
{
    model->showToast(u"first"_s, true);
    clock.advance(1000ms);
    model->showToast(u"second"_s, false);
    EXPECT_EQ(model->toast(), u"second"_s);
    clock.advance(2500ms);
    EXPECT_EQ(model->toast(), u"second"_s);
    clock.advance(100ms);
    EXPECT_FALSE(model->toast());
    model->showToast(u"third"_s, true);
    clock.advance(2600ms);
    EXPECT_FALSE(model->toast());
    EXPECT_TRUE(model->toastIsError());
}

TEST_F(ActThreadModelTest, TheMascotHoldsAStateForAWhile)
{
    startOn({});
    auto stream = std::make_shared<LiveBody>();
    agentReplies.append(FakeReply::liveEvents(stream));
    model->turns()->sendText(u"hello"_s);
    EXPECT_EQ(model->mascotState(), MascotState::thinking); // at once from idle
    ASSERT_TRUE(waitUntil([&] { return stream->isOpen(); }));

    clock.advance(300ms);
    stream->write(errorEvent(u"no"_s));
    stream->end();
    ASSERT_TRUE(waitUntil([&] { return model->turns()->phase() == ActTurnRunner::Phase::idle; }));
    EXPECT_EQ(model->mascotState(), MascotState::thinking);
    clock.advance(899ms);
    EXPECT_EQ(model->mascotState(), MascotState::thinking);
    clock.advance(1ms);
    EXPECT_EQ(model->mascotState(), MascotState::idle);

    // Back to the shown state during the hold: the pending change is dropped.
    auto again = std::make_shared<LiveBody>();
    agentReplies.append(FakeReply::liveEvents(again));
    model->turns()->retryFailed();
    ASSERT_TRUE(waitUntil([&] { return again->isOpen(); }));
    again->write(errorEvent(u"no"_s));
    again->end();
    ASSERT_TRUE(waitUntil([&] { return model->turns()->phase() == ActTurnRunner::Phase::idle; }));
    agentReplies.append(FakeReply::stall());
    model->turns()->retryFailed();
    EXPECT_EQ(model->turns()->phase(), ActTurnRunner::Phase::thinking);
    clock.advance(5000ms);
    EXPECT_EQ(model->mascotState(), MascotState::thinking);
}

} // namespace
