// Every typed endpoint of the client against the same checks: its request line, its headers, its
// time-out, and what it makes of a refusal, a failure envelope, an unreadable and an empty body.

#include "service_test_support.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Kind = VeskoAPIError::Kind;

namespace {

// What the request must carry: no body and no content type, a parseable JSON document, or a
// multipart form.
enum class Body { none, json, multipart };
// Which exception a refusal turns into: standard gives a VeskoAPIError, serverError a
// VeskoServerError with the status. A 401 gives VeskoAPIError::unauthorized under both.
enum class Check { standard, serverError };

// One row of the table: how to make a call, the request it must produce and how it must judge the
// replies. Rows are written as positional lists, so the member order here is the order of the
// values there.
struct Endpoint
{
    // Becomes part of the test name as well, so it must be unique and made of letters and digits.
    const char *name;
    QByteArray method;
    // The escaped address including its query, exactly as it is expected on the request line.
    QByteArray target;
    std::chrono::seconds timeout;
    Body body;
    Check check;
    // An empty 2xx body is a success (deletions); otherwise it is an invalid response.
    bool emptyIsSuccess;
    // A 2xx body that is no JSON is a success (requests without a reply record).
    bool anyBodyIsSuccess;
    // A plain function pointer, so the lambdas in the table can capture nothing; they get the
    // client and the path of the sample recording as arguments.
    QCoro::Task<> (*call)(WorkspaceAPI &api, QString file);
};

// GoogleTest names a parameter in its messages; the raw bytes of this struct mean nothing.
void PrintTo(const Endpoint &endpoint, std::ostream *out)
{
    *out << endpoint.name;
}

// Gives calls with different result types one common type so that they fit in a single table. The
// value is dropped, but an exception passes through the await and reaches the caller.
template<typename T> QCoro::Task<> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Plain lambdas that hand back the call's task: a coroutine lambda holding these argument
// temporaries trips GCC 12.
#define CALL(expr)                                                                                 \
    [](WorkspaceAPI &api, QString file) -> QCoro::Task<> {                                         \
        (void)file;                                                                                \
        return discard(expr);                                                                      \
    }

// Adding a row puts an endpoint through the three parameterised tests below. Some ids contain a
// reserved character on purpose, so the targets also prove the escaping: "n/1" becomes n%2F1, "c
// 1" becomes c%201 and "t?1" becomes t%3F1. Of the two closing flags, the first is emptyIsSuccess
// and the second anyBodyIsSuccess.
const Endpoint kEndpoints[] = {
    { "fetchNotes", "GET", "/api/notes", 30s, Body::none, Check::standard, false, false,
      CALL(api.fetchNotes()) },
    { "fetchChanges", "GET", "/api/notes/changes?limit=5&cursor=c", 30s, Body::none,
      Check::standard, false, false, CALL(api.fetchChanges(QString("c"), 5)) },
    { "saveNote", "POST", "/api/notes", 30s, Body::json, Check::standard, false, false,
      CALL(api.saveNote(*Note::fromJson(QJsonObject { { "id", "n1" } }), 2)) },
    { "deleteNote", "DELETE", "/api/notes/n%2F1", 30s, Body::none, Check::standard, true, false,
      CALL(api.deleteNote("n/1")) },
    { "processRecording", "POST", "/api/notes/process", 900s, Body::multipart, Check::standard,
      false, false, CALL(api.processRecording(file, "recording.m4a", "audio/mp4", {})) },
    { "regenerate", "POST", "/api/notes/n1/regenerate", 120s, Body::json, Check::standard, false,
      false, CALL(api.regenerate("n1", "t", "replace", std::nullopt)) },
    { "updateSharing", "POST", "/api/notes/n1/share", 30s, Body::json, Check::standard, false,
      false, CALL(api.updateSharing("n1", { { "isShared", false } })) },
    { "shareByEmail", "POST", "/api/share/email", 30s, Body::json, Check::standard, false, false,
      CALL(api.shareByEmail("n1", "a@b.c")) },
    { "createNote", "POST", "/api/notes", 30s, Body::json, Check::standard, false, false,
      CALL(api.createNote("note-1", "T", "S", {})) },
    { "fetchConversations", "GET", "/api/conversations?limit=200", 30s, Body::none, Check::standard,
      false, false, CALL(api.fetchConversations(200)) },
    { "fetchConversationMessages", "GET", "/api/conversations/c%201/messages?limit=200", 30s,
      Body::none, Check::standard, false, false, CALL(api.fetchConversationMessages("c 1", 200)) },
    { "deleteConversation", "DELETE", "/api/conversations/c1", 30s, Body::none, Check::standard,
      true, false, CALL(api.deleteConversation("c1")) },
    { "renameConversation", "PATCH", "/api/conversations/c1", 30s, Body::json, Check::standard,
      false, false, CALL(api.renameConversation("c1", "T")) },
    { "fetchAgentThread", "GET", "/api/agent/thread?limit=40", 30s, Body::none, Check::standard,
      false, false, CALL(api.fetchAgentThread(40, std::nullopt)) },
    { "updatePlanState", "PATCH", "/api/agent/messages/m1", 30s, Body::json, Check::standard, false,
      false, CALL(api.updatePlanState("m1", PlanState::done, std::nullopt)) },
    { "deleteAgentMessage", "DELETE", "/api/agent/messages/m1", 30s, Body::none, Check::standard,
      true, true, CALL(api.deleteAgentMessage("m1")) },
    { "executeAgentMessage", "POST", "/api/agent/messages/m1/execute", 60s, Body::json,
      Check::serverError, false, false,
      CALL(api.executeAgentMessage("m1", AgentOutput { AgentOutput::Note {} })) },
    { "fetchIntegrations", "GET", "/api/integrations", 30s, Body::none, Check::serverError, false,
      false, CALL(api.fetchIntegrations()) },
    { "startConnect", "POST", "/api/integrations/connect", 30s, Body::json, Check::serverError,
      false, false, CALL(api.startConnect("google", "c")) },
    { "completeAccountConnect", "POST", "/api/integrations/complete", 30s, Body::json,
      Check::serverError, false, false, CALL(api.completeAccountConnect("r", "v")) },
    { "setDefaultAccount", "PATCH", "/api/integrations/accounts/a1", 30s, Body::json,
      Check::serverError, false, false, CALL(api.setDefaultAccount("a1")) },
    { "disconnectAccount", "DELETE", "/api/integrations/accounts/a1", 30s, Body::none,
      Check::serverError, false, false, CALL(api.disconnectAccount("a1")) },
    { "completeToolConnect", "POST", "/api/integrations/complete", 30s, Body::json,
      Check::serverError, false, false, CALL(api.completeToolConnect("r", "v")) },
    { "fetchToolDirectory", "GET", "/api/integrations/tools/t1/directory", 30s, Body::none,
      Check::serverError, false, false, CALL(api.fetchToolDirectory("t1")) },
    { "setDefaultTool", "PATCH", "/api/integrations/tools/t1", 30s, Body::json, Check::serverError,
      false, false, CALL(api.setDefaultTool("t1")) },
    { "setToolDefaultTarget", "PATCH", "/api/integrations/tools/t1", 30s, Body::json,
      Check::serverError, false, false, CALL(api.setToolDefaultTarget("t1", std::nullopt)) },
    { "setToolAccess", "PATCH", "/api/integrations/tools/t1", 30s, Body::json, Check::serverError,
      false, false, CALL(api.setToolAccess("t1", ToolAccess::readOnly)) },
    { "disconnectTool", "DELETE", "/api/integrations/tools/t1", 30s, Body::none, Check::serverError,
      false, false, CALL(api.disconnectTool("t1")) },
    { "startDictationStream", "POST", "/api/dictate/stream", 15s, Body::json, Check::standard,
      false, false, CALL(api.startDictationStream(std::nullopt)) },
    { "transcribeDictation", "POST", "/api/dictate", 120s, Body::multipart, Check::standard, false,
      false, CALL(api.transcribeDictation(file)) },
    { "fetchCurrentUser", "GET", "/api/auth/me", 30s, Body::none, Check::standard, false, false,
      CALL(api.fetchCurrentUser()) },
    { "fetchSettings", "GET", "/api/user/settings", 30s, Body::none, Check::standard, false, false,
      CALL(api.fetchSettings()) },
    { "updateSettings", "PATCH", "/api/user/settings", 30s, Body::json, Check::standard, false,
      false, CALL(api.updateSettings(SettingKey::themePreference, JSONValue::string("dark"))) },
    { "fetchVoiceProfile", "GET", "/api/user/voice-profile", 30s, Body::none, Check::standard,
      false, false, CALL(api.fetchVoiceProfile()) },
    { "uploadVoiceProfile", "PUT", "/api/user/voice-profile", 120s, Body::multipart,
      Check::standard, false, false, CALL(api.uploadVoiceProfile(file)) },
    { "deleteVoiceProfile", "DELETE", "/api/user/voice-profile", 30s, Body::none, Check::standard,
      false, false, CALL(api.deleteVoiceProfile()) },
    { "deleteAccount", "DELETE", "/api/user", 90s, Body::json, Check::serverError, true, false,
      CALL(api.deleteAccount("a@b.c")) },
    { "fetchTemplates", "GET", "/api/templates", 30s, Body::none, Check::standard, false, false,
      CALL(api.fetchTemplates()) },
    { "fetchTemplate", "GET", "/api/templates/t%3F1", 30s, Body::none, Check::standard, false,
      false, CALL(api.fetchTemplate("t?1")) },
};

#undef CALL

// Replies are registered by path alone, so the query has to go:
// "/api/notes/changes?limit=5&cursor=c" becomes "/api/notes/changes". A target without a question
// mark is returned whole.
QByteArray pathOf(const QByteArray &target)
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? target : target.left(question);
}

} // namespace

// Combines the service fixture with a table row, so each test body runs once for each endpoint and
// reads its row through GetParam().
class EndpointTableTest : public ServiceTest, public ::testing::WithParamInterface<Endpoint>
{
protected:
    void SetUp() override
    {
        // The upload endpoints read this file. It is written for the other rows too, whose calls
        // ignore the path. Leaving the scope closes the QFile and so flushes the bytes before any
        // call reads them.
        QFile audio(folder.filePath("take.m4a"));
        ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
        audio.write("AUDIO");
        file = audio.fileName();
    }

    // Registers the reply for the current endpoint, makes the call and returns its exception, or
    // null if it succeeded. Repeated use within one test works because each registration replaces
    // the last.
    std::exception_ptr callWith(const FakeReply &reply)
    {
        const Endpoint &endpoint = GetParam();
        service.on(endpoint.method, pathOf(endpoint.target), reply);
        return errorOf(endpoint.call(api, file));
    }

    // Expects the error that this endpoint's rule prescribes. The serverError rows keep the status
    // whatever it is. The standard rows distinguish a refusal inside a 2xx reply from a failing
    // status: 201 with "Refused" gives server("Refused"), while 422 gives http(422,
    // "Unprocessable"). The expected code is empty, so the replies passed in must not contain one.
    void expectFailure(const FakeReply &reply, int status, const QString &message)
    {
        const std::exception_ptr error = callWith(reply);
        if (GetParam().check == Check::serverError)
            EXPECT_EQ(serverErrorOf(error), VeskoServerError(status, std::nullopt, message));
        else if (status >= 200 && status <= 299)
            EXPECT_EQ(apiError(error), VeskoAPIError::server(message));
        else
            EXPECT_EQ(apiError(error), VeskoAPIError::http(status, message));
    }

    // Holds the sample recording and must live as long as the test, since the file is deleted
    // along with the directory.
    QTemporaryDir folder;
    QString file;
};

TEST_P(EndpointTableTest, SendsItsRequestWithTheClientsHeaders)
{
    const Endpoint &endpoint = GetParam();
    // Only the request matters here, so the refusal is ignored. A 401 suits all rows, as it needs
    // no reply record that would differ from one endpoint to the next.
    callWith(FakeReply::json(401, QJsonObject()));
    // Without this check a call that failed before sending would leave last() with nothing to
    // return.
    ASSERT_FALSE(service.requests().isEmpty());
    const RecordedRequest &request = service.last();
    EXPECT_EQ(request.method, endpoint.method);
    // Compared with the query included, which pathOf removed for the registration, so limits and
    // cursors are checked too.
    EXPECT_EQ(request.target, endpoint.target);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer t0k");
    EXPECT_FALSE(request.hasHeader("Cookie"));
    switch (endpoint.body) {
    case Body::none:
        EXPECT_FALSE(request.hasHeader("Content-Type"));
        EXPECT_TRUE(request.body.isEmpty());
        break;
    case Body::json:
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        // fromJson yields a null document when the text does not parse, so this checks the form of
        // the body and leaves its members to the tests of the single endpoints.
        EXPECT_FALSE(QJsonDocument::fromJson(request.body).isNull());
        break;
    case Body::multipart:
        // Only the fixed beginning of the boundary is compared; the rest is the client's choice.
        EXPECT_TRUE(request.header("Content-Type")
                        .startsWith("multipart/form-data; boundary=VeskoBoundary-"));
        break;
    }

    // With an empty token the header must be missing altogether, not sent as "Bearer" with nothing
    // after it.
    WorkspaceAPI anonymous(APIConfiguration { service.baseUrl() }, QString(), &clock);
    service.on(endpoint.method, pathOf(endpoint.target), FakeReply::json(401, QJsonObject()));
    errorOf(endpoint.call(anonymous, file));
    EXPECT_FALSE(service.last().hasHeader("Authorization"));
}

TEST_P(EndpointTableTest, JudgesEveryKindOfReply)
{
    // The status outranks the body: even an envelope claiming success is an unauthorized error
    // under 401, and for both kinds of endpoint.
    EXPECT_EQ(apiError(callWith(FakeReply::json(401, QJsonObject { { "success", true } }))),
              VeskoAPIError::unauthorized());
    expectFailure(FakeReply::empty(500), 500, kTemporarilyUnavailable);
    expectFailure(FakeReply::json(422, QJsonObject { { "error", "Unprocessable" } }), 422,
                  "Unprocessable");
    // An envelope can refuse inside a 200 reply. Having no error text, it gets the general
    // message, while the 201 below passes on its own.
    expectFailure(FakeReply::json(200, QJsonObject { { "success", false } }), 200,
                  kSomethingWentWrong);
    expectFailure(
        FakeReply::json(201, QJsonObject { { "success", false }, { "error", "Refused" } }), 201,
        "Refused");

    const std::exception_ptr garbled
        = callWith(FakeReply::text(200, "<html>oops</html>", "text/html"));
    // Deleting an agent message is the one row that accepts this page, because it does not look
    // for a reply record.
    if (GetParam().anyBodyIsSuccess)
        EXPECT_EQ(garbled, nullptr);
    else
        EXPECT_EQ(apiError(garbled), VeskoAPIError::invalidResponse());

    // Endpoints that may answer with nothing get the usual 204. The others get a 200 without a
    // body, where the missing record has to be noticed.
    const std::exception_ptr empty
        = callWith(FakeReply::empty(GetParam().emptyIsSuccess ? 204 : 200));
    if (GetParam().emptyIsSuccess)
        EXPECT_EQ(empty, nullptr);
    else
        EXPECT_EQ(apiError(empty), VeskoAPIError::invalidResponse());

    // The connection ends after the beginning of a JSON object. That must be reported as a
    // connection failure and not as an invalid reply, although the bytes received would not parse
    // either.
    EXPECT_EQ(apiError(callWith(FakeReply::dropMidBody("{\"x\":"))), VeskoAPIError::offline());
}

TEST_P(EndpointTableTest, TimesOutAtItsOwnTime)
{
    const Endpoint &endpoint = GetParam();
    // The service takes the request and never answers, so only the client's own limit can end the
    // call. The limits range from 15 seconds for starting a dictation stream to 900 for processing
    // a recording.
    service.on(endpoint.method, pathOf(endpoint.target), FakeReply::stall());
    expectTimeout(endpoint.call(api, file), endpoint.timeout);
}

// Names each instance after its row instead of its index, so a failure shows the endpoint
// directly.
INSTANTIATE_TEST_SUITE_P(AllEndpoints, EndpointTableTest, ::testing::ValuesIn(kEndpoints),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// Every endpoint that names a record by its id, called with `id`.
#define CALL_WITH_ID(expr)                                                                         \
    [](WorkspaceAPI &api, QString id) -> QCoro::Task<> { return discard(expr); }

// The calls in the first table have their ids built in; these take the id as an argument so that
// the same bad values can be tried on each of them. A new endpoint with an id in its path needs a
// row here as well.
const std::pair<const char *, QCoro::Task<> (*)(WorkspaceAPI &, QString)> kIdEndpoints[] = {
    { "deleteNote", CALL_WITH_ID(api.deleteNote(id)) },
    { "regenerate", CALL_WITH_ID(api.regenerate(id, "t", "replace", std::nullopt)) },
    { "updateSharing", CALL_WITH_ID(api.updateSharing(id, { { "isShared", false } })) },
    { "fetchConversationMessages", CALL_WITH_ID(api.fetchConversationMessages(id, 200)) },
    { "deleteConversation", CALL_WITH_ID(api.deleteConversation(id)) },
    { "renameConversation", CALL_WITH_ID(api.renameConversation(id, "T")) },
    { "updatePlanState", CALL_WITH_ID(api.updatePlanState(id, PlanState::done, std::nullopt)) },
    { "deleteAgentMessage", CALL_WITH_ID(api.deleteAgentMessage(id)) },
    { "executeAgentMessage",
      CALL_WITH_ID(
          api.executeAgentMessage(id, AgentOutput { QJsonObject { { "kind", "note" } } })) },
    { "fetchAgentAttachment", CALL_WITH_ID(api.fetchAgentAttachment(id)) },
    { "setDefaultAccount", CALL_WITH_ID(api.setDefaultAccount(id)) },
    { "disconnectAccount", CALL_WITH_ID(api.disconnectAccount(id)) },
    { "fetchToolDirectory", CALL_WITH_ID(api.fetchToolDirectory(id)) },
    { "setDefaultTool", CALL_WITH_ID(api.setDefaultTool(id)) },
    { "disconnectTool", CALL_WITH_ID(api.disconnectTool(id)) },
    { "fetchTemplate", CALL_WITH_ID(api.fetchTemplate(id)) },
};

#undef CALL_WITH_ID

} // namespace

// "." and ".." are path steps, and an empty id leaves the collection's own address: sent, they
// would reach another resource than the one named ("DELETE /api/notes/.." is "DELETE /api/").
// Ids that merely contain dots are ordinary ids.
TEST_F(ServiceTest, IdsThatNameNoRecordAreRefusedBeforeAnyRequest)
{
    for (const auto &[name, call] : kIdEndpoints) {
        for (const QString id : { ".", "..", "" }) {
            // All combinations share one expectation below, so the trace adds the endpoint and the
            // id to a failure message.
            SCOPED_TRACE(std::string(name) + " with \"" + id.toStdString() + "\"");
            // The refusal is raised through the task like other errors, which is why errorOf can
            // collect it.
            EXPECT_EQ(apiError(errorOf(call(api, id))), VeskoAPIError::invalidConfiguration());
        }
    }
    // This one builds a request and returns it without a task, so the error comes straight from
    // the call.
    EXPECT_THROW(api.makeAskRequest("..", {}, std::nullopt, std::nullopt), VeskoAPIError);
    // Checked after all the refused ids and before any valid one: the calls must fail before
    // sending, not because the fake service had no reply for them.
    EXPECT_TRUE(service.requests().isEmpty());

    // The registered paths contain the dots unescaped, so these ids must also arrive unchanged.
    service.on("DELETE", "/api/notes/..a", FakeReply::empty(204));
    service.on("DELETE", "/api/notes/...", FakeReply::empty(204));
    service.on("DELETE", "/api/notes/a..b", FakeReply::empty(204));
    for (const QString id : { "..a", "...", "a..b" })
        EXPECT_EQ(errorOf(api.deleteNote(id)), nullptr) << id.toStdString();
    // The count starts from the zero confirmed above, so three requests mean exactly one for each
    // accepted id.
    EXPECT_EQ(service.requests().size(), 3);
}
