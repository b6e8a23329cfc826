#include "ask/ask_vesko_drawer_model.h"
#include "ask_fixture.h"
#include "dictation/dictation_controller.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace vesko;
using namespace vesko::test;

namespace {

class DrawerModelTest : public AskTest
{
protected:
    void SetUp() override
    {
        AskTest::SetUp();
        storeWithNotes({ meetingJson("n-1", "2026-03-04T10:00:00Z", "Design review"),
                         meetingJson("n-2", "2026-03-03T10:00:00Z", "Planning") });
        model = AskVeskoDrawerModel::model(store.get());
    }

    QStringList texts() const
    {
        QStringList list;
        for (const ChatMessage &message : model->messages())
            list.append(message.text);
        return list;
    }

    // Sends and waits until the answer settled.
    void ask(const QString &question)
    {
        model->chat()->setQuery(question);
        model->send(store.get());
        ASSERT_TRUE(waitUntil([&] { return !model->chat()->isAnswering(); }));
    }

    AskVeskoDrawerModel *model = nullptr;
};

TEST_F(DrawerModelTest, AQuestionStreamsItsAnswerIntoThePlaceholder)
{
    service.on(
        "POST", "/api/notes/n-1/chat",
        answerReply({ textEvent("The **answer** "), textEvent("arrives in pieces.") }, 20ms));
    EXPECT_EQ(texts(), QStringList { AskVeskoDrawerModel::kGreeting });

    model->chat()->setQuery("  What was decided?  ");
    model->send(store.get());
    // The greeting leaves with the first question; the placeholder thinks until text arrives.
    EXPECT_EQ(texts(), (QStringList { "What was decided?", "" }));
    EXPECT_TRUE(model->chat()->isAnswering());
    EXPECT_EQ(model->chat()->query(), "");
    EXPECT_EQ(model->chat()->phase(1), AssistantPhase::thinking);
    EXPECT_EQ(model->chat()->phase(0), AssistantPhase::settled);
    ASSERT_TRUE(waitUntil([&] { return !model->messages().last().text.isEmpty(); }));
    EXPECT_EQ(model->chat()->phase(1), AssistantPhase::streaming);
    ASSERT_TRUE(waitUntil([&] { return !model->chat()->isAnswering(); }));
    EXPECT_EQ(texts().last(), "The **answer** arrives in pieces.");
    EXPECT_EQ(model->chat()->phase(1), AssistantPhase::settled);

    // The request: the selected note's chat, text events only, the question alone.
    const RecordedRequest request = chatRequests().first();
    EXPECT_EQ(request.header("Accept"), "text/event-stream");
    const QJsonObject body = request.json();
    EXPECT_EQ(body.value("messages").toArray(),
              (QJsonArray { QJsonObject { { "role", "user" }, { "text", "What was decided?" } } }));
    EXPECT_FALSE(body.contains("persist"));
    EXPECT_FALSE(body.contains("noteIds"));
}

TEST_F(DrawerModelTest, FollowUpsCarryTheWholeChatButGreetings)
{
    // An answer that happens to start like the greeting stays out of later requests too.
    service.on("POST", "/api/notes/n-1/chat",
               answerReply({ textEvent("Hi! Ask me anything else.") }));
    ask("First?");
    service.on("POST", "/api/notes/n-1/chat", FakeReply::json(500, QJsonObject()));
    ask("Second?");
    EXPECT_TRUE(texts().last().startsWith("Sorry, I encountered an issue: "));
    EXPECT_TRUE(texts().last().endsWith(". Please try again."));
    service.on("POST", "/api/notes/n-1/chat", answerReply({ textEvent("   ") }));
    ask("Third?");
    EXPECT_EQ(texts().last(), AskVeskoDrawerModel::kNoAnswer);

    const QJsonArray sent = chatRequests().last().json().value("messages").toArray();
    QStringList roles;
    for (const QJsonValue &message : sent)
        roles.append(message.toObject().value("role").toString());
    EXPECT_EQ(roles, (QStringList { "user", "user", "assistant", "user" }));
    EXPECT_TRUE(sent.at(2).toObject().value("text").toString().startsWith("Sorry, I"));
}

TEST_F(DrawerModelTest, SendsThatDoNothing)
{
    // White space only: nothing happens, and the white space stays.
    model->chat()->setQuery("   ");
    model->send(store.get());
    EXPECT_EQ(model->chat()->query(), "   ");
    EXPECT_FALSE(model->chat()->isAnswering());

    // While an answer runs the composer keeps its text and nothing is queued.
    service.on("POST", "/api/notes/n-1/chat", answerReply({ textEvent("slow") }, 300ms));
    model->chat()->setQuery("One");
    model->send(store.get());
    model->chat()->setQuery("Two");
    model->send(store.get());
    EXPECT_EQ(model->chat()->query(), "Two");
    ASSERT_TRUE(waitUntil([&] { return !model->chat()->isAnswering(); }));
    EXPECT_EQ(chatRequests().size(), 1);

    // No note at all: a toast, no request, the question kept.
    VeskoUser other;
    other.id = "u-2";
    WorkspaceStore empty(other, QStringLiteral("t"), APIConfiguration { service.baseUrl() },
                         WorkspaceStore::Environment { &clock, defaults.get() });
    AskVeskoDrawerModel *lonely = AskVeskoDrawerModel::model(&empty);
    lonely->chat()->setQuery("Anything?");
    lonely->send(&empty);
    ASSERT_TRUE(empty.toast());
    EXPECT_EQ(empty.toast()->text, "Please select a note first");
    EXPECT_EQ(lonely->chat()->query(), "Anything?");
    EXPECT_EQ(chatRequests().size(), 1);
}

// A new chat cancels the answer: pieces already on their way reach nothing, neither the fresh
// greeting nor a question asked right after.
TEST_F(DrawerModelTest, ANewChatDropsTheOldAnswerEvenWhatWasQueued)
{
    service.on("POST", "/api/notes/n-1/chat",
               answerReply({ textEvent("old one "), textEvent("old two "), textEvent("old three") },
                           60ms));
    model->chat()->setQuery("Question?");
    model->send(store.get());
    ASSERT_TRUE(waitUntil([&] { return texts().last() == "old one "; }));
    model->newChat();
    EXPECT_FALSE(model->chat()->isAnswering());
    EXPECT_EQ(texts(), QStringList { AskVeskoDrawerModel::kGreeting });

    service.on("POST", "/api/notes/n-1/chat", answerReply({ textEvent("new") }, 200ms));
    model->chat()->setQuery("Another?");
    model->send(store.get());
    ASSERT_TRUE(waitUntil([&] { return !model->chat()->isAnswering(); }));
    EXPECT_EQ(texts(), (QStringList { "Another?", "new" }));
}

TEST_F(DrawerModelTest, CopyConfirmsForTwoSecondsAfterTheLastCopy)
{
    service.on("POST", "/api/notes/n-1/chat", answerReply({ textEvent("Answer one") }));
    ask("Q1");
    service.on("POST", "/api/notes/n-1/chat", answerReply({ textEvent("Answer two") }));
    ask("Q2");

    model->copyResponse(1, store.get());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Answer one");
    clock.advance(1500ms);
    model->copyResponse(3, store.get());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Answer two");
    EXPECT_EQ(store->toast()->text, "Response copied to clipboard");
    clock.advance(1500ms);
    EXPECT_EQ(model->chat()->copiedIndex(), 3);
    clock.advance(500ms);
    EXPECT_EQ(model->chat()->copiedIndex(), std::nullopt);

    // Outside the list: nothing, not even a toast.
    store->clearToast();
    model->copyResponse(9, store.get());
    EXPECT_FALSE(store->toast());
}

TEST_F(DrawerModelTest, FeedbackMarksStayByPositionAndThankOnce)
{
    // A mark on the greeting stays at position 0, which the first question then takes.
    model->toggleLike(0, store.get());
    EXPECT_EQ(store->toast()->text, "Thank you for your feedback!");
    store->clearToast();
    model->toggleDislike(0, store.get());
    EXPECT_TRUE(store->toast());
    EXPECT_EQ(model->chat()->liked(), QSet<int>());
    EXPECT_EQ(model->chat()->disliked(), QSet<int> { 0 });
    store->clearToast();
    model->toggleDislike(0, store.get());
    EXPECT_FALSE(store->toast());
    EXPECT_TRUE(model->chat()->disliked().isEmpty());

    model->toggleLike(0, store.get());
    service.on("POST", "/api/notes/n-1/chat", answerReply({ textEvent("A") }));
    ask("Q");
    EXPECT_EQ(model->chat()->liked(), QSet<int> { 0 });
    EXPECT_EQ(model->messages().at(0).role, ChatMessage::Role::user);
}

TEST_F(DrawerModelTest, OneModelPerStoreUntilItGoesAndAFreshChatForAnotherNote)
{
    EXPECT_EQ(AskVeskoDrawerModel::model(store.get()), model);
    service.on("POST", "/api/notes/n-1/chat", answerReply({ textEvent("A") }));
    ask("Q");

    // Choosing the selected note again changes nothing; choosing another starts anew.
    run(store->selectNote("n-1"));
    model->checkEpoch(store.get());
    EXPECT_EQ(texts().size(), 2);
    run(store->selectNote("n-2"));
    EXPECT_EQ(model->epoch(), 0);
    model->checkEpoch(store.get());
    EXPECT_EQ(model->epoch(), store->askConversationEpoch());
    EXPECT_EQ(texts(), QStringList { AskVeskoDrawerModel::kGreeting });
    EXPECT_EQ(model->contextTitle(), "Planning");

    QPointer<AskVeskoDrawerModel> gone(model);
    store.reset();
    EXPECT_TRUE(gone.isNull());
}

// Closing the drawer does not stop an answer: it completes with no view watching.
TEST_F(DrawerModelTest, TheAnswerOutlivesTheDrawer)
{
    service.on("POST", "/api/notes/n-1/chat",
               answerReply({ textEvent("Part one, "), textEvent("part two.") }, 50ms));
    model->chat()->setQuery("Q?");
    model->send(store.get());
    store->setAskDrawerOpen(false);
    ASSERT_TRUE(waitUntil([&] { return !model->chat()->isAnswering(); }));
    EXPECT_EQ(AskVeskoDrawerModel::model(store.get())->messages().last().text,
              "Part one, part two.");
}

} // namespace
