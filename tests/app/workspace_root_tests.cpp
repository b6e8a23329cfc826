#include "app/vesko_app.h"
#include "app/workspace_commands.h"
#include "app/workspace_root.h"
#include "connections/integrations_model.h"
#include "model/note_cache.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/token_store.h"
#include "service/workspace_api.h"
#include "signin/authentication_store.h"
#include "store/store_fixture.h"

#include <QFile>
#include <QTcpServer>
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

TEST_F(WorkspaceRootTest, AnOfflineLaunchKeepsTheSessionShowsTheCachedNotesAndSyncsLater)
{
    // A first run, online, leaves the account's notes in its cache.
    WorkspaceRoot &first = makeRoot();
    ASSERT_TRUE(waitUntil([&] { return first.store()->notes().size() == 1; }));
    const QString cache = first.store()->cache()->filePath();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(cache); }));
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next launch finds no route to the service: nothing listens at its address. (A
    // service of its own, so that no connection of the first run is left open to it.)
    FakeService later;
    QTcpServer *listener = later.findChild<QTcpServer *>();
    ASSERT_NE(listener, nullptr);
    const quint16 port = later.port();
    const APIConfiguration configuration { QUrl(QString("http://127.0.0.1:%1").arg(port)) };
    listener->close();
    auto relaunched = std::make_unique<AuthenticationStore>(
        std::make_shared<AuthenticationService>(configuration), m_tokens);
    relaunched->setUserDefaults(defaults.get());
    run(relaunched->restoreSession());
    ASSERT_EQ(relaunched->phase().kind, AuthenticationStore::Phase::Kind::signedIn)
        << "the session stays: the service is out of reach, not refusing it; "
        << relaunched->message().toStdString();
    EXPECT_EQ(relaunched->phase().user->id, "u-1");

    root = std::make_unique<WorkspaceRoot>();
    root->setAuthentication(relaunched.get());
    root->setCommands(&commands);
    root->setConfiguration(configuration);
    root->componentComplete();
    WorkspaceStore *store = root->store();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(waitUntil([&] { return store->isOffline() && !store->isSyncing(); }));
    ASSERT_EQ(store->notes().size(), 1) << "the cached notes show";
    EXPECT_EQ(store->notes().constFirst().id, "n-1");

    // The service is back; the next sync (here the user coming back to the window) brings it in.
    later.on("GET", "/api/notes/changes",
             changesPage({ noteJson("n-1", "2026-03-04T10:00:00Z"),
                           noteJson("n-2", "2026-03-04T11:00:00Z") },
                         {}, "c-2", false));
    ASSERT_TRUE(listener->listen(QHostAddress::LocalHost, port));
    store->applicationDidBecomeActive();
    EXPECT_TRUE(waitUntil([&] { return store->notes().size() == 2 && !store->isOffline(); }));
    EXPECT_EQ(relaunched->phase().kind, AuthenticationStore::Phase::Kind::signedIn);
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WorkspaceRootTest, MeetingDetectionRunsFromLaunchAndFollowsTheSignInPhase)
{
    MeetingCoordinator::Environment environment;
    environment.clock = &clock;
    environment.defaults = defaults.get();
    environment.snapshot = [] { return AudioProcessSnapshot {}; };
    MeetingRecorder recorder(std::make_shared<RecordingStore>(path("Recordings")), &clock);
    MeetingCoordinator coordinator(&recorder, environment);
    auto signedOut = std::make_unique<AuthenticationStore>(
        std::make_shared<AuthenticationService>(APIConfiguration { service.baseUrl() }),
        std::make_shared<KeychainTokenStore>(
            "ai.tarnwick.app.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces),
            "vesko-session"));

    // Launch, before anyone signed in: detection runs all the same.
    VeskoApp::followSignInPhase(&coordinator, signedOut.get());
    coordinator.activate();
    EXPECT_TRUE(coordinator.isPolling());
    EXPECT_EQ(coordinator.signedInUserId(), std::nullopt);

    // The signed-in store of the fixture: its user is the coordinator's, until the sign-out.
    MeetingCoordinator other(&recorder, environment);
    VeskoApp::followSignInPhase(&other, authentication.get());
    EXPECT_EQ(other.signedInUserId(), QString("u-1"));
    run(authentication->signOut());
    EXPECT_EQ(other.signedInUserId(), std::nullopt);
}

} // namespace
} // namespace vesko::test
