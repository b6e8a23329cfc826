#include "service_test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Kind = VeskoAPIError::Kind;

namespace {

const QJsonObject kAccount { { "id", "acc1" }, { "provider", "google" } };
const QJsonObject kTool { { "id", "t1" }, { "provider", "linear" } };

} // namespace

class IntegrationsTest : public ServiceTest
{
protected:
    IntegrationsService &integrations() { return api; }
};

TEST_F(IntegrationsTest, ListDropsUnreadableElements)
{
    service.on(
        "GET", "/api/integrations",
        FakeReply::json(
            200,
            QJsonObject {
                { "accounts", QJsonArray { kAccount, QJsonObject { { "provider", "x" } } } },
                { "tools",
                  QJsonArray { kTool, QJsonObject { { "id", "t2" }, { "provider", " " } } } },
                { "providers",
                  QJsonObject { { "google", QJsonObject { { "configured", true } } } } } }));
    const IntegrationsList list = await(integrations().fetchIntegrations());
    EXPECT_EQ(list.accounts.size(), 1);
    EXPECT_EQ(list.tools.size(), 1);
    expectStandardHeaders(service.last(), false);

    service.on("GET", "/api/integrations",
               FakeReply::json(200, QJsonObject { { "tools", QJsonArray() } }));
    EXPECT_EQ(kindOf(integrations().fetchIntegrations()), Kind::invalidResponse);
}

TEST_F(IntegrationsTest, FailuresArriveAsServerErrors)
{
    service.on("GET", "/api/integrations",
               FakeReply::json(200, QJsonObject { { "success", false }, { "code", "c" } }));
    EXPECT_EQ(*serverErrorOf(errorOf(integrations().fetchIntegrations())),
              VeskoServerError(200, QString("c"), kSomethingWentWrong));
    service.on(
        "GET", "/api/integrations",
        FakeReply::json(400, QJsonObject { { "error", "Bad" }, { "code", "not_configured" } }));
    EXPECT_EQ(*serverErrorOf(errorOf(integrations().fetchIntegrations())),
              VeskoServerError(400, QString("not_configured"), "Bad"));
    service.on("GET", "/api/integrations", FakeReply::json(401, QJsonObject()));
    EXPECT_EQ(kindOf(integrations().fetchIntegrations()), Kind::unauthorized);
    service.on("GET", "/api/integrations", FakeReply::stall());
    expectTimeout(integrations().fetchIntegrations(), 30s);
}

TEST_F(IntegrationsTest, ConnectAcceptsOnlySecureAuthorisationAddresses)
{
    service.on(
        "POST", "/api/integrations/connect",
        FakeReply::json(200, QJsonObject { { "url", "HTTPS://accounts.example.com/auth?x=1" } }));
    EXPECT_EQ(await(integrations().startConnect("google", "chal")).host(), "accounts.example.com");
    EXPECT_EQ(service.last().json(),
              (QJsonObject { { "provider", "google" },
                             { "platform", "macos" },
                             { "codeChallenge", "chal" },
                             { "redirectUri", "ai.tarnwick.app:/integrations/callback" } }));
    expectStandardHeaders(service.last(), true);

    // The fake service itself runs on http, so plain http is allowed here as for development.
    service.on("POST", "/api/integrations/connect",
               FakeReply::json(200, QJsonObject { { "url", "http://127.0.0.1/auth" } }));
    EXPECT_EQ(await(integrations().startConnect("google", "c")).scheme(), "http");

    for (const QJsonObject &reply : { QJsonObject { { "url", "javascript:alert(1)" } },
                                      QJsonObject { { "url", "ai.tarnwick.app:/x" } },
                                      QJsonObject(), QJsonObject { { "url", "not a url" } } }) {
        service.on("POST", "/api/integrations/connect", FakeReply::json(200, reply));
        EXPECT_EQ(kindOf(integrations().startConnect("google", "c")), Kind::invalidResponse);
    }
    service.on("POST", "/api/integrations/connect",
               FakeReply::json(400, QJsonObject { { "error", "Provider off" } }));
    EXPECT_EQ(*serverErrorOf(errorOf(integrations().startConnect("google", "c"))),
              VeskoServerError(400, std::nullopt, "Provider off"));
}

TEST(AuthorisationURL, MustBeHttpsUnlessTheServiceIsHttp)
{
    const QUrl secure("https://api.example.com"), development("http://localhost:3000");
    EXPECT_TRUE(isAcceptableAuthorisationURL(QUrl("https://accounts.example.com/a"), secure));
    EXPECT_TRUE(isAcceptableAuthorisationURL(QUrl("HTTPS://accounts.example.com/a"), secure));
    EXPECT_FALSE(isAcceptableAuthorisationURL(QUrl("http://accounts.example.com/a"), secure));
    EXPECT_TRUE(isAcceptableAuthorisationURL(QUrl("http://localhost:3000/a"), development));
    EXPECT_FALSE(isAcceptableAuthorisationURL(QUrl("file:///etc/passwd"), development));
    EXPECT_FALSE(isAcceptableAuthorisationURL(QUrl("https:relative"), secure));
}

TEST_F(IntegrationsTest, AccountAndToolChanges)
{
    const FakeReply accounts
        = FakeReply::json(200, QJsonObject { { "accounts", QJsonArray { kAccount, 5 } } });
    const FakeReply tools = FakeReply::json(200, QJsonObject { { "tools", QJsonArray { kTool } } });
    service.on("POST", "/api/integrations/complete", accounts);
    EXPECT_EQ(await(integrations().completeAccountConnect("r", "v")).size(), 1);
    EXPECT_EQ(service.last().json(), (QJsonObject { { "result", "r" }, { "codeVerifier", "v" } }));

    service.on("PATCH", "/api/integrations/accounts/a%2F1", accounts);
    await(integrations().setDefaultAccount("a/1"));
    EXPECT_EQ(service.last().json(), (QJsonObject { { "isDefault", true } }));
    service.on("DELETE", "/api/integrations/accounts/a%2F1", accounts);
    await(integrations().disconnectAccount("a/1"));
    expectStandardHeaders(service.last(), false);

    service.on("POST", "/api/integrations/complete", tools);
    EXPECT_EQ(await(integrations().completeToolConnect("r", "v"))[0].providerId, "linear");
    service.on("PATCH", "/api/integrations/tools/t%201", tools);
    await(integrations().setDefaultTool("t 1"));
    EXPECT_EQ(service.last().json(), (QJsonObject { { "isDefault", true } }));
    await(integrations().setToolDefaultTarget("t 1", std::nullopt));
    EXPECT_EQ(service.last().json(), (QJsonObject { { "defaultTarget", QJsonValue() } }));
    await(integrations().setToolDefaultTarget("t 1", ToolTarget { "p1", "Project" }));
    EXPECT_EQ(service.last().json(),
              (QJsonObject {
                  { "defaultTarget", QJsonObject { { "id", "p1" }, { "name", "Project" } } } }));
    await(integrations().setToolAccess("t 1", ToolAccess::readOnly));
    EXPECT_EQ(service.last().json(), (QJsonObject { { "access", "read_only" } }));
    await(integrations().setToolAccess("t 1", ToolAccess::readWrite));
    EXPECT_EQ(service.last().json(), (QJsonObject { { "access", "read_write" } }));
    service.on("DELETE", "/api/integrations/tools/t%201", tools);
    await(integrations().disconnectTool("t 1"));

    service.on(
        "GET", "/api/integrations/tools/t%201/directory",
        FakeReply::json(200,
                        QJsonObject { { "targets", QJsonArray { QJsonObject { { "id", "p" } } } },
                                      { "people", QJsonArray() } }));
    EXPECT_EQ(await(integrations().fetchToolDirectory("t 1")).targets.size(), 1);

    service.on("PATCH", "/api/integrations/accounts/a1",
               FakeReply::json(200, QJsonObject { { "success", true } }));
    EXPECT_EQ(kindOf(integrations().setDefaultAccount("a1")), Kind::invalidResponse);
}

TEST_F(IntegrationsTest, DictationSessionAndTranscription)
{
    service.on("POST", "/api/dictate/stream",
               FakeReply::json(200,
                               QJsonObject { { "provider", "deepgram" },
                                             { "url", "wss://x" },
                                             { "config", QJsonObject { { "a", 1 } } } }));
    const DictationStreamInfo info = await(api.startDictationStream(QString("de-DE")));
    EXPECT_EQ(info, (DictationStreamInfo { "deepgram", "wss://x", QString(R"({"a":1})") }));
    EXPECT_EQ(service.last().json(), (QJsonObject { { "language", "de-DE" } }));
    await(api.startDictationStream(QString("")));
    EXPECT_EQ(service.last().body, "{}");
    expectStandardHeaders(service.last(), true);

    for (const QJsonObject &reply :
         { QJsonObject { { "provider", "p" } }, QJsonObject { { "wsUrl", "wss://x" } } }) {
        service.on("POST", "/api/dictate/stream", FakeReply::json(200, reply));
        EXPECT_EQ(kindOf(api.startDictationStream(std::nullopt)), Kind::invalidResponse);
    }
    service.on("POST", "/api/dictate/stream",
               FakeReply::json(200, QJsonObject { { "success", false } }));
    EXPECT_EQ(apiError(errorOf(api.startDictationStream(std::nullopt))),
              VeskoAPIError::server(kSomethingWentWrong));
    service.on("POST", "/api/dictate/stream", FakeReply::stall());
    expectTimeout(api.startDictationStream(std::nullopt), 15s);

    QTemporaryDir folder;
    QFile file(folder.filePath("anything.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PCM");
    file.close();
    service.on("POST", "/api/dictate", FakeReply::json(200, QJsonObject { { "text", "hello" } }));
    EXPECT_EQ(await(api.transcribeDictation(file.fileName())), "hello");
    const QByteArray body = service.last().body;
    EXPECT_TRUE(body.contains("name=\"language\"\r\n\r\nen-US\r\n"));
    EXPECT_TRUE(body.contains(
        "name=\"audio\"; filename=\"dictation.m4a\"\r\nContent-Type: audio/mp4\r\n\r\nPCM\r\n"));
    EXPECT_LT(body.indexOf("language"), body.indexOf("audio"));
    service.on("POST", "/api/dictate", FakeReply::json(200, QJsonObject()));
    EXPECT_EQ(await(api.transcribeDictation(file.fileName())), "");
}
