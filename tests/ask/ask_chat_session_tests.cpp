#include "ask/ask_chat_session.h"
#include "platform/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesko;
using namespace std::chrono_literals;

namespace {

ChatMessage message(ChatMessage::Role role, const QString &text)
{
    ChatMessage made;
    made.role = role;
    made.text = text;
    return made;
}

const ChatMessage question = message(ChatMessage::Role::user, "Q");
const ChatMessage empty = message(ChatMessage::Role::assistant, "");
const ChatMessage answer = message(ChatMessage::Role::assistant, "A");

} // namespace

TEST(AskChatSession, OnlyTheLastAnswerWhileAnsweringThinksOrStreams)
{
    struct Case
    {
        const char *name;
        QList<ChatMessage> shown;
        bool answering;
        int index;
        AssistantPhase phase;
    };
    const QList<Case> cases = {
        { "empty answer", { question, empty }, true, 1, AssistantPhase::thinking },
        { "growing answer", { question, answer }, true, 1, AssistantPhase::streaming },
        { "the question", { question, answer }, true, 0, AssistantPhase::settled },
        { "done", { question, answer }, false, 1, AssistantPhase::settled },
        { "before the list", { question, empty }, true, -1, AssistantPhase::settled },
        { "after the list", { question, empty }, true, 2, AssistantPhase::settled },
    };
    ManualClock clock;
    for (const Case &c : cases) {
        AskChatSession chat(&clock);
        if (c.answering)
            chat.beginAnswer(c.shown);
        else
            chat.setMessages(c.shown);
        EXPECT_EQ(chat.phase(c.index), c.phase) << c.name;
    }
}

TEST(AskChatSession, AQuestionGoesOutAndTheComposerEmpties)
{
    ManualClock clock;
    AskChatSession chat(&clock);
    QSignalSpy canSend(&chat, &AskChatSession::canSendChanged);
    chat.setQuery("  ");
    EXPECT_FALSE(chat.canSend());
    chat.setQuery("Q");
    EXPECT_TRUE(chat.canSend());

    // No dictation runs: the send happens at once.
    int sent = 0;
    chat.send([&] { ++sent; });
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(chat.isSending());

    chat.beginAnswer({ question, empty });
    EXPECT_EQ(chat.query(), "");
    EXPECT_TRUE(chat.isAnswering());
    EXPECT_FALSE(chat.canSend());
    chat.setQuery("next");
    EXPECT_FALSE(chat.canSend());
    chat.abandon();
    EXPECT_TRUE(chat.isAnswering());
    chat.stop();
    EXPECT_FALSE(chat.isAnswering());
    EXPECT_TRUE(chat.canSend());
    EXPECT_EQ(canSend.size(), 3);
}

TEST(AskChatSession, MarksOnAnswers)
{
    ManualClock clock;
    AskChatSession chat(&clock);
    chat.setMessages({ question, answer });

    EXPECT_EQ(chat.copyResponse(2), AskChatSession::CopyResult::skipped);
    EXPECT_EQ(chat.copyResponse(-1), AskChatSession::CopyResult::skipped);
    EXPECT_EQ(chat.copiedIndex(), std::nullopt);
    EXPECT_EQ(chat.copyResponse(1), AskChatSession::CopyResult::copied);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A");
    EXPECT_EQ(chat.copiedIndex(), 1);
    clock.advance(1999ms);
    EXPECT_EQ(chat.copiedIndex(), 1);
    clock.advance(1ms);
    EXPECT_EQ(chat.copiedIndex(), std::nullopt);

    EXPECT_TRUE(chat.toggleLike(1));
    EXPECT_TRUE(chat.toggleDislike(1));
    EXPECT_EQ(chat.liked(), QSet<int>());
    EXPECT_EQ(chat.disliked(), QSet<int> { 1 });
    EXPECT_FALSE(chat.toggleDislike(1));
    EXPECT_TRUE(chat.disliked().isEmpty());
    chat.toggleLike(0);
    chat.clearFeedback();
    EXPECT_TRUE(chat.liked().isEmpty());
}
