#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "service/api_configuration.h"
#include "service/service_errors.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/token_store.h"
#include "signin/authentication_store.h"
#include "signin/google_authorization_error.h"
#include "signin/google_authorization_service.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>
#include <QWindow>
#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace vesko;
using vesko::test::FakeReply;
using vesko::test::FakeService;
using vesko::test::RecordedRequest;
using Kind = AuthenticationStore::Phase::Kind;

namespace {

const QJsonObject kAda { { "id", "u-1" },
                         { "email", "ada@example.com" },
                         { "displayName", "Ada" } };
const QJsonObject kGrace { { "id", "u-2" }, { "email", "grace@example.com" } };

VeskoUser user(const QJsonObject &json)
{
    return *VeskoUser::fromJson(json);
}

FakeReply me(const QJsonObject &user)
{
    return FakeReply::json(200, QJsonObject { { "success", true }, { "user", user } });
}

FakeReply authReply(const QJsonObject &user, const QString &token)
{
    QJsonObject body { { "success", true }, { "user", user } };
    if (!token.isNull())
        body.insert("token", token);
    return FakeReply::json(200, body);
}

} // namespace

class AuthenticationStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SharedSession::cookieJar()->setCookies({});
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath("defaults.ini"));
        m_defaults->remove(AuthenticationStore::kLastSignedInUserKey);
        m_service
            = std::make_shared<AuthenticationService>(APIConfiguration { m_server.baseUrl() });
        // A keychain item of its own per test: the Secret Service outlives the test.
        m_tokens = std::make_shared<KeychainTokenStore>(
            "ai.tarnwick.app.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces),
            "vesko-session");
        makeStore();
    }

    void TearDown() override
    {
        QCoro::waitFor(m_tokens->deleteToken());
        SharedSession::cookieJar()->setCookies({});
    }

    void makeStore(std::shared_ptr<GoogleAuthorizationProviding> google = {})
    {
        m_store = std::make_unique<AuthenticationStore>(m_service, m_tokens, std::move(google));
        m_store->setClock(&m_clock);
        m_store->setUserDefaults(m_defaults.get());
    }

    void setSessionCookie(const QByteArray &value, const QString &domain = "127.0.0.1")
    {
        QNetworkCookie cookie("vesko_session", value);
        cookie.setDomain(domain);
        cookie.setPath("/");
        QList<QNetworkCookie> cookies = SharedSession::cookieJar()->cookies();
        cookies.append(cookie);
        SharedSession::cookieJar()->setCookies(cookies);
    }

    bool hasSessionCookie() const
    {
        for (const QNetworkCookie &cookie : SharedSession::cookieJar()->cookies())
            if (cookie.name() == "vesko_session")
                return true;
        return false;
    }

    std::optional<QString> keychainToken() { return QCoro::waitFor(m_tokens->readToken()); }
    void saveKeychainToken(const QString &token) { QCoro::waitFor(m_tokens->saveToken(token)); }
    void cacheUser(const QJsonObject &json)
    {
        m_defaults->setValue(AuthenticationStore::kLastSignedInUserKey,
                             QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    }
    bool hasCachedUser() const
    {
        return m_defaults->contains(AuthenticationStore::kLastSignedInUserKey);
    }

    QList<RecordedRequest> requestsTo(const QByteArray &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_server.requests())
            if (request.path == path)
                found.append(request);
        return found;
    }

    // Goes to the code step for ada@example.com.
    void arriveAtCodeStep()
    {
        m_server.on("POST", "/api/auth/email/send-otp",
                    FakeReply::json(200, QJsonObject { { "success", true } }));
        QCoro::waitFor(m_store->sendEmailCode("ada@example.com"));
        ASSERT_EQ(m_store->phase().kind, Kind::emailCode);
    }

    QTemporaryDir m_dir;
    FakeService m_server;
    ManualClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<AuthenticationService> m_service;
    std::shared_ptr<KeychainTokenStore> m_tokens;
    std::unique_ptr<AuthenticationStore> m_store;
};

// ---------------------------------------------------------------------------------------------
// Restoring the session

TEST_F(AuthenticationStoreTest, StartsRestoring)
{
    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::restoring());
    EXPECT_FALSE(m_store->operation());
    EXPECT_TRUE(m_store->message().isEmpty());
    EXPECT_TRUE(m_store->staySignedIn());
    EXPECT_FALSE(m_store->isGoogleConfigured());
}

TEST_F(AuthenticationStoreTest, WithoutAnyCredentialNothingIsAsked)
{
    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
    EXPECT_TRUE(m_store->message().isNull());
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(AuthenticationStoreTest, AKeychainTokenThatIsStillGoodSignsIn)
{
    saveKeychainToken("kept-token");
    m_server.on("GET", "/api/auth/me", me(kAda));

    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::signedIn(user(kAda)));
    EXPECT_EQ(m_store->sessionToken(), "kept-token");
    EXPECT_EQ(m_server.last().header("Authorization"), "Bearer kept-token");
    EXPECT_TRUE(hasCachedUser());
}

TEST_F(AuthenticationStoreTest, TheSessionCookieValueStandsInForAMissingToken)
{
    setSessionCookie("cookie-token");
    m_server.on("GET", "/api/auth/me", me(kAda));

    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase().kind, Kind::signedIn);
    EXPECT_EQ(m_store->sessionToken(), "cookie-token");
    EXPECT_EQ(m_server.last().header("Authorization"), "Bearer cookie-token");
}

TEST_F(AuthenticationStoreTest, ACookieWithoutValueIsAskedAboutWithoutToken)
{
    setSessionCookie("");
    m_server.on("GET", "/api/auth/me", me(kAda));

    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase().kind, Kind::signedIn);
    EXPECT_TRUE(m_store->sessionToken().isEmpty());
    EXPECT_FALSE(m_server.last().hasHeader("Authorization"));
}

TEST_F(AuthenticationStoreTest, ACookieOfAnotherHostIsNoSession)
{
    // "7.0.0.1" ends the host's name but not at a label boundary.
    setSessionCookie("", "7.0.0.1");

    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(AuthenticationStoreTest, ASessionTheServiceNoLongerKnowsIsForgotten)
{
    for (const FakeReply &reply :
         { FakeReply::json(401, QJsonObject { { "error", "Unauthorized" } }),
           FakeReply::json(200, QJsonObject { { "success", false } }) }) {
        TearDown();
        SetUp();
        saveKeychainToken("stale");
        setSessionCookie("stale");
        cacheUser(kAda);
        m_server.on("GET", "/api/auth/me", reply);

        QCoro::waitFor(m_store->restoreSession());

        EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
        EXPECT_TRUE(m_store->message().isNull());
        EXPECT_EQ(keychainToken(), std::nullopt);
        EXPECT_FALSE(hasSessionCookie());
        EXPECT_FALSE(hasCachedUser());
    }
}

TEST_F(AuthenticationStoreTest, OfflineAtLaunchKeepsTheCachedUser)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
        bool cached;
        bool signedIn;
        QString message;
    };
    const QList<Case> cases = {
        { "503 with a cached user",
          FakeReply::json(503, QJsonObject { { "error", "Down for maintenance" } }),
          true,
          true,
          {} },
        { "connection lost with a cached user", FakeReply::dropMidBody("{\"succ"), true, true, {} },
        { "400 with a cached user",
          FakeReply::json(400, QJsonObject { { "error", "Bad request" } }), true, false,
          "Bad request" },
        { "503 without a cached user",
          FakeReply::json(503, QJsonObject { { "error", "Down for maintenance" } }), false, false,
          "Down for maintenance" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        saveKeychainToken("kept-token");
        if (c.cached)
            cacheUser(kGrace);
        m_server.on("GET", "/api/auth/me", c.reply);

        QCoro::waitFor(m_store->restoreSession());

        if (c.signedIn) {
            EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::signedIn(user(kGrace)));
            EXPECT_EQ(m_store->sessionToken(), "kept-token");
            EXPECT_TRUE(m_store->message().isNull());
        } else {
            EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
            if (!c.message.isNull())
                EXPECT_EQ(m_store->message(), c.message);
            EXPECT_FALSE(m_store->message().isEmpty());
        }
        // Nothing of the saved session is thrown away for a failure.
        EXPECT_EQ(keychainToken(), "kept-token");
        EXPECT_EQ(hasCachedUser(), c.cached);
    }
}

TEST_F(AuthenticationStoreTest, NoRouteToTheServiceAtLaunchKeepsTheCachedUser)
{
    // Linux reports a missing network as a refused connection or an unknown host: the session
    // and the user it belongs to stay, exactly as for an offline error.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl nowhere(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    m_service = std::make_shared<AuthenticationService>(APIConfiguration { nowhere });
    makeStore();
    saveKeychainToken("kept-token");
    cacheUser(kGrace);

    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::signedIn(user(kGrace)));
    EXPECT_EQ(m_store->sessionToken(), "kept-token");
    EXPECT_TRUE(m_store->message().isNull());
    EXPECT_EQ(keychainToken(), "kept-token");
}

TEST_F(AuthenticationStoreTest, OfflineWithTheCookieAloneSignsOut)
{
    setSessionCookie("");
    cacheUser(kAda);
    m_server.on("GET", "/api/auth/me", FakeReply::dropMidBody("{"));

    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
    EXPECT_FALSE(m_store->message().isEmpty());
}

TEST_F(AuthenticationStoreTest, AnUnreadableKeychainItemSignsOutWithItsSentence)
{
    QKeychain::WritePasswordJob write(m_tokens->service());
    write.setAutoDelete(false);
    write.setInsecureFallback(false);
    write.setKey(m_tokens->account());
    write.setBinaryData(QByteArray("\xff\xfe not text", 11));
    QSignalSpy written(&write, &QKeychain::Job::finished);
    write.start();
    ASSERT_TRUE(written.wait(5000));
    ASSERT_EQ(write.error(), QKeychain::NoError) << write.errorString().toStdString();

    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
    EXPECT_EQ(m_store->message(), "The saved Vesko session could not be read.");
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(AuthenticationStoreTest, RestoringRunsOnceEvenAfterSigningOut)
{
    saveKeychainToken("kept-token");
    m_server.on("GET", "/api/auth/me", me(kAda));
    QCoro::waitFor(m_store->restoreSession());
    QCoro::waitFor(m_store->signOut());
    saveKeychainToken("another");

    QCoro::waitFor(m_store->restoreSession());

    EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
    EXPECT_EQ(requestsTo("/api/auth/me").size(), 1);
}

// ---------------------------------------------------------------------------------------------
// E-mail code

TEST_F(AuthenticationStoreTest, AnInvalidAddressIsAnsweredWithoutARequest)
{
    for (const QString &typed :
         { QString(), QString("   "), QString("ada@example"), QString("ada example.com") }) {
        QCoro::waitFor(m_store->sendEmailCode(typed));
        EXPECT_EQ(m_store->message(), "Enter a valid email address, such as name@example.com.");
        EXPECT_EQ(m_store->phase().kind, Kind::restoring);
        EXPECT_FALSE(m_store->operation());
    }
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(AuthenticationStoreTest, TheAddressIsSentTrimmedAndInLowerCase)
{
    m_server.on("POST", "/api/auth/email/send-otp",
                FakeReply::json(200, QJsonObject { { "success", true } }));
    m_store->setStaySignedIn(false);
    QSignalSpy operations(m_store.get(), &AuthenticationStore::operationChanged);

    QCoro::Task<> sending = m_store->sendEmailCode("  Ada@Example.COM \n");
    EXPECT_EQ(m_store->operation(), AuthenticationStore::Operation::sendEmail);
    QCoro::waitFor(std::move(sending));

    EXPECT_EQ(m_server.last().json(),
              (QJsonObject { { "email", "ada@example.com" }, { "staySignedIn", false } }));
    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::emailCode("ada@example.com"));
    EXPECT_EQ(m_store->codeSentAt(), m_clock.now());
    EXPECT_FALSE(m_store->operation());
    EXPECT_EQ(operations.count(), 2);
}

TEST_F(AuthenticationStoreTest, AFailedSendShowsTheServiceSentence)
{
    m_server.on("POST", "/api/auth/email/send-otp",
                FakeReply::json(
                    200, QJsonObject { { "success", false }, { "error", "Too many requests." } }));

    QCoro::waitFor(m_store->sendEmailCode("ada@example.com"));

    EXPECT_EQ(m_store->message(), "Too many requests.");
    EXPECT_EQ(m_store->phase().kind, Kind::restoring);
    EXPECT_FALSE(m_store->operation());
    EXPECT_FALSE(m_store->codeSentAt().isValid());
}

TEST_F(AuthenticationStoreTest, TheCodeIsCleanedCountedAndSent)
{
    arriveAtCodeStep();
    m_server.on("POST", "/api/auth/email/verify-otp", authReply(kAda, "session-token"));

    // Digits of another script count, and go out as ASCII digits.
    QCoro::waitFor(m_store->verifyEmailCode(QString::fromUtf8("١٢٣ - ٤٥٦")));

    EXPECT_EQ(m_server.last().json(),
              (QJsonObject { { "email", "ada@example.com" }, { "code", "123456" } }));
    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::signedIn(user(kAda)));
    EXPECT_EQ(m_store->sessionToken(), "session-token");
    EXPECT_EQ(keychainToken(), "session-token");
    EXPECT_TRUE(m_store->sessionNotice().isEmpty());
    EXPECT_TRUE(hasCachedUser());
    EXPECT_FALSE(m_store->operation());
}

TEST_F(AuthenticationStoreTest, CodesOfTheWrongLengthAreNotSent)
{
    arriveAtCodeStep();
    for (const QString &typed :
         { QString("12345"), QString("1234567"), QString("12 34 5"), QString("abcdef") }) {
        QCoro::waitFor(m_store->verifyEmailCode(typed));
        EXPECT_EQ(m_store->message(), "Enter the 6-digit code from your email.");
    }
    EXPECT_TRUE(requestsTo("/api/auth/email/verify-otp").isEmpty());
    EXPECT_EQ(m_store->phase().kind, Kind::emailCode);
}

TEST_F(AuthenticationStoreTest, AWrongCodeKeepsTheCodeStep)
{
    arriveAtCodeStep();
    m_server.on(
        "POST", "/api/auth/email/verify-otp",
        FakeReply::json(
            200, QJsonObject { { "success", false }, { "error", "That code is not right." } }));

    QCoro::waitFor(m_store->verifyEmailCode("000000"));

    EXPECT_EQ(m_store->message(), "That code is not right.");
    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::emailCode("ada@example.com"));
    EXPECT_FALSE(m_store->operation());
    EXPECT_EQ(keychainToken(), std::nullopt);
}

TEST_F(AuthenticationStoreTest, VerifyingOutsideTheCodeStepDoesNothing)
{
    QCoro::waitFor(m_store->verifyEmailCode("123456"));

    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_TRUE(m_store->message().isNull());
}

TEST_F(AuthenticationStoreTest, NotStayingSignedInRemovesAKeptToken)
{
    saveKeychainToken("old");
    m_store->setStaySignedIn(false);
    arriveAtCodeStep();
    m_server.on("POST", "/api/auth/email/verify-otp", authReply(kAda, "session-token"));

    QCoro::waitFor(m_store->verifyEmailCode("123456"));

    EXPECT_EQ(m_store->phase().kind, Kind::signedIn);
    EXPECT_EQ(m_store->sessionToken(), "session-token");
    EXPECT_EQ(keychainToken(), std::nullopt);
}

TEST_F(AuthenticationStoreTest, ACodeReplyWithoutTokenTakesTheSessionCookie)
{
    arriveAtCodeStep();
    m_server.on("POST", "/api/auth/email/verify-otp", [](const RecordedRequest &) {
        return authReply(kAda, QString())
            .withHeader("Set-Cookie", "vesko_session=from-cookie; Path=/; HttpOnly");
    });

    QCoro::waitFor(m_store->verifyEmailCode("123456"));

    EXPECT_EQ(m_store->sessionToken(), "from-cookie");
    EXPECT_EQ(keychainToken(), "from-cookie");
}

TEST_F(AuthenticationStoreTest, ResendCooldownFollowsTheClock)
{
    EXPECT_EQ(m_store->resendCooldownSeconds(), 0);
    arriveAtCodeStep();
    QSignalSpy ticks(m_store.get(), &AuthenticationStore::resendCooldownSecondsChanged);

    struct Step
    {
        std::chrono::milliseconds advance;
        int expected;
    };
    for (const Step step : { Step { 0ms, 60 }, Step { 500ms, 60 }, Step { 500ms, 59 },
                             Step { 58900ms, 1 }, Step { 100ms, 0 }, Step { 10s, 0 } }) {
        m_clock.advance(step.advance);
        EXPECT_EQ(m_store->resendCooldownSeconds(), step.expected);
    }
    EXPECT_EQ(ticks.count(), 60);
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(AuthenticationStoreTest, ResendWaitsForTheCooldown)
{
    arriveAtCodeStep();
    const QDateTime firstSent = m_store->codeSentAt();

    m_clock.advance(59s);
    QCoro::waitFor(m_store->resendEmailCode());
    EXPECT_EQ(requestsTo("/api/auth/email/send-otp").size(), 1);

    m_clock.advance(1s);
    QCoro::Task<> resending = m_store->resendEmailCode();
    EXPECT_EQ(m_store->operation(), AuthenticationStore::Operation::resendEmail);
    QCoro::waitFor(std::move(resending));

    EXPECT_EQ(requestsTo("/api/auth/email/send-otp").size(), 2);
    EXPECT_EQ(m_server.last().json().value("email"), "ada@example.com");
    EXPECT_EQ(m_store->codeSentAt(), firstSent.addSecs(60));
    EXPECT_EQ(m_store->resendCooldownSeconds(), 60);
    EXPECT_FALSE(m_store->operation());
}

TEST_F(AuthenticationStoreTest, AFailedResendKeepsTheCountdownOver)
{
    arriveAtCodeStep();
    m_clock.advance(60s);
    m_server.on("POST", "/api/auth/email/send-otp", FakeReply::json(500, QJsonObject {}));

    QCoro::waitFor(m_store->resendEmailCode());

    EXPECT_EQ(m_store->message(), "Vesko is temporarily unavailable. Please try again.");
    EXPECT_EQ(m_store->resendCooldownSeconds(), 0);
    EXPECT_FALSE(m_store->operation());
}

TEST_F(AuthenticationStoreTest, BackToSignInStartsAFreshCountdownNextTime)
{
    arriveAtCodeStep();
    m_store->setMessage("Something");
    m_clock.advance(10s);

    m_store->backToSignIn();
    EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
    EXPECT_FALSE(m_store->codeSentAt().isValid());
    EXPECT_TRUE(m_store->message().isNull());
    EXPECT_EQ(m_store->resendCooldownSeconds(), 0);

    QCoro::waitFor(m_store->sendEmailCode("ada@example.com"));
    EXPECT_EQ(m_store->resendCooldownSeconds(), 60);
}

// ---------------------------------------------------------------------------------------------
// Signing out

TEST_F(AuthenticationStoreTest, SigningOutForgetsEverythingOfTheSession)
{
    arriveAtCodeStep();
    m_server.on("POST", "/api/auth/email/verify-otp", authReply(kAda, "session-token"));
    QCoro::waitFor(m_store->verifyEmailCode("123456"));
    setSessionCookie("session-token");
    setSessionCookie("other", "example.com");
    m_store->setMessage(AuthenticationStore::kSessionExpiredMessage);

    QCoro::waitFor(m_store->signOut());

    EXPECT_EQ(m_store->phase().kind, Kind::signedOut);
    EXPECT_TRUE(m_store->sessionToken().isEmpty());
    EXPECT_TRUE(m_store->message().isNull());
    EXPECT_FALSE(m_store->codeSentAt().isValid());
    EXPECT_EQ(keychainToken(), std::nullopt);
    EXPECT_FALSE(hasCachedUser());
    // Only the service's own cookies go.
    const QList<QNetworkCookie> left = SharedSession::cookieJar()->cookies();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().domain(), "example.com");
}

TEST_F(AuthenticationStoreTest, UserMessages)
{
    EXPECT_EQ(AuthenticationStore::userMessage(std::make_exception_ptr(VeskoAPIError::offline())),
              "You appear to be offline. Reconnect and try again.");
    EXPECT_EQ(
        AuthenticationStore::userMessage(std::make_exception_ptr(KeychainError::invalidData())),
        "The saved Vesko session could not be read.");
    EXPECT_EQ(AuthenticationStore::userMessage(std::make_exception_ptr(std::runtime_error("x"))),
              "Something went wrong. Please try again.");
    EXPECT_EQ(AuthenticationStore::userMessage(
                  std::make_exception_ptr(GoogleAuthorizationError::cancelled())),
              "Something went wrong. Please try again.");
}

// ---------------------------------------------------------------------------------------------
// Google, through the browser flow against a fake authorisation server on loopback

class GoogleSignInStoreTest : public AuthenticationStoreTest
{
protected:
    void SetUp() override
    {
        AuthenticationStoreTest::SetUp();
        GoogleOAuthConfiguration configuration;
        configuration.clientID = "123-app.apps.googleusercontent.com";
        configuration.serverClientID = "123-server.apps.googleusercontent.com";
        configuration.reversedClientID = "com.googleusercontent.apps.123-app";
        configuration.registeredURLSchemes = { configuration.reversedClientID };
        m_google = std::make_shared<GoogleAuthorizationService>(configuration);
        m_google->setEndpoints({ m_server.baseUrl().resolved(QUrl("/authorize")),
                                 m_server.baseUrl().resolved(QUrl("/token")) });
        m_google->setBrowserOpener([this](const QUrl &url) {
            m_browser.get(QNetworkRequest(url));
            return true;
        });
        m_server.on("GET", "/authorize", [this](const RecordedRequest &request) {
            const QUrlQuery query(QString::fromUtf8(request.query));
            m_authorizeNonce = query.queryItemValue("nonce", QUrl::FullyDecoded);
            QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            QUrlQuery answer;
            answer.addQueryItem(m_declines ? "error" : "code",
                                m_declines ? "access_denied" : "c0de");
            answer.addQueryItem("state", query.queryItemValue("state", QUrl::FullyDecoded));
            redirect.setQuery(answer);
            return FakeReply::empty(302).withHeader("Location", redirect.toEncoded());
        });
        m_server.on(
            "POST", "/token",
            FakeReply::json(
                200, QJsonObject { { "access_token", "a" }, { "id_token", "google-id-token" } }));
        makeStore(m_google);
        m_window.create();
    }

    std::shared_ptr<GoogleAuthorizationService> m_google;
    QNetworkAccessManager m_browser;
    QWindow m_window;
    QString m_authorizeNonce;
    bool m_declines = false;
};

TEST_F(GoogleSignInStoreTest, TheIdTokenAndItsNonceAreExchangedForASession)
{
    m_server.on("POST", "/api/auth/google", authReply(kAda, "session-token"));

    QCoro::Task<> signingIn = m_store->signInWithGoogle(&m_window);
    EXPECT_EQ(m_store->operation(), AuthenticationStore::Operation::google);
    QCoro::waitFor(std::move(signingIn));

    const QJsonObject body = requestsTo("/api/auth/google").value(0).json();
    EXPECT_EQ(body.value("idToken"), "google-id-token");
    EXPECT_EQ(body.value("nonce").toString(), m_authorizeNonce);
    EXPECT_EQ(body.value("nonce").toString().size(), 43);
    EXPECT_EQ(body.value("staySignedIn"), true);
    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::signedIn(user(kAda)));
    EXPECT_EQ(keychainToken(), "session-token");
    EXPECT_FALSE(m_store->operation());
}

TEST_F(GoogleSignInStoreTest, ClosingTheStoreGivesUpASignInWaitingForTheBrowser)
{
    // The browser never reports back. The waiting sign-in holds the authorisation service; a
    // store that goes must end it, not leave it (and its loopback listener) waiting.
    m_google->setBrowserOpener([](const QUrl &) { return true; });
    m_store->startSignInWithGoogle(&m_window);
    ASSERT_EQ(m_store->operation(), AuthenticationStore::Operation::google);
    const std::weak_ptr<GoogleAuthorizationService> google = m_google;
    m_google.reset();

    m_store.reset();
    QDeadlineTimer deadline(5000);
    while (!google.expired() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(google.expired());
}

TEST_F(GoogleSignInStoreTest, CancellingTheBrowserWaitFreesTheStoreForAnEmailSignIn)
{
    // The browser never reports back; the user gives up on it and signs in by e-mail instead.
    QUrl authorization;
    m_google->setBrowserOpener([&authorization](const QUrl &url) {
        authorization = url;
        return true;
    });
    m_store->setMessage("An old sentence");
    m_store->startSignInWithGoogle(&m_window);
    ASSERT_EQ(m_store->operation(), AuthenticationStore::Operation::google);
    ASSERT_TRUE(m_store->awaitingBrowser());
    const QUrl redirect(
        QUrlQuery(authorization).queryItemValue("redirect_uri", QUrl::FullyDecoded));

    m_store->cancelGoogleSignIn();

    EXPECT_FALSE(m_store->operation());
    EXPECT_FALSE(m_store->awaitingBrowser());
    EXPECT_TRUE(m_store->message().isEmpty());
    QTcpServer successor;
    EXPECT_TRUE(successor.listen(QHostAddress::LocalHost, quint16(redirect.port())))
        << "the loopback listener is still open";
    successor.close();

    // The given-up sign-in ends while the code is on its way, and must leave that alone.
    FakeReply slow = FakeReply::json(200, QJsonObject { { "success", true } });
    for (FakeReply::Chunk &chunk : slow.chunks)
        chunk.delay = 400ms;
    m_server.on("POST", "/api/auth/email/send-otp", slow);
    QCoro::Task<> sending = m_store->sendEmailCode("ada@example.com");
    QDeadlineTimer settle(200);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(m_store->operation(), AuthenticationStore::Operation::sendEmail);
    QCoro::waitFor(std::move(sending));
    ASSERT_EQ(m_store->phase().kind, Kind::emailCode);

    m_server.on("POST", "/api/auth/email/verify-otp", authReply(kAda, "session-token"));
    QCoro::waitFor(m_store->verifyEmailCode("123456"));
    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::signedIn(user(kAda)));
    EXPECT_TRUE(m_store->message().isEmpty());
    EXPECT_TRUE(requestsTo("/api/auth/google").isEmpty());
}

TEST_F(GoogleSignInStoreTest, CancellingIsForTheBrowserWaitOnly)
{
    // Once the browser has answered, the store talks to the service; that is not given up.
    m_server.on("POST", "/api/auth/google", authReply(kAda, "session-token"));
    QSignalSpy waits(m_store.get(), &AuthenticationStore::awaitingBrowserChanged);
    QObject::connect(m_store.get(), &AuthenticationStore::awaitingBrowserChanged, m_store.get(),
                     [this] {
                         if (!m_store->awaitingBrowser())
                             m_store->cancelGoogleSignIn();
                     });

    QCoro::waitFor(m_store->signInWithGoogle(&m_window));

    EXPECT_EQ(waits.count(), 2);
    EXPECT_EQ(m_store->phase(), AuthenticationStore::Phase::signedIn(user(kAda)));
    EXPECT_FALSE(m_store->operation());
}

TEST_F(GoogleSignInStoreTest, TheServiceRefusingTheIdTokenShowsItsSentence)
{
    m_server.on(
        "POST", "/api/auth/google",
        FakeReply::json(200,
                        QJsonObject { { "success", false },
                                      { "error", "That Google account is not allowed." } }));

    QCoro::waitFor(m_store->signInWithGoogle(&m_window));

    EXPECT_EQ(m_store->message(), "That Google account is not allowed.");
    EXPECT_EQ(m_store->phase().kind, Kind::restoring);
    EXPECT_FALSE(m_store->operation());
}

TEST_F(GoogleSignInStoreTest, DecliningAtGoogleShowsNothing)
{
    m_declines = true;
    m_store->setMessage("An old sentence");

    QCoro::waitFor(m_store->signInWithGoogle(&m_window));

    EXPECT_TRUE(m_store->message().isNull());
    EXPECT_FALSE(m_store->operation());
    EXPECT_TRUE(requestsTo("/api/auth/google").isEmpty());
}

TEST_F(GoogleSignInStoreTest, WithoutAWindowNothingStarts)
{
    QCoro::waitFor(m_store->signInWithGoogle(nullptr));

    EXPECT_EQ(m_store->message(),
              "Vesko could not open the Google sign-in window. Please try again.");
    EXPECT_FALSE(m_store->operation());
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(AuthenticationStoreTest, GoogleIsRefusedWhenTheBuildIsNotConfigured)
{
    QWindow window;
    QCoro::waitFor(m_store->signInWithGoogle(&window));

    EXPECT_EQ(m_store->message(), "Google sign-in is not configured for this build.");
    EXPECT_FALSE(m_store->operation());
}
