/*
 * Checks how an IntegrationsModel loads, caches, connects and disconnects integrations, using
 * scripted replies in place of a real service and browser. The fixture answers the two connect
 * endpoints and hands the model a scripted sign-in sheet and a test clock; the tests add the other
 * replies they need. A connect runs in a fixed order: post the challenge, open the address from
 * the reply, read the callback, post its result with the verifier, then publish the lists from the
 * last reply. Later tests interrupt that order by refusals, by a newer connect or by destroying
 * the model.
 */
#include "connections/integrations_model.h"
#include "connections_test_support.h"
#include "service/service_test_support.h"

#include <QAbstractEventDispatcher>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QJsonObject kGoogleAccount { { "id", "acc-g" },
                                   { "provider", "google" },
                                   { "email", "ann@example.com" },
                                   { "capabilities", QJsonObject { { "calendar", true } } } };
const QJsonObject kSlackTool { { "id", "tool-s" }, { "provider", "slack" } };
// Appears only in the reply to a successful disconnect, so finding it in the model proves that the
// list was taken from that reply and not edited locally.
const QJsonObject kLinearTool { { "id", "tool-l" }, { "provider", "linear" } };

// Only google and slack are marked as configured. A provider missing from the body counts as not
// configured, which is why a load of it gives CalendarProviders { true, false }.
QJsonObject integrationsBody(QJsonArray accounts, QJsonArray tools)
{
    return { { "accounts", accounts },
             { "tools", tools },
             { "providers", QJsonObject { { "google", QJsonObject { { "configured", true } } } } },
             { "toolProviders",
               QJsonObject { { "slack", QJsonObject { { "configured", true } } } } } };
}

class IntegrationsModelTest : public ServiceTest
{
protected:
    // The handlers read the delays and append to the lists at the moment a request arrives, so a
    // test can change the timing between two requests. A test that registers its own reply for the
    // same endpoint replaces these.
    IntegrationsModelTest()
    {
        service.on("POST", "/api/integrations/connect", [this](const RecordedRequest &request) {
            challenges.append(request.json().value("codeChallenge").toString());
            FakeReply reply = FakeReply::json(
                200, QJsonObject { { "url", "https://auth.example.com/consent?state=s1" } });
            // Delaying the first chunk holds back the whole reply, which keeps a connect suspended
            // before it has an address to open.
            if (startDelay > 0ms)
                reply.chunks.first().delay = startDelay;
            return reply;
        });
        service.on("POST", "/api/integrations/complete", [this](const RecordedRequest &request) {
            completions.append(request.json());
            FakeReply reply
                = FakeReply::json(200,
                                  QJsonObject { { "accounts", QJsonArray { kGoogleAccount } },
                                                { "tools", QJsonArray { kSlackTool } } });
            if (completeDelay > 0ms)
                reply.chunks.first().delay = completeDelay;
            return reply;
        });
    }

    // Counts over the whole request log of the test, so the expected numbers grow from step to
    // step instead of starting again at zero.
    int requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        return int(std::count_if(service.requests().cbegin(), service.requests().cend(),
                                 [&](const RecordedRequest &request) {
                                     return request.method == method && request.path == path;
                                 }));
    }

    // Asserts the connect state: starting, then the raw providers being connected.
    void expectConnectState(bool starting, const QString &connecting, const QString &connectingTool)
    {
        EXPECT_EQ(model->starting(), starting);
        EXPECT_EQ(model->property("connecting").toString(), connecting);
        EXPECT_EQ(model->property("connectingTool").toString(), connectingTool);
    }

    // Declared before the model because the model's initializer calls webAuth.function(). Members
    // are destroyed in reverse order, so the sheet also outlives the model.
    ScriptedWebAuth webAuth;
    // Held by pointer so that a test can destroy the model in the middle of a sign-in.
    std::unique_ptr<IntegrationsModel> model
        = std::make_unique<IntegrationsModel>(&api, webAuth.function(), &clock);
    QStringList challenges;
    // Gets its entry when the request arrives, before any delayed reply, so its size tells a test
    // that a connect has reached its completion step.
    QList<QJsonObject> completions;
    // A test that changes this between two connects must first wait until the earlier request has
    // arrived, or both requests see the new value.
    std::chrono::milliseconds startDelay { 0 };
    std::chrono::milliseconds completeDelay { 0 };
};

} // namespace

TEST(ProofKeyTest, VerifierAndChallenge)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(codeChallenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
              u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    // This is the base64url alphabet without the padding sign, so both values can stand in a URL
    // or a JSON body without escaping.
    const QRegularExpression alphabet(u"^[A-Za-z0-9_-]+$"_s);
    const QString verifier = makeCodeVerifier();
    // RFC 7636 allows 43 to 128 characters for a verifier.
    EXPECT_EQ(verifier.size(), 64);
    EXPECT_TRUE(alphabet.match(verifier).hasMatch()) << verifier.toStdString();
    // The challenge is a SHA-256 digest of 32 bytes. Its 256 bits at 6 bits a character need 43
    // characters once the padding is dropped.
    EXPECT_EQ(codeChallenge(verifier).size(), 43);
    EXPECT_TRUE(alphabet.match(codeChallenge(verifier)).hasMatch());
    // A fixed verifier would pass the checks above, so a second call has to give a different one.
    EXPECT_NE(makeCodeVerifier(), verifier);
}

TEST(ConnectMessagesTest, ErrorCodesAndRefusals)
{
    EXPECT_EQ(connectErrorMessage(u"expired"_s), u"That sign-in expired. Try connecting again."_s);
    EXPECT_EQ(connectErrorMessage(u"calendar_scope"_s),
              u"Vesko needs access to your calendar to book meetings. Try again and leave the "
              "calendar box ticked."_s);
    // Codes are matched with their case: "Expired" is unknown and falls back to the general
    // message, as a missing code does.
    EXPECT_EQ(connectErrorMessage(u"Expired"_s), u"Couldn\u2019t connect. Try again."_s);
    EXPECT_EQ(connectErrorMessage(std::nullopt), u"Couldn\u2019t connect. Try again."_s);

    struct Case
    {
        // An exception_ptr lets one table hold unrelated exception types, including one that is
        // not from Vesko at all.
        std::exception_ptr error;
        ToolProvider provider;
        bool reconnecting;
        // None means that the function has no message of its own for this error.
        std::optional<QString> message;
    };
    // Status 400 gives a message naming the provider, whether a VeskoServerError or a
    // VeskoAPIError carries it, and with or without a code. The statuses 401, 0 and 500, being
    // offline and a foreign exception give none. The service's own text "x" is never shown.
    const Case cases[] = {
        { std::make_exception_ptr(VeskoServerError(400, std::nullopt, u"x"_s)),
          ToolProvider::github, false, u"Couldn\u2019t connect GitHub. Try again."_s },
        { std::make_exception_ptr(VeskoServerError(400, u"c"_s, u"x"_s)), ToolProvider::jira, true,
          u"Couldn\u2019t reconnect Jira. Try again."_s },
        { std::make_exception_ptr(VeskoAPIError::http(400, u"x"_s)), ToolProvider::slack, false,
          u"Couldn\u2019t connect Slack. Try again."_s },
        { std::make_exception_ptr(VeskoServerError(401, std::nullopt, u"x"_s)),
          ToolProvider::github, false, std::nullopt },
        { std::make_exception_ptr(VeskoServerError(0, std::nullopt, u"x"_s)), ToolProvider::github,
          false, std::nullopt },
        { std::make_exception_ptr(VeskoAPIError::http(500, u"x"_s)), ToolProvider::linear, false,
          std::nullopt },
        { std::make_exception_ptr(VeskoAPIError::offline()), ToolProvider::linear, false,
          std::nullopt },
        { std::make_exception_ptr(std::runtime_error("x")), ToolProvider::linear, false,
          std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(connectFailureMessage(c.error, c.provider, c.reconnecting), c.message);
}

TEST_F(IntegrationsModelTest, ConcurrentLoadsShareOneRequest)
{
    service.on("GET", "/api/integrations",
               FakeReply::json(200, integrationsBody({ kGoogleAccount }, { kSlackTool })));
    EXPECT_FALSE(model->loaded());
    model->reloadIfLoaded();
    // A request sent by mistake might only go out from the event loop, so the loop gets a turn
    // before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("GET", "/api/integrations"), 0) << "a model that never loaded reloaded";

    QSignalSpy loadedSpy(model.get(), &IntegrationsModel::loadedChanged);
    const auto first = Running<std::optional<QList<ConnectedAccount>>>::start(model->load());
    // Begun before the first load is run to its end, so it has to join that load. Both callers
    // then get equal lists from one request.
    const auto second = Running<std::optional<QList<ConnectedAccount>>>::start(model->load());
    ASSERT_TRUE(first->finish() && second->finish());
    EXPECT_EQ(requestsTo("GET", "/api/integrations"), 1);
    // There are two optionals here: the outer one says that the coroutine returned, the inner one
    // that the load succeeded.
    ASSERT_TRUE(first->value && *first->value);
    EXPECT_EQ(*first->value, *second->value);
    EXPECT_EQ((*first->value)->first().id, u"acc-g"_s);
    EXPECT_TRUE(model->loaded());
    // The signal fires once for the shared load, not once for each caller.
    EXPECT_EQ(loadedSpy.count(), 1);
    EXPECT_EQ(model->providers(), (CalendarProviders { true, false }));
    EXPECT_EQ(model->tools().size(), 1);
    EXPECT_TRUE(model->toolProviders().slack);

    // The shared load is over: the next caller sends a new request, and so does a reload.
    await(model->load());
    EXPECT_EQ(requestsTo("GET", "/api/integrations"), 2);
    model->reloadIfLoaded();
    // reloadIfLoaded gives nothing to await, so the test waits until the log has grown by one
    // request.
    ASSERT_TRUE(service.waitForRequests(int(service.requests().size()) + 1));
    EXPECT_EQ(requestsTo("GET", "/api/integrations"), 3);
}

TEST_F(IntegrationsModelTest, FailedLoadsKeepTheLists)
{
    service.on("GET", "/api/integrations", FakeReply::json(500, QJsonObject()));
    EXPECT_EQ(await(model->load()), std::nullopt);
    // A failed load also sets loaded. The flag says that an attempt has ended, not that the lists
    // hold data, so error has to be read beside it.
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(model->error(), u"Couldn\u2019t load your connected calendars."_s);
    EXPECT_TRUE(model->accounts().isEmpty() && model->tools().isEmpty());

    service.on("GET", "/api/integrations",
               FakeReply::json(200, integrationsBody({ kGoogleAccount }, { kSlackTool })));
    ASSERT_TRUE(await(model->load()));
    // A successful load clears the message left by the failed one.
    EXPECT_EQ(model->error(), std::nullopt);

    // A body without its account list fails like a refused request.
    service.on("GET", "/api/integrations",
               FakeReply::json(200, QJsonObject { { "tools", QJsonArray() } }));
    EXPECT_EQ(await(model->load()), std::nullopt);
    EXPECT_EQ(model->error(), u"Couldn\u2019t load your connected calendars."_s);
    EXPECT_EQ(model->accounts().size(), 1);
    // The bad body did carry an empty tools array, yet the old tool is still there: a reply is
    // applied as a whole or not at all.
    EXPECT_EQ(model->tools().size(), 1);
}

TEST_F(IntegrationsModelTest, DirectoriesAreCachedForFiveMinutes)
{
    const QByteArray path = "/api/integrations/tools/tool-s/directory";
    service.on("GET", path,
               FakeReply::json(200,
                               QJsonObject { { "targets",
                                               QJsonArray { QJsonObject {
                                                   { "id", "c1" }, { "name", "general" } } } } }));
    EXPECT_EQ(await(model->directory(u"tool-s"_s)).targets.first().name, u"general"_s);
    // The limit is exclusive. At 299 s the entry is still served from the cache; one second later,
    // at exactly 300 s, it is fetched again.
    clock.advance(299s);
    await(model->directory(u"tool-s"_s));
    EXPECT_EQ(requestsTo("GET", path), 1);
    clock.advance(1s);
    await(model->directory(u"tool-s"_s));
    EXPECT_EQ(requestsTo("GET", path), 2);

    // A wall clock that steps back does not make the entry fresh for longer.
    clock.setNow(clock.now().addSecs(-3600));
    // By wall time the entry's age would now be negative and it would look fresh. The third
    // request shows that the age comes from a time that does not step back.
    clock.advance(300s);
    await(model->directory(u"tool-s"_s));
    EXPECT_EQ(requestsTo("GET", path), 3);

    // Disconnecting drops the entry; a failed disconnect changes nothing.
    service.on("DELETE", "/api/integrations/tools/tool-s", FakeReply::json(500, QJsonObject()));
    // Puts the tool into the list without a load, so that there is something for the disconnect to
    // remove.
    model->setTools({ *ToolConnection::fromJson(kSlackTool) });
    EXPECT_TRUE(errorOf(model->disconnectTool(u"tool-s"_s)));
    EXPECT_EQ(model->tools().size(), 1);
    await(model->directory(u"tool-s"_s));
    // Still three requests: the failed disconnect kept the cached directory as well as the tool.
    EXPECT_EQ(requestsTo("GET", path), 3);
    service.on("DELETE", "/api/integrations/tools/tool-s",
               FakeReply::json(200, QJsonObject { { "tools", QJsonArray { kLinearTool } } }));
    await(model->disconnectTool(u"tool-s"_s));
    EXPECT_EQ(model->tools().first().id, u"tool-l"_s);
    await(model->directory(u"tool-s"_s));
    // No time has passed since the last fetch, so only the dropped entry can explain the fourth
    // request.
    EXPECT_EQ(requestsTo("GET", path), 4);
}

TEST_F(IntegrationsModelTest, EmptyDirectoriesAndFailuresAreNotCached)
{
    const QByteArray path = "/api/integrations/tools/tool-l/directory";
    service.on("GET", path,
               FakeReply::json(
                   200,
                   QJsonObject { { "targets", QJsonArray() },
                                 { "people", QJsonArray { QJsonObject { { "id", "p" } } } } }));
    // One person but no targets: a directory without targets counts as empty and is asked for
    // again on the next call.
    EXPECT_EQ(await(model->directory(u"tool-l"_s)).people.size(), 1);
    await(model->directory(u"tool-l"_s));
    EXPECT_EQ(requestsTo("GET", path), 2);

    service.on("GET", "/api/integrations", FakeReply::json(200, integrationsBody({}, {})));
    service.on("GET", path,
               FakeReply::json(
                   400, QJsonObject { { "error", "Sign in again" }, { "code", "reconnect" } }));
    // The code "reconnect" makes the model load its integrations again, besides passing the error
    // on to the caller. This happens even though the model has not loaded before.
    const auto error = serverErrorOf(errorOf(model->directory(u"tool-l"_s)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, u"reconnect"_s);
    // That load runs on its own and the caller has no handle to it, so the test watches for its
    // effect.
    ASSERT_TRUE(spinUntil([&] { return model->loaded(); }));
    EXPECT_EQ(requestsTo("GET", "/api/integrations"), 1);

    service.on("GET", path,
               FakeReply::json(400, QJsonObject { { "error", "No" }, { "code", "denied" } }));
    EXPECT_TRUE(errorOf(model->directory(u"tool-l"_s)));
    // Another code must not start a load; the turn of the event loop gives a wrong one the chance
    // to show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("GET", "/api/integrations"), 1);
}

TEST_F(IntegrationsModelTest, ConnectingAnAccount)
{
    const auto running = Running<bool>::start(model->connect(IntegrationProvider::google));
    // The state is set before connect first suspends, so it is already visible here with no event
    // loop turn in between.
    expectConnectState(true, u"google"_s, QString());
    // The sheet can open only after the service has replied with the address.
    ASSERT_TRUE(spinUntil([&] { return !webAuth.calls.isEmpty(); }));
    EXPECT_EQ(webAuth.calls.first()->url, QUrl(u"https://auth.example.com/consent?state=s1"_s));
    EXPECT_EQ(webAuth.calls.first()->callbackScheme, u"ai.tarnwick.app"_s);
    const QJsonObject start = service.requests().first().json();
    EXPECT_EQ(start.value("provider"), u"google"_s);
    EXPECT_EQ(start.value("redirectUri"), u"ai.tarnwick.app:/integrations/callback"_s);
    // starting stays true while the sheet is open, not just until the address arrives.
    expectConnectState(true, u"google"_s, QString());

    // The result is percent-decoded before it is sent on: "r%2B1" becomes "r+1". The extra item x
    // is ignored.
    webAuth.answer(0, QUrl(u"ai.tarnwick.app:/integrations/callback?result=r%2B1&x=y"_s));
    ASSERT_TRUE(running->finish());
    EXPECT_FALSE(running->error);
    EXPECT_EQ(running->value, true);
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions.first().value("result"), u"r+1"_s);
    // The verifier sent once, with the result, is the one behind the challenge sent first.
    EXPECT_EQ(codeChallenge(completions.first().value("codeVerifier").toString()),
              challenges.first());
    EXPECT_EQ(model->accounts().first().id, u"acc-g"_s);
    // The completion reply fills the lists and counts as a load, so no GET is needed after a
    // connect.
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(model->error(), std::nullopt);
    expectConnectState(false, QString(), QString());
}

TEST_F(IntegrationsModelTest, CallbacksDecideTheOutcome)
{
    struct Case
    {
        QString query;
        std::optional<bool> result; // none: it throws
        // An empty string and none differ here: "error=" gives an empty code, while a callback
        // with neither item gives no code.
        std::optional<QString> code;
        QString message;
    };
    const QString failed = u"Couldn\u2019t connect. Try again."_s;
    // An error wins over a result in the same callback, and "cancelled" ends quietly with false.
    // Only the first error item counts, and without an "=" it is no error:
    // "error&result=abc&error=expired" therefore succeeds. An empty result fails like a missing
    // one, and names are matched with their case.
    const Case cases[] = {
        { u"result=abc"_s, true, {}, {} },
        { u"error=cancelled&result=abc"_s, false, {}, {} },
        { u"error=expired"_s, {}, u"expired"_s, u"That sign-in expired. Try connecting again."_s },
        { u"error=calendar_scope&result=abc"_s,
          {},
          u"calendar_scope"_s,
          u"Vesko needs access to your calendar to book meetings. Try again and leave the "
          "calendar box ticked."_s },
        { u"error=denied"_s, {}, u"denied"_s, failed },
        { u"error=&result=abc"_s, {}, QString(), failed },
        { u"error&result=abc&error=expired"_s, true, {}, {} },
        { u"result="_s, {}, {}, failed },
        { u"other=1"_s, {}, {}, failed },
        { QString(), {}, {}, failed },
        { u"Result=abc"_s, {}, {}, failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        QUrl callback(u"ai.tarnwick.app:/integrations/callback"_s);
        // The null query stands for a callback without any query part.
        if (!c.query.isNull())
            callback.setQuery(c.query);
        // The outer optional says that the sheet answers by itself, the inner one what it answers;
        // an empty inner one is a sheet the user closed.
        webAuth.autoAnswer = std::optional<QUrl>(callback);
        // The list keeps growing over the cases, so each case compares with the size before it.
        const int completed = int(completions.size());
        if (c.result) {
            EXPECT_EQ(await(model->connectTool(ToolProvider::slack)), *c.result);
            EXPECT_EQ(int(completions.size()), completed + (*c.result ? 1 : 0));
        } else {
            const auto serverError
                = serverErrorOf(errorOf(model->connectTool(ToolProvider::slack)));
            ASSERT_TRUE(serverError);
            // Status 0 marks an error made from the callback and not from an HTTP reply.
            EXPECT_EQ(*serverError, VeskoServerError(0, c.code, c.message));
            EXPECT_EQ(int(completions.size()), completed);
        }
        // Each ending, a thrown one included, has to clear the state, or the next case would start
        // from a stale one.
        expectConnectState(false, QString(), QString());
    }
}

TEST_F(IntegrationsModelTest, ClosedSheetAndFailedSteps)
{
    // The user closed the sheet: nothing is completed.
    webAuth.autoAnswer = std::optional<QUrl>();
    EXPECT_EQ(await(model->connect(IntegrationProvider::microsoft)), false);
    EXPECT_TRUE(completions.isEmpty());
    expectConnectState(false, QString(), QString());

    // The sheet failed to open.
    webAuth.autoAnswer.reset();
    const auto running = Running<bool>::start(model->connectTool(ToolProvider::jira));
    ASSERT_TRUE(spinUntil([&] { return webAuth.calls.size() == 2; }));
    // Index 1, because the sheet closed above was call 0. The last argument makes the opening
    // fail, which is an error and not a quiet false.
    webAuth.answer(1, std::nullopt, true);
    ASSERT_TRUE(running->finish());
    EXPECT_EQ(*serverErrorOf(running->error),
              VeskoServerError(0, std::nullopt, u"Couldn\u2019t open the sign-in. Try again."_s));
    expectConnectState(false, QString(), QString());

    // The service refused the start, or the completion: its error, unchanged.
    const VeskoServerError refused(400, u"not_configured"_s, u"Jira is not set up"_s);
    service.on(
        "POST", "/api/integrations/connect",
        FakeReply::json(
            400, QJsonObject { { "error", "Jira is not set up" }, { "code", "not_configured" } }));
    EXPECT_EQ(*serverErrorOf(errorOf(model->connectTool(ToolProvider::jira))), refused);
    expectConnectState(false, QString(), QString());
    // Still the two earlier calls: a refused start opens no sheet.
    EXPECT_EQ(webAuth.calls.size(), 2);

    service.on("POST", "/api/integrations/connect",
               FakeReply::json(200, QJsonObject { { "url", "https://auth.example.com/c" } }));
    service.on(
        "POST", "/api/integrations/complete",
        FakeReply::json(
            400, QJsonObject { { "error", "Jira is not set up" }, { "code", "not_configured" } }));
    webAuth.autoAnswer = std::optional<QUrl>(QUrl(u"ai.tarnwick.app:/cb?result=r"_s));
    const std::exception_ptr completeError = errorOf(model->connectTool(ToolProvider::jira));
    EXPECT_EQ(*serverErrorOf(completeError), refused);
    // The thrown error keeps the service's text; the message for the user is made from its status
    // 400 and the provider instead.
    EXPECT_EQ(connectFailureMessage(completeError, ToolProvider::jira, false),
              u"Couldn\u2019t connect Jira. Try again."_s);
    expectConnectState(false, QString(), QString());
    EXPECT_TRUE(model->tools().isEmpty());
    // A failed completion publishes nothing and, unlike a failed load, leaves loaded false.
    EXPECT_FALSE(model->loaded());
}

TEST_F(IntegrationsModelTest, ANewerConnectSupersedesOneWaitingForItsAddress)
{
    startDelay = 400ms;
    const auto microsoft = Running<bool>::start(model->connect(IntegrationProvider::microsoft));
    // The handler must have read the 400 ms before the delay is set back, or Microsoft's reply
    // would not be held up.
    ASSERT_TRUE(service.waitForRequests(1));
    startDelay = 0ms;
    const auto slack = Running<bool>::start(model->connectTool(ToolProvider::slack));
    expectConnectState(true, QString(), u"slack"_s);

    ASSERT_TRUE(microsoft->finish());
    // A superseded connect ends like a cancelled one, with false and no error, so its caller has
    // nothing to report.
    EXPECT_EQ(microsoft->value, false);
    EXPECT_FALSE(microsoft->error);
    // Only Slack's sheet ever showed, and the state is still Slack's.
    ASSERT_TRUE(spinUntil([&] { return !webAuth.calls.isEmpty(); }));
    EXPECT_EQ(webAuth.calls.size(), 1);
    expectConnectState(true, QString(), u"slack"_s);

    webAuth.answer(0, QUrl(u"ai.tarnwick.app:/integrations/callback?result=s"_s));
    ASSERT_TRUE(slack->finish());
    EXPECT_EQ(slack->value, true);
    expectConnectState(false, QString(), QString());
}

TEST_F(IntegrationsModelTest, ASupersededSheetIsIgnoredButACompletingConnectPublishes)
{
    // The first sheet calls back only after a newer connect began: even its error is ignored.
    const auto first = Running<bool>::start(model->connect(IntegrationProvider::google));
    ASSERT_TRUE(spinUntil([&] { return webAuth.calls.size() == 1; }));
    const auto second = Running<bool>::start(model->connectTool(ToolProvider::slack));
    ASSERT_TRUE(spinUntil([&] { return webAuth.calls.size() == 2; }));
    webAuth.answer(0, QUrl(u"ai.tarnwick.app:/cb?error=expired"_s));
    ASSERT_TRUE(first->finish());
    EXPECT_EQ(first->value, false);
    EXPECT_FALSE(first->error);
    expectConnectState(true, QString(), u"slack"_s);

    // The second passes its sheet and waits on its completion when a third begins.
    completeDelay = 400ms;
    // completeDelay is set before this answer because the answer is what sends the completion
    // request.
    webAuth.answer(1, QUrl(u"ai.tarnwick.app:/cb?result=s"_s));
    // The request has arrived but its reply is 400 ms away, which is the gap in which the third
    // connect begins.
    ASSERT_TRUE(spinUntil([&] { return completions.size() == 1; }));
    const auto third = Running<bool>::start(model->connect(IntegrationProvider::google));
    ASSERT_TRUE(second->finish());
    // Once the result has been sent, a newer connect no longer cancels this one: the service has
    // accepted it, so its lists are published and it returns true.
    EXPECT_EQ(second->value, true);
    EXPECT_EQ(model->tools().first().id, u"tool-s"_s);
    EXPECT_TRUE(model->loaded());
    // The second connect ended after the third began, and must not clear the state that now
    // belongs to the third.
    expectConnectState(true, u"google"_s, QString());

    ASSERT_TRUE(spinUntil([&] { return webAuth.calls.size() == 3; }));
    webAuth.answer(2, std::nullopt);
    ASSERT_TRUE(third->finish());
    expectConnectState(false, QString(), QString());
}

TEST_F(IntegrationsModelTest, AModelThatGoesEndsItsSignIn)
{
    const auto running = Running<bool>::start(model->connectTool(ToolProvider::linear));
    ASSERT_TRUE(spinUntil([&] { return webAuth.calls.size() == 1; }));
    // The connect is suspended in its sheet at this point. It must still finish, with false, and
    // must not touch the destroyed model when it resumes.
    model.reset();
    ASSERT_TRUE(running->finish());
    EXPECT_EQ(running->value, false);
    EXPECT_TRUE(completions.isEmpty());
}
