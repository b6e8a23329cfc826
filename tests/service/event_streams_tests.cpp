#include "service_test_support.h"

#include "service/shared_session.h"

#include <QJsonArray>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Kind = VeskoAPIError::Kind;

namespace {

ChatMessage chat(ChatMessage::Role role, const QString &text)
{
    ChatMessage message;
    message.role = role;
    message.text = text;
    return message;
}

// Reads a stream to its end: the events, and the error that ended it (null when it ended well).
template<typename T> std::pair<QList<T>, std::exception_ptr> drain(EventStream<T> &stream)
{
    QList<T> events;
    try {
        while (std::optional<T> event = await(stream.next()))
            events.append(*event);
    } catch (...) {
        return { events, std::current_exception() };
    }
    return { events, nullptr };
}

AgentStreamEvent agentEvent(const char *json)
{
    return *parseAgentEvent(QByteArray(json));
}

} // namespace

TEST(SseLineReaderTest, SplitsAtEveryLineEndingAcrossChunks)
{
    SseLineReader reader;
    QList<QByteArray> lines;
    const auto collect = [&](QByteArrayView line) {
        lines.append(line.toByteArray());
        return true;
    };
    for (const char *chunk : { "da", "ta: a\n", "data: b\r", "\ndata: c\r\r", "\n\nlast" })
        reader.feed(QByteArrayView(chunk), collect);
    EXPECT_EQ(lines, (QList<QByteArray> { "data: a", "data: b", "data: c", "", "" }));
    EXPECT_EQ(reader.takeRemainder(), "last");
}

TEST(SseLineReaderTest, StopsAtALineLongerThanItsLimit)
{
    struct Case
    {
        QList<QByteArray> chunks;
        QList<QByteArray> lines;
        bool overflowed;
    };
    const Case cases[] = {
        { { "12345678\n" }, { "12345678" }, false },
        { { "1234\n123456789\nnext\n" }, { "1234" }, true },
        { { "1234", "5678", "9" }, {}, true },
        { { "123", "45\n6789", "\r\n" }, { "12345", "6789" }, false },
        { { "123456789" }, {}, true },
    };
    for (const Case &c : cases) {
        SseLineReader reader(8);
        QList<QByteArray> lines;
        for (const QByteArray &chunk : c.chunks)
            reader.feed(chunk, [&](QByteArrayView line) {
                lines.append(line.toByteArray());
                return true;
            });
        EXPECT_EQ(lines, c.lines) << c.chunks.join('|').toStdString();
        EXPECT_EQ(reader.overflowed(), c.overflowed) << c.chunks.join('|').toStdString();
        EXPECT_EQ(reader.stopped(), c.overflowed);
        if (c.overflowed)
            EXPECT_FALSE(reader.takeRemainder()) << "nothing of the long line is kept";
    }
}

TEST(SsePayload, TakesOnlyDataLines)
{
    EXPECT_EQ(ssePayload("  data: {\"text\":\"a\"} \t"), "{\"text\":\"a\"}");
    EXPECT_EQ(ssePayload("data:x"), "x");
    EXPECT_FALSE(ssePayload("event: message"));
    EXPECT_FALSE(ssePayload(": comment"));
    EXPECT_FALSE(ssePayload(""));
    EXPECT_FALSE(ssePayload("Data: x"));
}

TEST(ParseAskEvents, GivesConversationBeforeText)
{
    EXPECT_EQ(parseAskEvents(R"({"conversationId":"c1","title":"T","text":"Hi"})"),
              (QList<AskStreamEvent> { AskStreamEvent::conversation("c1", QString("T")),
                                       AskStreamEvent::text("Hi") }));
    EXPECT_EQ(parseAskEvents(R"({"conversationId":"c1","title":5})"),
              (QList<AskStreamEvent> { AskStreamEvent::conversation("c1", std::nullopt) }));
    EXPECT_TRUE(parseAskEvents(R"({"conversationId":"","text":""})").isEmpty());
    EXPECT_TRUE(parseAskEvents(R"({"text":3})").isEmpty());
    EXPECT_TRUE(parseAskEvents("[DONE]").isEmpty());
    EXPECT_TRUE(parseAskEvents("not json").isEmpty());
    EXPECT_TRUE(parseAskEvents("[1]").isEmpty());
}

TEST(ParseAgentEvent, ReadsEachType)
{
    EXPECT_EQ(agentEvent(R"({"type":"ack","ids":["a","b"]})"),
              (AgentStreamEvent { AgentStreamEvent::Ack { { "a", "b" } } }));
    EXPECT_EQ(agentEvent(R"({"type":"ack"})"), (AgentStreamEvent { AgentStreamEvent::Ack {} }));
    EXPECT_EQ(agentEvent(R"({"type":"reply"})"),
              (AgentStreamEvent { AgentStreamEvent::Reply { "" } }));
    EXPECT_EQ(agentEvent(R"({"type":"plan_started"})"),
              (AgentStreamEvent { AgentStreamEvent::PlanStarted {} }));
    EXPECT_EQ(agentEvent(R"({"type":"reply_reset"})"),
              (AgentStreamEvent { AgentStreamEvent::ReplyReset {} }));
    EXPECT_EQ(agentEvent(R"({"type":"error"})"),
              (AgentStreamEvent {
                  AgentStreamEvent::Error { "Vesko could not finish that. Try again." } }));
    EXPECT_EQ(
        agentEvent(R"({"type":"turn","turn":{"reply":"Done"},"messageId":"m1","createdAt":"t"})"),
        (AgentStreamEvent { AgentStreamEvent::Turn { AgentTurn { "Done", std::nullopt },
                                                     QString("m1"), QString("t") } }));
    for (const char *skipped :
         { R"({"type":"turn"})", R"({"type":"turn","turn":{"reply":3}})", R"({"type":"other"})",
           R"({"text":"no type"})", R"({"type":"reply","text":5})", "[DONE]", "nope" })
        EXPECT_FALSE(parseAgentEvent(QByteArray(skipped))) << skipped;
}

TEST(AgentMessageBody, QuotesAtMostTwoThousandCharacters)
{
    ActOutbox::Item item {
        "u1", "Hello", ActQuote { "m0", ActMessage::Role::vesko, QString(2500, 'x') }, {}
    };
    const QJsonObject body = agentMessageBody(item);
    EXPECT_EQ(body.value("replyTo"), "m0");
    EXPECT_EQ(body.value("replyToText").toString().size(), 2000);
    EXPECT_EQ(body.value("replyToRole"), "assistant");
    EXPECT_FALSE(body.contains("attachments"));

    const QString emoji = QString::fromUtf8("👍🏽").repeated(2001);
    item.replyTo = ActQuote { "m0", ActMessage::Role::user, emoji };
    item.attachments = { "a1" };
    const QJsonObject quoted = agentMessageBody(item);
    EXPECT_EQ(quoted.value("replyToText").toString(), QString::fromUtf8("👍🏽").repeated(2000));
    EXPECT_EQ(quoted.value("replyToRole"), "user");
    EXPECT_EQ(quoted.value("attachments"), (QJsonArray { "a1" }));
}

class StreamTest : public ServiceTest
{
};

TEST_F(StreamTest, AskRequestCarriesOnlyWhatIsGiven)
{
    const QList<ChatMessage> history { chat(ChatMessage::Role::user, "Q"),
                                       chat(ChatMessage::Role::assistant, "A") };
    const auto body = [&](const std::optional<QStringList> &ids,
                          const std::optional<AskPersistence> &persistence) {
        return QJsonDocument::fromJson(*api.makeAskRequest("n1", history, ids, persistence).body)
            .object();
    };
    const QJsonArray messages { QJsonObject { { "role", "user" }, { "text", "Q" } },
                                QJsonObject { { "role", "assistant" }, { "text", "A" } } };
    EXPECT_EQ(body(std::nullopt, std::nullopt), (QJsonObject { { "messages", messages } }));
    EXPECT_EQ(body(QStringList(), std::nullopt), (QJsonObject { { "messages", messages } }));
    EXPECT_EQ(body(QStringList { "n1" }, AskPersistence {}),
              (QJsonObject { { "messages", messages },
                             { "noteIds", QJsonArray { "n1" } },
                             { "persist", true } }));
    ConversationScope scope;
    scope.dateRange = "week";
    EXPECT_EQ(body(std::nullopt, AskPersistence { QString("c1"), scope }),
              (QJsonObject { { "messages", messages },
                             { "persist", true },
                             { "conversationId", "c1" },
                             { "scope", QJsonObject { { "dateRange", "week" } } } }));
    scope.meetingIds = QStringList();
    EXPECT_EQ(body(std::nullopt, AskPersistence { std::nullopt, scope }).value("scope"),
              (QJsonObject { { "dateRange", "week" }, { "meetingIds", QJsonArray() } }));

    const APIRequest request = api.makeAskRequest("a/b", history, std::nullopt, std::nullopt);
    EXPECT_EQ(request.url().toString(QUrl::FullyEncoded),
              service.baseUrl().toString() + "/api/notes/a%2Fb/chat");
    EXPECT_EQ(request.header("Accept"), "text/event-stream");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.timeout, 120s);
    EXPECT_FALSE(request.handleCookies);
}

TEST_F(StreamTest, AskStreamYieldsEventsAsTheyArriveAndEndsAtDone)
{
    // A cookie of the service in the shared storage must not travel with the stream.
    QNetworkCookie cookie("vesko_session", "secret");
    cookie.setDomain("127.0.0.1");
    SharedSession::cookieJar()->insertCookie(cookie);

    service.on("POST", "/api/notes/n1/chat",
               FakeReply::events({ "  data: {\"conversationId\":\"c1\",\"title\":\"T\"}\n\n",
                                   "event: message\n: comment\n\n", "data:{\"text\":\"Hel\"}\n",
                                   "data: {\"text\":\"lo\"}\r\n", "data: [DONE]\n",
                                   "data: {\"text\":\"after\"}\n" },
                                 30ms));
    auto stream = api.askStream("n1", { chat(ChatMessage::Role::user, "Hi") }, std::nullopt,
                                AskPersistence {});
    // The first event is there before the body has ended.
    const std::optional<AskStreamEvent> first = await(stream->next());
    EXPECT_EQ(first, AskStreamEvent::conversation("c1", QString("T")));
    EXPECT_FALSE(stream->isFinished());
    const auto [events, error] = drain(*stream);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(events,
              (QList<AskStreamEvent> { AskStreamEvent::text("Hel"), AskStreamEvent::text("lo") }));
    EXPECT_FALSE(service.last().hasHeader("Cookie"));
    EXPECT_EQ(service.last().header("Accept"), "text/event-stream");
    EXPECT_EQ(service.last().header("Authorization"), "Bearer t0k");
    SharedSession::cookieJar()->deleteCookie(cookie);
}

TEST_F(StreamTest, AskTextStreamKeepsOnlyText)
{
    service.on("POST", "/api/notes/all/chat",
               FakeReply::events({ "data: {\"conversationId\":\"c1\",\"text\":\"A\"}\n",
                                   "data: {\"text\":\"B\"}\n" }));
    auto stream = api.askTextStream("all", {}, QStringList { "n1", "n2" });
    const auto [texts, error] = drain(*stream);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(texts, (QStringList { "A", "B" }));
    EXPECT_EQ(service.last().json().value("noteIds"), (QJsonArray { "n1", "n2" }));
}

TEST_F(StreamTest, AskStreamFailures)
{
    struct Case
    {
        FakeReply reply;
        std::optional<VeskoAPIError> error;
    };
    const Case cases[] = {
        { FakeReply::json(401, QJsonObject()), VeskoAPIError::unauthorized() },
        { FakeReply::json(500, QJsonObject { { "error", "Down" } }),
          VeskoAPIError::http(500, "Down") },
        // A refusal in a JSON body is an error, not an empty answer.
        { FakeReply::json(200, QJsonObject { { "success", false }, { "error", "No credits" } }),
          VeskoAPIError::server("No credits") },
        { FakeReply::json(200, QJsonObject { { "success", false } }),
          VeskoAPIError::server(kSomethingWentWrong) },
        { FakeReply::json(200, QJsonObject { { "answer", "x" } }), std::nullopt },
        { FakeReply::dropMidBody("data: {\"text\":\"a\"}\n"), VeskoAPIError::offline() },
    };
    for (const Case &c : cases) {
        service.on("POST", "/api/notes/n1/chat", c.reply);
        auto stream = api.askStream("n1", {}, std::nullopt, std::nullopt);
        const auto [events, error] = drain(*stream);
        if (c.error)
            EXPECT_EQ(apiError(error), c.error);
        else
            EXPECT_EQ(error, nullptr);
    }
    // Events before a broken connection stay delivered.
    FakeReply broken = FakeReply::dropMidBody("data: {\"text\":\"a\"}\n");
    broken.headers[0].second = "text/event-stream";
    service.on("POST", "/api/notes/n1/chat", broken);
    auto stream = api.askStream("n1", {}, std::nullopt, std::nullopt);
    EXPECT_EQ(drain(*stream).first, (QList<AskStreamEvent> { AskStreamEvent::text("a") }));
}

TEST_F(StreamTest, StreamTimesOutWhenIdle)
{
    service.on("POST", "/api/agent", FakeReply::stall());
    auto stream = api.agentStream({}, std::nullopt, std::nullopt);
    UploadReports upload(*SharedSession::manager());
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_TRUE(upload.waitUntilSent());
    clock.advance(119s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stream->isFinished());
    clock.advance(1s);
    EXPECT_EQ(apiError(drain(*stream).second)->kind(), Kind::timedOut);
}

TEST_F(StreamTest, DroppingTheStreamCancelsTheRequest)
{
    service.on("POST", "/api/notes/n1/chat",
               FakeReply::events({ "data: {\"text\":\"a\"}\n", "data: {\"text\":\"b\"}\n" }, 5s));
    auto stream = api.askTextStream("n1", {}, std::nullopt);
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_TRUE(spinUntil([&] { return service.openConnections() == 1; }));
    stream.reset();
    EXPECT_TRUE(service.waitForNoConnections());

    // A waiting consumer whose task is cancelled stops waiting silently.
    service.on("POST", "/api/notes/n1/chat", FakeReply::stall());
    auto waiting = api.askStream("n1", {}, std::nullopt, std::nullopt);
    CancellationSource source;
    auto next = waiting->next(source.token());
    source.cancel();
    EXPECT_THROW(await(std::move(next)), CancellationError);
}

TEST_F(StreamTest, AgentRequestBody)
{
    const ActOutbox::Item item { "u1", "Book it", std::nullopt, {} };
    const APIRequest request = api.makeAgentRequest({ item }, QStringList(), QString(""));
    EXPECT_EQ(
        QJsonDocument::fromJson(*request.body).object(),
        (QJsonObject {
            { "messages", QJsonArray { QJsonObject { { "id", "u1" }, { "text", "Book it" } } } },
            { "capabilities", QJsonArray { "calendar_event", "tasks", "slack_message" } } }));
    const APIRequest full
        = api.makeAgentRequest({}, QStringList { "n1" }, QString("Europe/Berlin"));
    const QJsonObject body = QJsonDocument::fromJson(*full.body).object();
    EXPECT_EQ(body.value("noteIds"), (QJsonArray { "n1" }));
    EXPECT_EQ(body.value("timeZone"), "Europe/Berlin");
    EXPECT_EQ(body.value("messages"), QJsonArray());
    EXPECT_EQ(full.url().path(), "/api/agent");
    EXPECT_EQ(full.header("Accept"), "text/event-stream");
    EXPECT_FALSE(full.handleCookies);
}

TEST_F(StreamTest, AgentStreamReadsUntilTheBodyEnds)
{
    service.on("POST", "/api/agent",
               FakeReply::events({ "data: {\"type\":\"ack\",\"ids\":[\"u1\"]}\n\n",
                                   "data: [DONE]\n", "data: {\"type\":\"mystery\"}\n",
                                   "data: {\"type\":\"reply\",\"text\":\"Hi\"}\n" },
                                 10ms, "Text/Event-Stream; charset=utf-8"));
    auto stream = api.agentStream({ ActOutbox::Item { "u1", "x", std::nullopt, {} } }, std::nullopt,
                                  std::nullopt);
    const auto [events, error] = drain(*stream);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(events,
              (QList<AgentStreamEvent> { AgentStreamEvent { AgentStreamEvent::Ack { { "u1" } } },
                                         AgentStreamEvent { AgentStreamEvent::Reply { "Hi" } } }));
    EXPECT_FALSE(service.last().hasHeader("Cookie"));
}

TEST_F(StreamTest, AgentStreamRejectsWhatIsNoEventStream)
{
    const std::pair<FakeReply, VeskoAPIError> cases[] = {
        { FakeReply::json(200, QJsonObject { { "type", "reply" } }),
          VeskoAPIError::invalidResponse() },
        { FakeReply::json(401, QJsonObject()), VeskoAPIError::unauthorized() },
        { FakeReply::json(429, QJsonObject { { "error", "Slow down" } }),
          VeskoAPIError::http(429, "Slow down") },
    };
    for (const auto &[reply, expected] : cases) {
        service.on("POST", "/api/agent", reply);
        auto stream = api.agentStream({}, std::nullopt, std::nullopt);
        EXPECT_EQ(apiError(drain(*stream).second), expected);
    }
}

namespace {

// Writes `piece` again and again, a few pieces ahead of what the client has taken, until the
// client gives up, closes the connection, or `cap` bytes went out; then ends the body. The bytes
// written by then.
qint64 pourUntilGivenUp(LiveBody &body, const QByteArray &piece, qint64 cap,
                        const std::function<bool()> &gaveUp)
{
    spinUntil([&] { return body.isOpen(); });
    qint64 written = 0;
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (body.isOpen() && !gaveUp() && written < cap && !deadline.hasExpired()) {
        if (body.bytesToWrite() < 4 * piece.size()) {
            body.write(piece);
            written += piece.size();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    body.end();
    return written;
}

} // namespace

TEST_F(StreamTest, ReadsPastTheirLimitAreGivenUpAsInvalid)
{
    // What the client has read and what the sockets hold between it and the service. The moment
    // the client gives up is measured, not the moment the socket closes: the abort reaches Qt's
    // network thread on its own schedule, and on a starved machine that thread can go on reading
    // for a long while after the request was abandoned.
    constexpr qint64 kInTransit = 32 * 1024 * 1024;
    struct Finish
    {
        std::function<bool()> gaveUp;
        std::function<std::exception_ptr()> error;
    };
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray path;
        int status;
        QByteArray contentType;
        QByteArray opening;
        qint64 limit;
        std::function<Finish()> start;
    };
    const auto settings = [this]() -> Finish {
        auto task = std::make_shared<QCoro::Task<UserSettings>>(api.fetchSettings());
        return { [task] { return task->isReady(); }, [task] { return errorOf(std::move(*task)); } };
    };
    const auto attachment = [this]() -> Finish {
        auto task
            = std::make_shared<QCoro::Task<AgentAttachmentData>>(api.fetchAgentAttachment("a1"));
        return { [task] { return task->isReady(); }, [task] { return errorOf(std::move(*task)); } };
    };
    const auto ask = [this]() -> Finish {
        std::shared_ptr stream = api.askStream("n1", {}, std::nullopt, std::nullopt);
        return { [stream] { return stream->isFinished(); },
                 [stream] { return drain(*stream).second; } };
    };
    const auto agent = [this]() -> Finish {
        std::shared_ptr stream = api.agentStream({}, std::nullopt, std::nullopt);
        return { [stream] { return stream->isFinished(); },
                 [stream] { return drain(*stream).second; } };
    };
    const qint64 reply = WorkspaceAPI::kReplyLimit;
    const qint64 held = SseConnection::kHeldLimit;
    const Case cases[] = {
        { "endless reply", "GET", "/api/user/settings", 200, "application/json",
          "{\"settings\":", reply, settings },
        { "endless error reply", "GET", "/api/user/settings", 500, "text/html", "<html>", reply,
          settings },
        { "endless attachment", "GET", "/api/agent/attachments/a1", 200, "image/png", "", reply,
          attachment },
        { "Ask line that never ends", "POST", "/api/notes/n1/chat", 200, "text/event-stream",
          "data: {\"text\":\"", held, ask },
        { "Ask error body", "POST", "/api/notes/n1/chat", 502, "text/html", "<html>", held, ask },
        { "Act line that never ends", "POST", "/api/agent", 200, "text/event-stream",
          "data: {\"type\":\"reply\",\"text\":\"", held, agent },
        { "Act error body", "POST", "/api/agent", 500, "application/json", "{\"error\":\"", held,
          agent },
    };
    const QByteArray piece(1024 * 1024, 'a');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto body = std::make_shared<LiveBody>();
        FakeReply endless = FakeReply::liveEvents(body, { c.opening });
        endless.status = c.status;
        endless.headers[0].second = c.contentType;
        service.on(c.method, c.path, endless);
        const Finish finish = c.start();

        const qint64 written
            = pourUntilGivenUp(*body, piece, c.limit + 2 * kInTransit, finish.gaveUp);
        const std::exception_ptr error = finish.error();

        EXPECT_LE(written, c.limit + kInTransit) << "the client gave up near its limit";
        const std::optional<VeskoAPIError> seen = apiError(error);
        EXPECT_EQ(seen, VeskoAPIError::invalidResponse());
        if (seen)
            EXPECT_EQ(seen->errorDescription(),
                      "Vesko returned an unexpected response. Please try again.");
    }
}
