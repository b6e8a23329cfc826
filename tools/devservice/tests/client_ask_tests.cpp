/*
 * Drives the Ask endpoints of a freshly started service process through the application's client
 * and checks both the streamed answer and what is saved of it. The fixture signs in by emailed
 * code and keeps only the token, from which each test builds its own WorkspaceAPI. readAll()
 * drains a stream into a Streamed value, errors included, so that a test can look at events, text
 * and failure after the stream has ended.
 */
#include "service_process.h"

#include "service/service_errors.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/workspace_api.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::devservice;

namespace {

// What a stream delivered until it ended or failed. Events that arrived before a failure are kept
// beside the error, which is null after a normal end.
struct Streamed
{
    QList<AskStreamEvent> events;
    std::exception_ptr error;

    QString text() const
    {
        QString joined;
        for (const AskStreamEvent &event : events) {
            if (const auto *piece = std::get_if<AskStreamEvent::Text>(&event.value))
                joined += piece->text;
        }
        return joined;
    }
    // The id from the first Conversation event, or nothing when the stream carried none.
    std::optional<QString> conversation() const
    {
        for (const AskStreamEvent &event : events) {
            if (const auto *found = std::get_if<AskStreamEvent::Conversation>(&event.value))
                return found->id;
        }
        return std::nullopt;
    }
};

// Takes ownership of the stream, so it lives as long as the coroutine that reads it. A failure is
// returned inside the result instead of thrown, which lets waitFor() finish and the test inspect
// it.
QCoro::Task<Streamed> readAll(std::unique_ptr<EventStream<AskStreamEvent>> stream)
{
    Streamed result;
    try {
        while (true) {
            QCoro::Task<std::optional<AskStreamEvent>> next = stream->next();
            std::optional<AskStreamEvent> event = co_await next;
            if (!event)
                break;
            result.events.append(std::move(*event));
        }
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

// Reduces a failure to one number for EXPECT_EQ: 0 for no error, the status code for an HTTP
// error, -1 for another kind of API error and -2 for a foreign exception. The negative values
// cannot be mistaken for a status such as 404.
int statusOf(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        return apiError.kind() == VeskoAPIError::Kind::http ? apiError.statusCode() : -1;
    } catch (...) {
        return -2;
    }
    return 0;
}

ChatMessage question(const QString &text)
{
    ChatMessage message;
    message.role = ChatMessage::Role::user;
    message.text = text;
    return message;
}

} // namespace

// The Ask stream and the saved conversations of the development service, read by the
// application's own service client.
class AskAgainstDevServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the saved chats every account starts with, so the list holds only these.
        ASSERT_TRUE(m_service.start(200, { QStringLiteral("--no-saved-chats") }));
        m_configuration.baseURL = m_service.url(QString());
        auto session = std::make_shared<QNetworkAccessManager>();
        // The network manager takes ownership of the jar in setCookieJar(), so the raw pointer
        // needs no delete. It stays valid here because the session outlives the sign-in service
        // declared after it.
        auto *cookies = new SharedCookieJar;
        session->setCookieJar(cookies);
        AuthenticationService auth(m_configuration, session, cookies);
        QCoro::waitFor(auth.sendEmailCode(QStringLiteral("dev@vesko.local"), true));
        // The code exists only once sendEmailCode() has completed, so this has to follow it.
        const QString code = m_service.codeFor(QStringLiteral("dev@vesko.local"));
        m_token
            = QCoro::waitFor(auth.verifyEmailCode(QStringLiteral("dev@vesko.local"), code)).token;
    }

    ServiceProcess m_service;
    APIConfiguration m_configuration;
    std::optional<QString> m_token;
};

TEST_F(AskAgainstDevServiceTest, AnswersFromTheNotesAndKeepsTheConversation)
{
    WorkspaceAPI api(m_configuration, m_token);
    const QList<Note> notes = QCoro::waitFor(api.fetchNotes());
    // The question below is asked over notes 0 and 1, so fewer than two would index past the end.
    ASSERT_GE(notes.size(), 2);

    WorkspaceAPI::AskPersistence persistence;
    persistence.scope = ConversationScope { "Last 30 days", QStringList(), QStringList() };
    const Streamed first = QCoro::waitFor(
        readAll(api.askStream("all", { question("What did we decide?") },
                              QStringList { notes.at(0).id, notes.at(1).id }, persistence)));
    ASSERT_FALSE(first.error);
    ASSERT_TRUE(first.conversation());
    // The id comes before any text, so a client knows which conversation it is in from the first
    // event on.
    EXPECT_TRUE(std::holds_alternative<AskStreamEvent::Conversation>(first.events.first().value));
    // One event names the conversation; the rest show that the answer arrives in pieces rather
    // than as a single block.
    EXPECT_GT(first.events.size(), 5);
    const QString answer = first.text();
    EXPECT_TRUE(answer.startsWith("## ")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("- **" + notes.at(0).title + "**")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("Across **2 notes**"));

    // Continuing: the same conversation, one more exchange in it.
    persistence.conversationId = first.conversation();
    // The whole history of questions is sent again, yet the count of four below shows that the
    // repeated first question is not saved twice.
    const Streamed second = QCoro::waitFor(
        readAll(api.askStream("all", { question("What did we decide?"), question("And then?") },
                              std::nullopt, persistence)));
    ASSERT_FALSE(second.error);
    EXPECT_EQ(second.conversation(), first.conversation());

    const QList<ConversationSummary> saved = QCoro::waitFor(api.fetchConversations(200));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().title, "What did we decide?");
    EXPECT_EQ(saved.first().scope.dateRange, "Last 30 days");
    const ConversationPage page
        = QCoro::waitFor(api.fetchConversationMessages(saved.first().id, 200));
    // Two questions and two answers in turn: index 2 is the second question and index 3 its
    // answer.
    ASSERT_EQ(page.messages.size(), 4);
    EXPECT_FALSE(page.hasMore);
    EXPECT_EQ(page.messages.at(2).text, "And then?");
    EXPECT_EQ(page.messages.at(3).role, ConversationRole::assistant);
    const ConversationPage tail
        = QCoro::waitFor(api.fetchConversationMessages(saved.first().id, 3));
    // Three of the four messages fit the limit, so hasMore has to turn true, where the limit of
    // 200 left it false.
    EXPECT_EQ(tail.messages.size(), 3);
    EXPECT_TRUE(tail.hasMore);

    EXPECT_EQ(QCoro::waitFor(api.renameConversation(saved.first().id, "Decisions")), "Decisions");
    EXPECT_EQ(QCoro::waitFor(api.fetchConversations(200)).first().title, "Decisions");
    QCoro::waitFor(api.deleteConversation(saved.first().id));
    EXPECT_TRUE(QCoro::waitFor(api.fetchConversations(200)).isEmpty());

    // A conversation that is gone, and a note that is not the account's, are not found.
    const Streamed stale = QCoro::waitFor(
        readAll(api.askStream("all", { question("Still there?") }, std::nullopt, persistence)));
    // The persistence value still names the conversation deleted above, so the service must refuse
    // instead of quietly starting a new one.
    EXPECT_EQ(statusOf(stale.error), 404);
    const Streamed foreign = QCoro::waitFor(
        readAll(api.askStream("no-such-note", { question("Hm?") }, std::nullopt, std::nullopt)));
    EXPECT_EQ(statusOf(foreign.error), 404);
}

// The drawer's text-only stream over one note: pieces of the answer, no conversation kept.
TEST_F(AskAgainstDevServiceTest, TheNoteStreamCarriesTextOnly)
{
    WorkspaceAPI api(m_configuration, m_token);
    const QList<Note> notes = QCoro::waitFor(api.fetchNotes());
    ASSERT_FALSE(notes.isEmpty());
    std::unique_ptr<EventStream<QString>> stream
        = api.askTextStream(notes.first().id, { question("Summary?") }, std::nullopt);
    // Owns the stream through its parameter, which keeps it alive across each suspension until the
    // text is complete.
    const auto collect = [](std::unique_ptr<EventStream<QString>> stream) -> QCoro::Task<QString> {
        QString text;
        while (true) {
            QCoro::Task<std::optional<QString>> next = stream->next();
            std::optional<QString> piece = co_await next;
            if (!piece)
                break;
            text += *piece;
        }
        co_return text;
    };
    const QString text = QCoro::waitFor(collect(std::move(stream)));
    EXPECT_TRUE(text.contains("Across **1 note**")) << text.toStdString();
    EXPECT_TRUE(text.contains(notes.first().title));
    // The account starts without saved chats, so an empty list proves that this stream stored
    // nothing.
    EXPECT_TRUE(QCoro::waitFor(api.fetchConversations(200)).isEmpty());
}
