/*
 * Checks the agent calls of the client against the scripted fake service: warm-up, the message
 * thread, plan states, deletion, attachments and execution. Each test registers a reply, makes the
 * call and then compares the recorded request and the result. Failures come in two forms,
 * VeskoAPIError for the plain calls and VeskoServerError, with status, code and text, for
 * uploading and executing; a 401 to an upload is still a VeskoAPIError. The last suite checks the
 * reaction body by itself, without a request.
 */
#include "service_test_support.h"

#include <QJsonArray>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Kind = VeskoAPIError::Kind;

namespace {

// The smallest message these tests need: the id and the text are what they compare.
const QJsonObject kMessage { { "id", "m1" }, { "role", "assistant" }, { "text", "Sent" } };

} // namespace

class AgentEndpointsTest : public ServiceTest
{
};

TEST_F(AgentEndpointsTest, WarmUpNeverFails)
{
    // Awaiting rethrows a failure, so a plain await is the check here: the 500 must be swallowed.
    service.on("GET", "/api/agent", FakeReply::json(500, QJsonObject()));
    await(api.warmUpAgent());
    EXPECT_EQ(service.last().target, "/api/agent");
    expectStandardHeaders(service.last(), false);

    service.on("GET", "/api/agent", FakeReply::stall());
    auto task = api.warmUpAgent();
    // The count includes the request of the first half. Waiting until the second has arrived makes
    // sure the call is under way before the clock moves; advanced too early, the 15 seconds could
    // pass before its time limit began.
    ASSERT_TRUE(service.waitForRequests(2));
    clock.advance(15s);
    EXPECT_NO_THROW(await(std::move(task)));
}

TEST_F(AgentEndpointsTest, ThreadPagesByLimitAndCursor)
{
    // Of the three entries only the first is a complete message. The divider and the entry without
    // an id are left out of the page, and neither makes the whole page fail.
    service.on("GET", "/api/agent/thread",
               FakeReply::json(
                   200,
                   QJsonObject { { "messages",
                                   QJsonArray { kMessage, QJsonObject { { "role", "divider" } },
                                                QJsonObject { { "text", "no id" } } } },
                                 { "hasMore", true } }));
    const ConversationPage page = await(api.fetchAgentThread(40, std::nullopt));
    EXPECT_EQ(service.last().target, "/api/agent/thread?limit=40");
    ASSERT_EQ(page.messages.size(), 1);
    EXPECT_EQ(page.messages[0].id, "m1");
    EXPECT_TRUE(page.hasMore);
    // The cursor appears in the query as "before" when there is one and is left out entirely
    // otherwise, as the previous request shows.
    await(api.fetchAgentThread(40, 1234));
    EXPECT_EQ(service.last().target, "/api/agent/thread?limit=40&before=1234");
}

TEST_F(AgentEndpointsTest, PlanStateSendsOnlyWhatIsKnown)
{
    service.on("PATCH", "/api/agent/messages/m%2F1",
               FakeReply::json(200, QJsonObject { { "message", kMessage } }));
    EXPECT_EQ(await(api.updatePlanState("m/1", PlanState::cancelled, std::nullopt))->id, "m1");
    // Without done information the body has no doneInfo member, not even a null one.
    EXPECT_EQ(service.last().json(), (QJsonObject { { "planState", "cancelled" } }));
    expectStandardHeaders(service.last(), true);

    PlanDoneInfo info;
    info.label = "Sent";
    // This label is set but must not be sent: the expected doneInfo holds the label alone, and
    // urlLabel is still missing below once a url accompanies it.
    info.urlLabel = "Open";
    await(api.updatePlanState("m/1", PlanState::done, info));
    EXPECT_EQ(service.last().json(),
              (QJsonObject { { "planState", "done" },
                             { "doneInfo", QJsonObject { { "label", "Sent" } } } }));
    info.noteId = "n1";
    info.url = "https://x";
    info.joinUrl = "https://j";
    info.confirmation = "ok";
    // Done information goes out with the pending state too, so it depends on being given and not
    // on the state.
    await(api.updatePlanState("m/1", PlanState::pending, info));
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the order
    // of assignment.
    EXPECT_EQ(service.last().json().value("doneInfo").toObject().keys(),
              (QStringList { "confirmation", "joinUrl", "label", "noteId", "url" }));

    // A message of the wrong type gives an empty optional, since the update itself went through. A
    // failure envelope, tested next, still raises an error.
    service.on("PATCH", "/api/agent/messages/m%2F1",
               FakeReply::json(200, QJsonObject { { "message", "bad" } }));
    EXPECT_FALSE(await(api.updatePlanState("m/1", PlanState::done, std::nullopt)));
    service.on("PATCH", "/api/agent/messages/m%2F1",
               FakeReply::json(200, QJsonObject { { "success", false } }));
    EXPECT_EQ(kindOf(api.updatePlanState("m/1", PlanState::done, std::nullopt)), Kind::server);
}

TEST_F(AgentEndpointsTest, DeletingAMessageTreatsNotFoundAsDone)
{
    // An absent error means the deletion counts as done. That holds for 404 as well, because a
    // message that is already gone needs no further work, while other failures keep their usual
    // errors.
    const std::pair<FakeReply, std::optional<VeskoAPIError>> cases[] = {
        { FakeReply::empty(204), std::nullopt },
        { FakeReply::json(404, QJsonObject()), std::nullopt },
        { FakeReply::empty(500), VeskoAPIError::http(500, kTemporarilyUnavailable) },
        { FakeReply::json(401, QJsonObject()), VeskoAPIError::unauthorized() },
    };
    for (const auto &[reply, expected] : cases) {
        service.on("DELETE", "/api/agent/messages/m1", reply);
        const auto error = errorOf(api.deleteAgentMessage("m1"));
        if (expected)
            EXPECT_EQ(apiError(error), expected);
        else
            EXPECT_EQ(error, nullptr);
    }
    // This looks at the request of the last row; the header check does not depend on the reply
    // that followed.
    expectStandardHeaders(service.last(), false);
}

TEST_F(AgentEndpointsTest, AttachmentsComeBackAsRawBytes)
{
    // The content is made to look like a failure envelope. For an attachment the status alone
    // decides, so these bytes must come back untouched and not be read as a refusal.
    service.on("GET", "/api/agent/attachments/a%3F1",
               FakeReply::text(200, R"({"success":false})", "image/png"));
    const AgentAttachmentData data = await(api.fetchAgentAttachment("a?1"));
    EXPECT_EQ(data.data, R"({"success":false})");
    EXPECT_EQ(data.mimeType, "image/png");
    // The other calls ask for JSON, but an attachment can be of any type.
    EXPECT_EQ(service.last().header("Accept"), "*/*");
    service.on("GET", "/api/agent/attachments/a%3F1", FakeReply::json(404, QJsonObject()));
    EXPECT_EQ(kindOf(api.fetchAgentAttachment("a?1")), Kind::http);
}

TEST_F(AgentEndpointsTest, UploadCleansTheNameAndReportsServerErrors)
{
    const QJsonObject attachment { { "id", "a1" },
                                   { "kind", "image" },
                                   { "name", "x.png" },
                                   { "mime", "image/png" },
                                   { "size", 3 } };
    service.on("POST", "/api/agent/attachments",
               FakeReply::json(200, QJsonObject { { "attachment", attachment } }));
    // The name is changed before it enters the part header: double quotes become single ones and
    // the line break becomes a space, giving "my 'pic' .png". Otherwise the quote would end the
    // file name early and the line break would end the header line.
    const ConversationAttachment stored
        = await(api.uploadAgentAttachment("PNG", "my \"pic\"\n.png", "image/png", 640, 480));
    EXPECT_EQ(stored.id, "a1");
    EXPECT_EQ(stored.kind, ConversationAttachment::Kind::image);
    const RecordedRequest &request = service.last();
    const QByteArray boundary = request.header("Content-Type").split('=').last();
    // The parts follow in the order file, width, height, with the sizes written as decimal text.
    EXPECT_EQ(
        request.body,
        "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"my 'pic' .png\"\r\n"
              "Content-Type: image/png\r\n\r\nPNG\r\n--"
            + boundary + "\r\nContent-Disposition: form-data; name=\"width\"\r\n\r\n640\r\n--"
            + boundary + "\r\nContent-Disposition: form-data; name=\"height\"\r\n\r\n480\r\n--"
            + boundary + "--\r\n");

    // Without a text from the service the message depends on the status, with separate texts for
    // 413, 403 and the 500. When the reply has its own error and code, as in the second row, those
    // are used instead.
    const std::pair<FakeReply, VeskoServerError> failures[] = {
        { FakeReply::empty(413), VeskoServerError(413, std::nullopt, "Too large to send") },
        { FakeReply::json(403, QJsonObject { { "error", "Blocked" }, { "code", "policy" } }),
          VeskoServerError(403, QString("policy"), "Blocked") },
        { FakeReply::empty(403), VeskoServerError(403, std::nullopt, "Not allowed") },
        { FakeReply::empty(500), VeskoServerError(500, std::nullopt, "Couldn’t upload") },
    };
    for (const auto &[reply, expected] : failures) {
        service.on("POST", "/api/agent/attachments", reply);
        EXPECT_EQ(serverErrorOf(errorOf(
                      api.uploadAgentAttachment("x", "a", "b", std::nullopt, std::nullopt))),
                  expected);
    }
    // A refused sign-in stays the general unauthorized error, so callers can treat it as they do
    // for any other call.
    service.on("POST", "/api/agent/attachments", FakeReply::json(401, QJsonObject()));
    EXPECT_EQ(kindOf(api.uploadAgentAttachment("x", "a", "b", std::nullopt, std::nullopt)),
              Kind::unauthorized);
    service.on("POST", "/api/agent/attachments",
               FakeReply::json(200, QJsonObject { { "success", true } }));
    EXPECT_EQ(kindOf(api.uploadAgentAttachment("x", "a", "b", std::nullopt, std::nullopt)),
              Kind::invalidResponse);
    // The calls since the first upload passed no dimensions, so the parts are absent and not sent
    // empty.
    EXPECT_FALSE(service.last().body.contains("name=\"width\""));
}

TEST_F(AgentEndpointsTest, ExecuteSendsTheOutputAndReportsServerErrors)
{
    const AgentOutput output { AgentOutput::Email { { "a@b.c" }, "Hi", "Body" } };
    service.on("POST", "/api/agent/messages/m1/execute",
               FakeReply::json(200, QJsonObject { { "message", kMessage } }));
    EXPECT_EQ(await(api.executeAgentMessage("m1", output)).text, "Sent");
    // The kind member is derived from which alternative the output holds; the test sets only the
    // recipients, subject and body.
    EXPECT_EQ(service.last().json(),
              (QJsonObject { { "output",
                               QJsonObject { { "kind", "email" },
                                             { "to", QJsonArray { "a@b.c" } },
                                             { "subject", "Hi" },
                                             { "body", "Body" } } } }));

    service.on("POST", "/api/agent/messages/m1/execute",
               FakeReply::json(200, QJsonObject { { "success", true } }));
    EXPECT_EQ(kindOf(api.executeAgentMessage("m1", output)), Kind::invalidResponse);
    // The status in the error is the real one, 200, even though the envelope reports failure. With
    // no text in the reply the general message stands in.
    service.on("POST", "/api/agent/messages/m1/execute",
               FakeReply::json(200, QJsonObject { { "success", false } }));
    EXPECT_EQ(*serverErrorOf(errorOf(api.executeAgentMessage("m1", output))),
              VeskoServerError(200, std::nullopt, kSomethingWentWrong));
    // Code and text are handled separately: the code from the body is kept while the missing text
    // is filled in from the status.
    service.on("POST", "/api/agent/messages/m1/execute",
               FakeReply::json(502, QJsonObject { { "code", "upstream" } }));
    EXPECT_EQ(*serverErrorOf(errorOf(api.executeAgentMessage("m1", output))),
              VeskoServerError(502, QString("upstream"), kTemporarilyUnavailable));
    service.on("POST", "/api/agent/messages/m1/execute", FakeReply::stall());
    expectTimeout(api.executeAgentMessage("m1", output), 60s);
}

TEST(AgentReactionBody, AlwaysCarriesTheReaction)
{
    // No reaction is sent as an explicit null, not left out, so the body can say that a reaction
    // is to be cleared.
    EXPECT_EQ(agentReactionBody(std::nullopt, 2),
              (QJsonObject { { "reaction", QJsonValue() }, { "part", 2 } }));
    // In JSON a null member and a missing one differ, and contains tells them apart.
    EXPECT_TRUE(agentReactionBody(std::nullopt, 0).contains("reaction"));
    EXPECT_EQ(agentReactionBody(QString("👍"), 0).value("reaction"), "👍");
}
