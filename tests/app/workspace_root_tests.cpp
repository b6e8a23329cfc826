#include "app/workspace_commands.h"
#include "app/workspace_root.h"
#include "connections/integrations_model.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/token_store.h"
#include "service/workspace_api.h"
#include "signin/authentication_store.h"
#include "store/store_fixture.h"

#include <QUuid>

namespace vesko::test {
namespace {

const QJsonObject kAda { { "id", "u-1" },
                         { "email", "ada@example.com" },
                         { "displayName", "Ada" } };

// A real authentication store signed in through the e-mail code against the loopback service,
// and a workspace root over it.
class WorkspaceRootTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        SharedSession::cookieJar()->setCookies({});
        service.on("POST", "/api/auth/email/send-otp",
                   FakeReply::json(200, QJsonObject { { "success", true } }));
        service.on("POST", "/api/auth/email/verify-otp",
                   FakeReply::json(200,
                                   QJsonObject { { "success", true },
                                                 { "user", kAda },
                                                 { "token", "session-token" } }));
        service.on("GET", "/api/notes/changes",
                   changesPage({ noteJson("n-1", "2026-03-04T10:00:00Z") }, {}, "c-1", false));
        m_tokens = std::make_shared<KeychainTokenStore>(
            "ai.tarnwick.app.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces),
            "vesko-session");
        authentication = std::make_unique<AuthenticationStore>(
            std::make_shared<AuthenticationService>(APIConfiguration { service.baseUrl() }),
            m_tokens);
        authentication->setUserDefaults(defaults.get());
        run(authentication->sendEmailCode("ada@example.com"));
        run(authentication->verifyEmailCode("123456"));
        ASSERT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedIn);
    }

    void TearDown() override
    {
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoro::waitFor(m_tokens->deleteToken());
        SharedSession::cookieJar()->setCookies({});
        StoreTest::TearDown();
    }

    WorkspaceRoot &makeRoot()
    {
        root = std::make_unique<WorkspaceRoot>();
        root->setAuthentication(authentication.get());
        root->setCommands(&commands);
        root->setConfiguration(APIConfiguration { service.baseUrl() });
        root->componentComplete();
        return *root;
    }

    std::shared_ptr<KeychainTokenStore> m_tokens;
    std::unique_ptr<AuthenticationStore> authentication;
    WorkspaceCommands commands;
    std::unique_ptr<WorkspaceRoot> root;
};

TEST_F(WorkspaceRootTest, MakesAStartedStoreForTheSignedInUserAndPublishesIt)
{
    WorkspaceRoot &r = makeRoot();
    ASSERT_NE(r.store(), nullptr);
    EXPECT_EQ(r.store()->user().id, "u-1");
    EXPECT_EQ(commands.store(), r.store());
    ASSERT_TRUE(waitUntil([&] { return r.store()->notes().size() == 1; }));
    const RecordedRequest feed = requestsTo(service, "GET", "/api/notes/changes").constFirst();
    EXPECT_EQ(feed.header("Authorization"), "Bearer session-token");
    // The account's connections model works through the store's client.
    const auto *integrations = qobject_cast<IntegrationsModel *>(r.store()->integrations());
    ASSERT_NE(integrations, nullptr);
    EXPECT_EQ(integrations->service(), static_cast<IntegrationsService *>(r.store()->api()));
    EXPECT_EQ(integrations->parent(), r.store());

    root.reset();
    EXPECT_FALSE(commands.hasStore());
}

TEST_F(WorkspaceRootTest, AnExpiredSessionEndsOnTheSignInScreenWithItsMessage)
{
    WorkspaceRoot &r = makeRoot();
    r.store()->onSignOutRequested(true);
    ASSERT_TRUE(waitUntil([&] {
        return authentication->phase().kind == AuthenticationStore::Phase::Kind::signedOut;
    }));
    EXPECT_EQ(authentication->message(), AuthenticationStore::kSessionExpiredMessage);
}

TEST_F(WorkspaceRootTest, ASignOutFromThePopupShowsNoMessage)
{
    WorkspaceRoot &r = makeRoot();
    r.store()->requestSignOut();
    ASSERT_TRUE(waitUntil([&] {
        return authentication->phase().kind == AuthenticationStore::Phase::Kind::signedOut;
    }));
    EXPECT_TRUE(authentication->message().isEmpty());
}

TEST_F(WorkspaceRootTest, ClosingTheWorkspaceWritesThePendingEdit)
{
    WorkspaceRoot &r = makeRoot();
    ASSERT_TRUE(waitUntil([&] { return r.store()->notes().size() == 1; }));
    r.store()->updateNoteTitle("n-1", "Renamed before closing");
    ASSERT_FALSE(r.store()->pendingSaves().isEmpty());

    root.reset();
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(service, "POST", "/api/notes").isEmpty(); }));
    EXPECT_EQ(
        requestsTo(service, "POST", "/api/notes").constFirst().json().value("title").toString(),
        "Renamed before closing");
}

} // namespace
} // namespace vesko::test
