#include "act_test_support.h"

using namespace vesko;
using namespace vesko::test;

namespace {

class ActThreadScrollTest : public ActTest
{
};

TEST_F(ActThreadScrollTest, UnseenCountsAssistantMessagesBelowTheLastSeen)
{
    startOn({ pageRow("a1", "assistant", 1, 0), pageRow("u2", "user", 2, 1),
              pageRow("a3", "assistant", 3, 2) });
    model->scroll()->setAtBottom(false);
    QList<ActMessage> list = model->messages();
    for (const auto &[id, role] :
         { std::pair { "a4", ActMessage::Role::vesko }, std::pair { "u5", ActMessage::Role::user },
           std::pair { "a6", ActMessage::Role::vesko } }) {
        ActMessage added;
        added.id = QString::fromLatin1(id);
        added.role = role;
        list.append(added);
    }
    const auto request = model->scroll()->bottomRequest();
    model->setMessages(list);
    EXPECT_EQ(model->scroll()->unseen(), 2);
    EXPECT_EQ(model->scroll()->bottomRequest(), request);

    model->scroll()->markSeen();
    EXPECT_EQ(model->scroll()->unseen(), 0);
    // Nothing seen yet: every assistant message counts.
    model->setMessages({});
    model->scroll()->markSeen();
    model->setMessages(list);
    EXPECT_EQ(model->scroll()->unseen(), 4);

    // At the bottom: a streaming last message scrolls without animation, a finished one with.
    model->scroll()->setAtBottom(true);
    list.last().streaming = true;
    model->setMessages(list);
    EXPECT_FALSE(model->scroll()->bottomRequest().animated);
    EXPECT_EQ(model->scroll()->unseen(), 0);
    list.last().streaming = false;
    const int serial = model->scroll()->bottomRequest().serial;
    model->setMessages(list);
    EXPECT_TRUE(model->scroll()->bottomRequest().animated);
    EXPECT_EQ(model->scroll()->bottomRequest().serial, serial + 1);
}

TEST_F(ActThreadScrollTest, JumpingToAQuoteRevealsAndHighlightsIt)
{
    startOn({ pageRow("a1", "assistant", 1, 0), pageRow("u2", "user", 2, 1) });
    model->jumpToQuote(u"a1"_s);
    const int first = model->scroll()->revealRequest()->serial;
    clock.advance(1000ms);
    model->jumpToQuote(u"a1"_s);
    EXPECT_EQ(model->scroll()->revealRequest()->id, u"a1"_s);
    EXPECT_NE(model->scroll()->revealRequest()->serial, first);
    clock.advance(1000ms);
    EXPECT_EQ(model->scroll()->highlightedId(), u"a1"_s);
    clock.advance(400ms);
    EXPECT_FALSE(model->scroll()->highlightedId());

    model->jumpToQuote(u"gone"_s);
    EXPECT_EQ(model->toast(), u"That message is further back in your conversation."_s);
}

} // namespace
