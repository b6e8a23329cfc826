#include "ask/ask_vesko_tab_model.h"
#include "ask_fixture.h"
#include "model/note_content.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

using namespace vesko;
using namespace vesko::test;
using DateRange = AskScopeFilter::DateRange;
using Mode = AskVeskoTabModel::Mode;

namespace {

class TabModelTest : public AskTest
{
protected:
    void SetUp() override
    {
        AskTest::SetUp();
        model = std::make_unique<AskVeskoTabModel>(defaults.get(), &clock);
    }

    void TearDown() override
    {
        model.reset();
        AskTest::TearDown();
    }

    QStringList texts() const
    {
        QStringList list;
        for (const ChatMessage &message : model->messages())
            list.append(message.text);
        return list;
    }

    std::unique_ptr<AskVeskoTabModel> model;
};

// --- Filters ------------------------------------------------------------------------------

TEST_F(TabModelTest, OneFilterDropdownOpensAtATime)
{
    model->toggleDropdown(AskVeskoTabModel::Dropdown::meeting);
    model->toggleDropdown(AskVeskoTabModel::Dropdown::date);
    EXPECT_EQ(model->openDropdown(), AskVeskoTabModel::Dropdown::date);
    model->toggleDropdown(AskVeskoTabModel::Dropdown::date);
    EXPECT_EQ(model->openDropdown(), std::nullopt);
}

TEST_F(TabModelTest, TheModeComesBackOnlyWhenStoredExactly)
{
    for (const auto &[stored, mode] :
         std::initializer_list<std::pair<QVariant, Mode>> { { "act", Mode::act },
                                                            { "ACT", Mode::ask },
                                                            { "ask", Mode::ask },
                                                            { QVariant(), Mode::ask },
                                                            { 3, Mode::ask } }) {
        if (stored.isValid())
            defaults->setValue(AskVeskoTabModel::kModeKey, stored);
        else
            defaults->remove(AskVeskoTabModel::kModeKey);
        const AskVeskoTabModel made(defaults.get(), &clock);
        EXPECT_EQ(made.mode(), mode) << stored.toString().toStdString();
        EXPECT_EQ(made.toggleMode(), mode);
    }
}

// --- Local answers ------------------------------------------------------------------------

TEST_F(TabModelTest, ALocalAnswerOverNoMeetingsNamesTheChosenFilters)
{
    const QList<Note> notes = notesOf({
        meetingJson("a", "2026-03-04T10:00:00Z", "Sync"),
        meetingJson("b", "2026-03-03T10:00:00Z", "Standup"),
    });
    AskLocalAnswers::Filters filters = model->localAnswerFilters(notes);
    EXPECT_EQ(filters.dateRange, "Last 30 days");
    EXPECT_EQ(filters.meetings, std::nullopt);
    EXPECT_EQ(filters.participants, std::nullopt);

    model->scope()->setDateRange(DateRange::allTime);
    model->scope()->setSelectedMeetingIds({ "b" });
    model->scope()->setSelectedParticipants({ "Sam" });
    filters = model->localAnswerFilters(notes);
    EXPECT_EQ(AskLocalAnswers::answer("x", {}, filters),
              "No meetings found matching your current filter (All time \u2022 Standup \u2022 "
              "Sam). Try adjusting your filters.");
}

// --- Asking -------------------------------------------------------------------------------

class TabStreamTest : public TabModelTest
{
protected:
    void SetUp() override
    {
        TabModelTest::SetUp();
        storeWithNotes({ meetingJson("n-1", "2026-03-04T10:00:00Z", "Design review", { "Ann" }),
                         meetingJson("n-2", "2026-03-03T10:00:00Z", "Planning", { "Bo" }),
                         meetingJson("old", "2025-03-03T10:00:00Z", "Old one") });
    }

    void ask(const QString &question)
    {
        model->sendText(question, store.get());
        ASSERT_TRUE(waitUntil([&] { return !model->isStreaming(); }));
    }
};

TEST_F(TabStreamTest, TheRequestFollowsTheFiltersAndTheConversation)
{
    service.on("POST", "/api/notes/all/chat",
               answerReply({ conversationEvent("conv-7"), textEvent("Both.") }));
    model->chat()->setQuery("  Compare them  ");
    model->send(store.get());
    EXPECT_EQ(texts(), (QStringList { "Compare them", "" }));
    EXPECT_EQ(model->chat()->query(), "");
    ASSERT_TRUE(waitUntil([&] { return !model->isStreaming(); }));
    EXPECT_EQ(model->conversationId(), "conv-7");
    QJsonObject body = chatRequests().last().json();
    EXPECT_EQ(body.value("noteIds").toArray(), (QJsonArray { "n-1", "n-2" }));
    EXPECT_EQ(body.value("persist"), true);
    EXPECT_FALSE(body.contains("conversationId"));
    EXPECT_EQ(body.value("scope").toObject(),
              (QJsonObject { { "dateRange", "Last 30 days" },
                             { "meetingIds", QJsonArray() },
                             { "participants", QJsonArray() } }));

    // One meeting in scope: its own path, and the conversation continues.
    service.on("POST", "/api/notes/n-2/chat", answerReply({ textEvent("Just that one.") }));
    model->scope()->toggleMeeting("n-2");
    ask("And this one?");
    body = chatRequests().last().json();
    EXPECT_EQ(chatRequests().last().path, "/api/notes/n-2/chat");
    EXPECT_EQ(body.value("conversationId"), "conv-7");
    EXPECT_EQ(body.value("messages").toArray().size(), 3);

    // One meeting out of range: "all", with no note list at all.
    model->scope()->setSelectedMeetingIds({ "old" });
    ask("And the old one?");
    EXPECT_EQ(chatRequests().last().path, "/api/notes/all/chat");
    EXPECT_FALSE(chatRequests().last().json().contains("noteIds"));
}

TEST_F(TabStreamTest, AFinishedAnswerIsLabelledWithItsThinkingTime)
{
    service.on("POST", "/api/notes/all/chat",
               answerReply({ textEvent("Part one. "), textEvent("Part two.") }, 100ms));
    model->sendText("what did we decide about the launch plan", store.get());
    EXPECT_EQ(model->assistantPhase(1), AssistantPhase::thinking);
    ASSERT_TRUE(waitUntil([&] { return !texts().last().isEmpty(); }));
    EXPECT_EQ(model->assistantPhase(1), AssistantPhase::streaming);
    EXPECT_EQ(model->statusLabel(1), AskLocalAnswers::reasoningLabel(texts().first(), 1, 0));
    clock.advance(2500ms);
    ASSERT_TRUE(waitUntil([&] { return !model->isStreaming(); }));
    EXPECT_EQ(texts().last(), "Part one. Part two.");
    EXPECT_EQ(model->messages().last().statusLabel, "Thought 3s");
    EXPECT_EQ(model->assistantPhase(1), AssistantPhase::settled);
    EXPECT_EQ(model->statusLabel(0), "Thought 1s");
    EXPECT_EQ(model->statusLabel(7), "");
}

TEST_F(TabStreamTest, AStaleConversationIsAskedAgainOnceWithoutIt)
{
    service.on("POST", "/api/notes/all/chat",
               answerReply({ conversationEvent("conv-1"), textEvent("First.") }));
    ask("first question here");
    ASSERT_EQ(model->conversationId(), "conv-1");

    // 404 for the stored conversation: asked again without it, and the new one is kept.
    int calls = 0;
    service.on("POST", "/api/notes/all/chat", [&](const RecordedRequest &request) {
        if (++calls == 1 || request.json().contains("conversationId"))
            return FakeReply::json(404, QJsonObject { { "error", "Not found" } });
        return answerReply({ conversationEvent("conv-2"), textEvent("Fresh.") });
    });
    ask("second question here");
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(chatRequests().last().json().contains("conversationId"));
    EXPECT_EQ(texts().last(), "Fresh.");
    EXPECT_EQ(model->conversationId(), "conv-2");

    // Not found again without it: the local answer, and no conversation.
    service.on("POST", "/api/notes/all/chat",
               FakeReply::json(404, QJsonObject { { "error", "Not found" } }));
    const qsizetype before = chatRequests().size();
    model->sendText("one more question", store.get());
    ASSERT_TRUE(advanceAfterAnswers(before + 2, AskVeskoTabModel::kLocalAnswerDelay));
    ASSERT_TRUE(waitUntil([&] { return !model->isStreaming(); }));
    EXPECT_EQ(chatRequests().size(), before + 2);
    EXPECT_EQ(model->conversationId(), std::nullopt);
    EXPECT_TRUE(texts().last().startsWith("Based on your meetings ("));
    EXPECT_FALSE(store->toast());
}

TEST_F(TabStreamTest, FailuresAndEmptyAnswersEndInTheLocalAnswerAfterAWait)
{
    // Only white space: after 1.2 s the local answer, labelled.
    service.on("POST", "/api/notes/all/chat", answerReply({ textEvent("  \n ") }));
    model->sendText("what topics came up", store.get());
    ASSERT_TRUE(advanceAfterAnswers(1, 1100ms));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->isStreaming());
    clock.advance(100ms);
    ASSERT_TRUE(waitUntil([&] { return !model->isStreaming(); }));
    EXPECT_TRUE(texts().last().startsWith("The following major topics were discussed"));
    EXPECT_TRUE(model->messages().last().statusLabel.has_value());

    // A dropped connection after some text: the error hook (offline here), then the local
    // answer in place of the partial text; no toast.
    service.on("POST", "/api/notes/all/chat", FakeReply::dropMidBody(textEvent("Partial")));
    model->sendText("Numbers?", store.get());
    ASSERT_TRUE(advanceAfterAnswers(2, AskVeskoTabModel::kLocalAnswerDelay));
    ASSERT_TRUE(waitUntil([&] { return !model->isStreaming(); }));
    EXPECT_TRUE(store->isOffline());
    EXPECT_FALSE(store->toast());
    EXPECT_TRUE(texts().last().startsWith("Based on your meetings ("));
}

// A cancelled answer writes nothing, not even events that were already waiting for it: no stale
// text in the new chat, no stale conversation for its next question.
TEST_F(TabStreamTest, ANewChatDropsTheOldAnswerEvenWhatWasQueued)
{
    service.on(
        "POST", "/api/notes/all/chat",
        answerReply({ textEvent("old "), conversationEvent("conv-old"), textEvent("more") }, 80ms));
    model->sendText("first question here", store.get());
    ASSERT_TRUE(waitUntil([&] { return texts().last() == "old "; }));
    model->newChat();
    EXPECT_FALSE(model->isStreaming());
    EXPECT_TRUE(model->messages().isEmpty());
    waitUntil([] { return false; }, 400ms);
    EXPECT_TRUE(model->messages().isEmpty());
    EXPECT_EQ(model->conversationId(), std::nullopt);

    service.on("POST", "/api/notes/all/chat", answerReply({ textEvent("new") }));
    ask("second question here");
    EXPECT_FALSE(chatRequests().last().json().contains("conversationId"));
    EXPECT_EQ(texts(), (QStringList { "second question here", "new" }));
    // The composer takes the focus once the new chat is drawn.
    const int focus = model->focusRequest();
    model->newChat();
    clock.advance(50ms);
    EXPECT_EQ(model->focusRequest(), focus + 1);
}

TEST_F(TabStreamTest, SendsThatDoNothing)
{
    model->chat()->setQuery("   ");
    model->send(store.get());
    EXPECT_TRUE(model->messages().isEmpty());
    service.on("POST", "/api/notes/all/chat", answerReply({ textEvent("slow") }, 300ms));
    model->sendText("first", store.get());
    model->chat()->setQuery("kept");
    model->send(store.get());
    EXPECT_EQ(model->chat()->query(), "kept");
    EXPECT_EQ(model->messages().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return !model->isStreaming(); }));
    EXPECT_EQ(chatRequests().size(), 1);
}

// --- Conversation actions -----------------------------------------------------------------

class TabActionsTest : public TabStreamTest
{
protected:
    void SetUp() override
    {
        TabStreamTest::SetUp();
        service.on("POST", "/api/notes/all/chat", answerReply({ textEvent("Answer one") }));
        ask("Question one");
        service.on("POST", "/api/notes/all/chat", answerReply({ textEvent("Answer two") }));
        ask(QString(60, u'q'));
    }
};

TEST_F(TabActionsTest, CopyShareAndToastsKeepTheirTimes)
{
    model->setMenuOpenIndex(3);
    model->copyResponse(3);
    EXPECT_EQ(model->menuOpenIndex(), std::nullopt);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Answer two");
    EXPECT_EQ(model->toast(), "Copied to clipboard");
    clock.advance(1000ms);
    model->copyResponse(3);
    clock.advance(1500ms);
    EXPECT_EQ(model->chat()->copiedIndex(), 3);
    clock.advance(500ms);
    EXPECT_EQ(model->chat()->copiedIndex(), std::nullopt);

    model->setMenuOpenIndex(1);
    model->shareResponse(1, "https://vesko.example");
    EXPECT_EQ(model->menuOpenIndex(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "https://vesko.example/?tab=ask\n\n\"Answer one\"");
    EXPECT_EQ(model->sharedIndex(), 1);
    clock.advance(2000ms);
    EXPECT_EQ(model->sharedIndex(), std::nullopt);

    // A newer toast replaces the older one, and the older one's timer clears nothing.
    model->showToast("First", 2);
    clock.advance(1000ms);
    model->showToast("Second", 2);
    clock.advance(1500ms);
    EXPECT_EQ(model->toast(), "Second");
    clock.advance(500ms);
    EXPECT_EQ(model->toast(), std::nullopt);

    model->copyResponse(9);
    EXPECT_EQ(model->chat()->copiedIndex(), std::nullopt);
}

TEST_F(TabActionsTest, RatingsAndDeletedTurnsStayLocal)
{
    model->toggleDislike(1);
    model->toggleLike(1);
    EXPECT_EQ(model->chat()->liked(), QSet<int> { 1 });
    EXPECT_TRUE(model->chat()->disliked().isEmpty());
    model->toggleLike(1);
    EXPECT_TRUE(model->chat()->liked().isEmpty());
    model->toggleLike(42);
    EXPECT_EQ(model->chat()->liked(), QSet<int> { 42 });

    const qsizetype requests = service.requests().size();
    model->deleteTurn(3);
    EXPECT_EQ(texts(), (QStringList { "Question one", "Answer one" }));
    model->deleteTurn(0);
    EXPECT_EQ(texts(), QStringList { "Answer one" });
    model->deleteTurn(0);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(model->chat()->liked(), QSet<int> { 42 });
    EXPECT_EQ(service.requests().size(), requests);
}

TEST_F(TabActionsTest, AnExportBecomesANoteAndOpensIt)
{
    EXPECT_EQ(model->exportedNote(1, *store).title, "Ask Vesko: Question one");
    EXPECT_EQ(model->exportedNote(3, *store).title, "Ask Vesko: " + QString(45, u'q'));
    EXPECT_EQ(model->exportedNote(0, *store).title, "Ask Vesko Insights");
    model->deleteTurn(2);
    EXPECT_EQ(model->exportedNote(2, *store).title, "Ask Vesko Insights");

    store->setWorkspaceTab(WorkspaceStore::WorkspaceTab::ask);
    model->exportToNotes(1, store.get());
    ASSERT_TRUE(waitUntil([&] { return store->selectedNoteId().has_value(); }));
    const QJsonObject saved = requestsTo(service, "POST", "/api/notes").last().json();
    EXPECT_TRUE(QRegularExpression("^note-1772636400000-[0-9a-z]{5}$")
                    .match(saved.value("id").toString())
                    .hasMatch())
        << saved.value("id").toString().toStdString();
    EXPECT_EQ(saved.value("title"), "Ask Vesko: Question one");
    EXPECT_EQ(saved.value("summary"), "Answer one");
    EXPECT_EQ(saved.value("tags"), (QJsonArray { "Vesko AI", "Ask Vesko" }));
    EXPECT_EQ(saved.value("createdAt"), "2026-03-04T15:00:00.000Z");
    EXPECT_EQ(store->selectedNoteId(), saved.value("id").toString());
    EXPECT_EQ(store->workspaceTab(), WorkspaceStore::WorkspaceTab::notes);
    EXPECT_EQ(store->toast()->text, "Exported to Notes!");

    service.on("POST", "/api/notes", FakeReply::json(500, QJsonObject()));
    store->clearToast();
    model->exportToNotes(1, store.get());
    ASSERT_TRUE(waitUntil([&] { return store->toast().has_value(); }));
    EXPECT_EQ(store->toast()->text, "Failed to export to Notes");
}

TEST_F(TabActionsTest, ASavedConversationReopensWithItsFilters)
{
    const auto summary = [](const QString &id, const QString &range) {
        ConversationSummary s;
        s.id = id;
        s.scope.dateRange = range;
        s.scope.participants = QStringList { "Bo" };
        return s;
    };
    service.on(
        "GET", "/api/conversations/c-9/messages",
        FakeReply::json(200,
                        QJsonObject { { "messages",
                                        QJsonArray { QJsonObject { { "id", "m1" },
                                                                   { "role", "user" },
                                                                   { "text", "Old question" } },
                                                     QJsonObject { { "id", "m2" },
                                                                   { "role", "assistant" },
                                                                   { "text", "Old answer" } } } },
                                      { "hasMore", true } }));
    model->toggleLike(1);
    model->setHistoryOpen(true);
    model->openConversation(summary("c-9", "Last 90 days"), store.get());
    EXPECT_FALSE(model->isHistoryOpen());
    EXPECT_TRUE(model->isOpeningConversation());
    ASSERT_TRUE(waitUntil([&] { return !model->isOpeningConversation(); }));
    EXPECT_EQ(service.last().target, "/api/conversations/c-9/messages?limit=200");
    EXPECT_EQ(texts(), (QStringList { "Old question", "Old answer" }));
    EXPECT_EQ(model->scope()->dateRange(), DateRange::last90);
    EXPECT_EQ(model->scope()->selectedParticipants(), QStringList { "Bo" });
    EXPECT_TRUE(model->scope()->selectedMeetingIds().isEmpty());
    EXPECT_TRUE(model->chat()->liked().isEmpty());
    EXPECT_EQ(model->conversationId(), "c-9");
    EXPECT_EQ(model->statusLabel(1), AskLocalAnswers::reasoningLabel("Old question", 1, 0));

    // The one already shown: only the panel closes.
    const qsizetype requests = service.requests().size();
    model->openConversation(summary("c-9", "Last 7 days"), store.get());
    EXPECT_EQ(service.requests().size(), requests);
    EXPECT_EQ(model->scope()->dateRange(), DateRange::last90);

    // An unknown range is the default; a failure keeps the chat and says so.
    service.on("GET", "/api/conversations/c-8/messages", FakeReply::json(500, QJsonObject()));
    model->openConversation(summary("c-8", "Last 14 days"), store.get());
    ASSERT_TRUE(waitUntil([&] { return !model->isOpeningConversation(); }));
    EXPECT_EQ(model->toast(), "Couldn\u2019t open that chat.");
    EXPECT_EQ(model->conversationId(), "c-9");
    clock.advance(2500ms);
    EXPECT_EQ(model->toast(), std::nullopt);
    service.on("GET", "/api/conversations/c-7/messages",
               FakeReply::json(200, QJsonObject { { "messages", QJsonArray() } }));
    model->openConversation(summary("c-7", "Last 14 days"), store.get());
    ASSERT_TRUE(waitUntil([&] { return !model->isOpeningConversation(); }));
    EXPECT_EQ(model->scope()->dateRange(), DateRange::last30);
}

TEST_F(TabActionsTest, TheModeMovesTheToggleAtOnceAndTheContentLater)
{
    model->setHistoryOpen(true);
    model->setMode(Mode::act, false);
    EXPECT_EQ(defaults->string(AskVeskoTabModel::kModeKey), "act");
    EXPECT_EQ(model->toggleMode(), Mode::act);
    EXPECT_EQ(model->mode(), Mode::ask);
    EXPECT_FALSE(model->isHistoryOpen());
    clock.advance(100ms);
    model->setMode(Mode::ask, false);
    clock.advance(100ms);
    EXPECT_EQ(model->mode(), Mode::ask);
    clock.advance(100ms);
    EXPECT_EQ(model->mode(), Mode::ask);
    model->setMode(Mode::act, true);
    EXPECT_EQ(model->mode(), Mode::act);
    EXPECT_EQ(AskVeskoTabModel(defaults.get(), &clock).mode(), Mode::act);

    // Leaving the screen stops the answer but leaves its placeholder as it was.
    service.on("POST", "/api/notes/all/chat", answerReply({ textEvent("late") }, 200ms));
    model->sendText("last question", store.get());
    model->teardown();
    waitUntil([] { return false; }, 400ms);
    EXPECT_TRUE(model->isStreaming());
    EXPECT_EQ(texts().last(), "");
}

} // namespace
