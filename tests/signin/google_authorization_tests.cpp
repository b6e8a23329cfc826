#include "platform/clock.h"
#include "platform/info_dictionary.h"
#include "signin/google_authorization_error.h"
#include "signin/google_authorization_service.h"
#include "signin/google_oauth_configuration.h"
#include "signin/oauth_nonce.h"
#include "support/fake_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace vesko;
using vesko::test::FakeReply;
using vesko::test::FakeService;
using vesko::test::RecordedRequest;

namespace {

const QString kClient = QStringLiteral("123-app.apps.googleusercontent.com");
const QString kServer = QStringLiteral("123-server.apps.googleusercontent.com");
const QString kReversed = QStringLiteral("com.googleusercontent.apps.123-app");

InfoDictionary info(const QJsonObject &values)
{
    return InfoDictionary(values);
}

QJsonArray urlTypes(const QStringList &schemes)
{
    return QJsonArray { QJsonObject {
        { "CFBundleURLSchemes", QJsonArray::fromStringList(schemes) } } };
}

GoogleOAuthConfiguration configured(const QString &secret = {})
{
    GoogleOAuthConfiguration configuration(
        info({ { "GIDClientID", kClient },
               { "GIDServerClientID", kServer },
               { "VeskoGoogleReversedClientID", kReversed },
               { "VeskoGoogleClientSecret", secret },
               { "CFBundleURLTypes", urlTypes({ kReversed }) } }));
    EXPECT_TRUE(configuration.isConfigured());
    return configuration;
}

QUrlQuery queryOf(const QByteArray &encoded)
{
    return QUrlQuery(QString::fromUtf8(encoded));
}

QString value(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// QCoro::waitFor does not carry an exception out of the task it waits for.
struct Outcome
{
    std::exception_ptr failure;
    QString idToken;
};

QCoro::Task<Outcome> outcomeOf(QCoro::Task<QString> task)
{
    QString idToken;
    try {
        idToken = co_await std::move(task);
    } catch (...) {
        co_return Outcome { std::current_exception(), QString() };
    }
    co_return Outcome { nullptr, idToken };
}

// Every message logged while it lives, whatever its category.
class LogCapture
{
public:
    LogCapture()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &message) {
                s_messages << QString::fromLatin1(context.category ? context.category : "")
                        + QLatin1Char(' ') + message;
            });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static QString all() { return s_messages.join(QLatin1Char('\n')); }

private:
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

GoogleAuthorizationError::Kind errorKindOf(QCoro::Task<QString> task)
{
    const std::exception_ptr failure = QCoro::waitFor(outcomeOf(std::move(task))).failure;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const GoogleAuthorizationError &error) {
        return error.kind();
    } catch (...) {
    }
    ADD_FAILURE() << "the sign-in did not fail with a Google error";
    return GoogleAuthorizationError::Kind::failed;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Configuration

TEST(GoogleOAuthConfigurationTest, ReadsIdentifiersAndEverySchemeList)
{
    const GoogleOAuthConfiguration configuration(info(
        { { "GIDClientID", kClient },
          { "GIDServerClientID", kServer },
          { "VeskoGoogleReversedClientID", kReversed },
          { "CFBundleURLTypes",
            QJsonArray {
                QJsonObject { { "CFBundleURLSchemes", QJsonArray { "ai.tarnwick.app" } } },
                QJsonObject { { "CFBundleURLName", "no schemes here" } },
                QJsonObject { { "CFBundleURLSchemes", QJsonArray { kReversed, "x" } } } } } }));

    EXPECT_EQ(configuration.clientID, kClient);
    EXPECT_EQ(configuration.serverClientID, kServer);
    EXPECT_EQ(configuration.reversedClientID, kReversed);
    EXPECT_EQ(configuration.registeredURLSchemes,
              (QSet<QString> { "ai.tarnwick.app", kReversed, "x" }));
    EXPECT_TRUE(configuration.isConfigured());
}

TEST(GoogleOAuthConfigurationTest, MissingOrMistypedKeysGiveEmptyValues)
{
    const GoogleOAuthConfiguration empty(info({}));
    EXPECT_TRUE(empty.clientID.isEmpty());
    EXPECT_TRUE(empty.registeredURLSchemes.isEmpty());
    EXPECT_FALSE(empty.isConfigured());

    const GoogleOAuthConfiguration mistyped(
        info({ { "GIDClientID", 42 }, { "CFBundleURLTypes", QJsonObject { { "a", 1 } } } }));
    EXPECT_TRUE(mistyped.clientID.isEmpty());
    EXPECT_TRUE(mistyped.registeredURLSchemes.isEmpty());
}

TEST(GoogleOAuthConfigurationTest, ValidityRules)
{
    struct Case
    {
        const char *name;
        QString client;
        QString server;
        QString reversed;
        QStringList schemes;
        bool expected;
    };
    const QList<Case> cases = {
        { "complete", kClient, kServer, kReversed, { kReversed }, true },
        { "placeholder client",
          "CONFIGURE_ME.apps.googleusercontent.com",
          kServer,
          kReversed,
          { kReversed },
          false },
        { "placeholder server",
          kClient,
          "CONFIGURE_SERVER.apps.googleusercontent.com",
          kReversed,
          { kReversed },
          false },
        { "client without suffix", "123-app", kServer, kReversed, { kReversed }, false },
        { "server without suffix",
          kClient,
          "123-server.example.com",
          kReversed,
          { kReversed },
          false },
        { "same identifier twice", kClient, kClient, kReversed, { kReversed }, false },
        { "no reversed identifier", kClient, kServer, "", { "" }, false },
        { "scheme in other case", kClient, kServer, kReversed, { kReversed.toUpper() }, false },
        { "scheme missing", kClient, kServer, kReversed, { "ai.tarnwick.app" }, false },
    };
    for (const Case &c : cases) {
        GoogleOAuthConfiguration configuration;
        configuration.clientID = c.client;
        configuration.serverClientID = c.server;
        configuration.reversedClientID = c.reversed;
        configuration.registeredURLSchemes = QSet<QString>(c.schemes.begin(), c.schemes.end());
        EXPECT_EQ(configuration.isConfigured(), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Nonce

TEST(OAuthNonceTest, ThirtyTwoBytesGiveFortyThreeUrlSafeCharacters)
{
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString nonce = makeOAuthNonce(32);
        EXPECT_TRUE(alphabet.match(nonce).hasMatch()) << nonce.toStdString();
        seen.insert(nonce);
    }
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(makeOAuthNonce(0), QString());
    EXPECT_EQ(makeOAuthNonce(1).size(), 2);
}

TEST(OAuthNonceTest, ErrorsDescribeThemselves)
{
    EXPECT_THROW(makeOAuthNonce(-1), OAuthNonceError);
    EXPECT_EQ(OAuthNonceError::generationFailed(-1).errorDescription(),
              QStringLiteral("A secure sign-in request could not be created. Please try again."));
    EXPECT_EQ(GoogleAuthorizationError::cancelled().errorDescription(), std::nullopt);
    EXPECT_EQ(GoogleAuthorizationError::failed().errorDescription(),
              QStringLiteral("Google sign-in could not be completed. Please try again."));
    EXPECT_EQ(
        GoogleAuthorizationError::missingIdentityToken().errorDescription(),
        QStringLiteral("Google did not return a valid sign-in credential. Please try again."));
    EXPECT_EQ(GoogleAuthorizationError::notConfigured().errorDescription(),
              QStringLiteral("Google sign-in is not configured for this build."));
}

// ---------------------------------------------------------------------------------------------
// The browser flow against a fake authorisation server on loopback. The "browser" fetches the
// authorisation page and follows its redirect to the app's loopback listener, as a real one
// does after the user has agreed.

class GoogleFlowTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_service = std::make_unique<GoogleAuthorizationService>(configured("desktop-secret"));
        m_service->setEndpoints({ m_server.baseUrl().resolved(QUrl("/o/oauth2/v2/auth")),
                                  m_server.baseUrl().resolved(QUrl("/token")) });
        m_service->setNetworkAccessManager(&m_appNetwork);
        m_service->setBrowserOpener([this](const QUrl &url) {
            ++m_browserOpened;
            m_browser.get(QNetworkRequest(url));
            return true;
        });

        m_server.on("GET", "/o/oauth2/v2/auth", [this](const RecordedRequest &request) {
            m_authorize = queryOf(request.query);
            QUrl redirect(value(m_authorize, "redirect_uri"));
            QUrlQuery answer;
            for (const auto &[key, val] : m_redirectWith)
                answer.addQueryItem(key, val);
            if (!m_omitState)
                answer.addQueryItem("state", m_forgeState ? "forged" : value(m_authorize, "state"));
            redirect.setQuery(answer);
            return FakeReply::empty(302).withHeader("Location", redirect.toEncoded());
        });
        m_server.on("POST", "/token", [this](const RecordedRequest &request) {
            m_token = queryOf(request.body);
            return m_tokenReply;
        });
    }

    QString challengeFor(const QString &verifier) const
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    FakeService m_server;
    QNetworkAccessManager m_appNetwork;
    QNetworkAccessManager m_browser;
    std::unique_ptr<GoogleAuthorizationService> m_service;
    int m_browserOpened = 0;

    QList<std::pair<QString, QString>> m_redirectWith { { "code", "4/auth-code" } };
    bool m_forgeState = false;
    bool m_omitState = false;
    FakeReply m_tokenReply = FakeReply::json(200,
                                             QJsonObject { { "access_token", "ya29.access" },
                                                           { "expires_in", 3599 },
                                                           { "token_type", "Bearer" },
                                                           { "id_token", "eyJ.id.token" } });
    QUrlQuery m_authorize;
    QUrlQuery m_token;
};

TEST_F(GoogleFlowTest, ReturnsTheIdTokenOfACodeExchangedWithProofAndNonce)
{
    const QString nonce = makeOAuthNonce(32);

    const QString idToken = QCoro::waitFor(m_service->signIn(nullptr, nonce));

    EXPECT_EQ(idToken, QStringLiteral("eyJ.id.token"));
    EXPECT_EQ(m_browserOpened, 1);
    EXPECT_EQ(value(m_authorize, "response_type"), "code");
    EXPECT_EQ(value(m_authorize, "client_id"), kClient);
    EXPECT_EQ(value(m_authorize, "scope"), "openid email profile");
    EXPECT_EQ(value(m_authorize, "nonce"), nonce);
    EXPECT_EQ(value(m_authorize, "code_challenge_method"), "S256");
    const QUrl redirect(value(m_authorize, "redirect_uri"));
    EXPECT_EQ(redirect.scheme(), "http");
    EXPECT_EQ(redirect.host(), "127.0.0.1");
    EXPECT_GT(redirect.port(), 0);

    EXPECT_EQ(value(m_token, "grant_type"), "authorization_code");
    EXPECT_EQ(value(m_token, "code"), "4/auth-code");
    EXPECT_EQ(value(m_token, "client_id"), kClient);
    EXPECT_EQ(value(m_token, "client_secret"), "desktop-secret");
    EXPECT_EQ(value(m_token, "redirect_uri"), redirect.toString());
    const QString verifier = value(m_token, "code_verifier");
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_EQ(value(m_authorize, "code_challenge"), challengeFor(verifier));
}

TEST_F(GoogleFlowTest, TheListenerIsGoneAfterwards)
{
    QCoro::waitFor(m_service->signIn(nullptr, "n"));
    const QUrl redirect(value(m_authorize, "redirect_uri"));

    QNetworkReply *late = m_browser.get(QNetworkRequest(redirect));
    QCoro::waitFor(qCoro(late).waitForFinished());

    EXPECT_EQ(late->error(), QNetworkReply::ConnectionRefusedError);
    late->deleteLater();
}

TEST_F(GoogleFlowTest, EachAttemptHasItsOwnProof)
{
    QCoro::waitFor(m_service->signIn(nullptr, "first"));
    const QString firstChallenge = value(m_authorize, "code_challenge");
    QCoro::waitFor(m_service->signIn(nullptr, "second"));

    EXPECT_NE(value(m_authorize, "code_challenge"), firstChallenge);
    EXPECT_EQ(value(m_authorize, "nonce"), "second");
}

TEST_F(GoogleFlowTest, NoSecretIsSentWhenTheBuildHasNone)
{
    GoogleAuthorizationService service(configured());
    service.setEndpoints({ m_server.baseUrl().resolved(QUrl("/o/oauth2/v2/auth")),
                           m_server.baseUrl().resolved(QUrl("/token")) });
    service.setNetworkAccessManager(&m_appNetwork);
    service.setBrowserOpener(
        [this](const QUrl &url) { return m_browser.get(QNetworkRequest(url)) != nullptr; });

    EXPECT_EQ(QCoro::waitFor(service.signIn(nullptr, "n")), "eyJ.id.token");
    EXPECT_FALSE(m_token.hasQueryItem("client_secret"));
}

TEST_F(GoogleFlowTest, FailuresAndCancellations)
{
    using Kind = GoogleAuthorizationError::Kind;
    struct Case
    {
        const char *name;
        std::function<void(GoogleFlowTest &)> arrange;
        Kind expected;
    };
    const QList<Case> cases = {
        { "the user declines",
          [](GoogleFlowTest &t) {
              t.m_redirectWith = { { "error", "access_denied" } };
          },
          Kind::cancelled },
        { "the provider refuses",
          [](GoogleFlowTest &t) {
              t.m_redirectWith = { { "error", "invalid_request" } };
          },
          Kind::failed },
        { "a redirect without a code", [](GoogleFlowTest &t) { t.m_redirectWith = {}; },
          Kind::failed },
        { "the code exchange is refused",
          [](GoogleFlowTest &t) {
              t.m_tokenReply = FakeReply::json(400, QJsonObject { { "error", "invalid_grant" } });
          },
          Kind::failed },
        { "the token reply is no JSON",
          [](GoogleFlowTest &t) { t.m_tokenReply = FakeReply::text(200, "<html>"); },
          Kind::failed },
        { "the token reply has no ID token",
          [](GoogleFlowTest &t) {
              t.m_tokenReply = FakeReply::json(
                  200, QJsonObject { { "access_token", "a" }, { "token_type", "Bearer" } });
          },
          Kind::missingIdentityToken },
        { "the token reply has an empty ID token",
          [](GoogleFlowTest &t) {
              t.m_tokenReply = FakeReply::json(
                  200, QJsonObject { { "access_token", "a" }, { "id_token", "" } });
          },
          Kind::missingIdentityToken },
        { "no browser opens",
          [](GoogleFlowTest &t) {
              t.m_service->setBrowserOpener([](const QUrl &) { return false; });
          },
          Kind::failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_redirectWith = { { "code", "4/auth-code" } };
        m_forgeState = m_omitState = false;
        c.arrange(*this);
        EXPECT_EQ(errorKindOf(m_service->signIn(nullptr, "n")), c.expected);
        m_service->setBrowserOpener([this](const QUrl &url) {
            m_browser.get(QNetworkRequest(url));
            return true;
        });
        m_tokenReply
            = FakeReply::json(200, QJsonObject { { "access_token", "a" }, { "id_token", "t" } });
    }
}

TEST_F(GoogleFlowTest, TheProvidersErrorTextIsNeverLogged)
{
    const LogCapture log;
    m_redirectWith = { { "error", "invalid_request" },
                       { "error_description", "<script>x</script> secret-words" } };

    EXPECT_EQ(errorKindOf(m_service->signIn(nullptr, "n")), GoogleAuthorizationError::Kind::failed);

    EXPECT_TRUE(log.all().contains("Google sign-in failed")) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains("invalid_request")) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains("secret-words")) << log.all().toStdString();
}

// Anything on the machine, a web page included, can reach the listener: a request that does not
// carry the attempt's state must not end it, however it is dressed.
TEST_F(GoogleFlowTest, ARequestWithoutThisSignInsStateEndsNothing)
{
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QString>> query;
        bool forgeState;
    };
    const QList<Case> cases = {
        { "a refusal with someone else's state", { { "error", "access_denied" } }, true },
        { "a refusal without a state", { { "error", "access_denied" } }, false },
        { "an error with someone else's state",
          { { "error", "server_error" }, { "error_description", "forged-words" } },
          true },
        { "a code with someone else's state", { { "code", "4/forged-code" } }, true },
        { "a code without a state", { { "code", "4/forged-code" } }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture log;
        m_redirectWith = c.query;
        m_forgeState = c.forgeState;
        m_omitState = !c.forgeState;
        m_token = {};
        QNetworkReply *forged = nullptr;
        m_service->setBrowserOpener([this, &forged](const QUrl &url) {
            forged = m_browser.get(QNetworkRequest(url));
            return true;
        });

        QCoro::Task<QString> task = m_service->signIn(nullptr, "n");
        ASSERT_NE(forged, nullptr);
        QCoro::waitFor(qCoro(forged).waitForFinished());
        EXPECT_EQ(forged->error(), QNetworkReply::NoError) << "the listener answered the request";
        forged->deleteLater();
        QTest::qWait(50);
        EXPECT_FALSE(task.isReady());
        EXPECT_FALSE(m_token.hasQueryItem("code")) << "nothing was exchanged";

        // The provider's own redirect still completes the sign-in.
        QUrl genuine(value(m_authorize, "redirect_uri"));
        genuine.setQuery(
            QUrlQuery({ { "code", "4/auth-code" }, { "state", value(m_authorize, "state") } }));
        QNetworkReply *redirect = m_browser.get(QNetworkRequest(genuine));
        const Outcome outcome = QCoro::waitFor(outcomeOf(std::move(task)));
        redirect->deleteLater();
        EXPECT_FALSE(outcome.failure);
        EXPECT_EQ(outcome.idToken, "eyJ.id.token");
        EXPECT_EQ(value(m_token, "code"), "4/auth-code");
        EXPECT_FALSE(log.all().contains("forged-words")) << log.all().toStdString();
        EXPECT_FALSE(log.all().contains("server_error")) << log.all().toStdString();
    }
}

TEST_F(GoogleFlowTest, AnAbandonedBrowserEndsAsCancelled)
{
    ManualClock clock;
    m_service->setClock(&clock);
    m_service->setBrowserOpener([](const QUrl &) { return true; });

    QCoro::Task<QString> task = m_service->signIn(nullptr, "n");
    clock.advance(GoogleAuthorizationService::kAbandonAfter - 1s);
    EXPECT_FALSE(task.isReady());
    clock.advance(1s);

    EXPECT_EQ(errorKindOf(std::move(task)), GoogleAuthorizationError::Kind::cancelled);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(GoogleFlowTest, SigningOutOrANewAttemptGivesUpTheOneWaiting)
{
    m_service->setBrowserOpener([](const QUrl &) { return true; });

    QCoro::Task<QString> first = m_service->signIn(nullptr, "a");
    QCoro::Task<QString> second = m_service->signIn(nullptr, "b");
    EXPECT_EQ(errorKindOf(std::move(first)), GoogleAuthorizationError::Kind::cancelled);
    m_service->signOut();
    EXPECT_EQ(errorKindOf(std::move(second)), GoogleAuthorizationError::Kind::cancelled);
}

TEST_F(GoogleFlowTest, CancellingEndsTheWaitAndFreesTheListenerAtOnce)
{
    QUrl authorization;
    m_service->setBrowserOpener([&authorization](const QUrl &url) {
        authorization = url;
        return true;
    });
    QCoro::Task<QString> task = m_service->signIn(nullptr, "n");
    ASSERT_FALSE(task.isReady());
    const QUrl redirect(
        QUrlQuery(authorization).queryItemValue("redirect_uri", QUrl::FullyDecoded));
    ASSERT_GT(redirect.port(), 0);

    m_service->cancelSignIn();

    // No event has run since: the port is free before the call returned.
    QTcpServer successor;
    EXPECT_TRUE(successor.listen(QHostAddress::LocalHost, quint16(redirect.port())))
        << successor.errorString().toStdString();
    successor.close();
    EXPECT_EQ(errorKindOf(std::move(task)), GoogleAuthorizationError::Kind::cancelled);
    QNetworkReply *late = m_browser.get(QNetworkRequest(redirect));
    QCoro::waitFor(qCoro(late).waitForFinished());
    EXPECT_EQ(late->error(), QNetworkReply::ConnectionRefusedError);
    late->deleteLater();
}

TEST_F(GoogleFlowTest, DestroyingTheServiceEndsTheWait)
{
    m_service->setBrowserOpener([](const QUrl &) { return true; });
    QCoro::Task<QString> task = m_service->signIn(nullptr, "a");
    m_service.reset();
    EXPECT_EQ(errorKindOf(std::move(task)), GoogleAuthorizationError::Kind::cancelled);
}

TEST(GoogleAuthorizationServiceTest, UnconfiguredProvidersRefuse)
{
    GoogleAuthorizationService service(GoogleOAuthConfiguration {});
    EXPECT_FALSE(service.isConfigured());
    EXPECT_EQ(errorKindOf(service.signIn(nullptr, "n")),
              GoogleAuthorizationError::Kind::notConfigured);

    UnavailableGoogleAuthorizationService unavailable;
    EXPECT_FALSE(unavailable.isConfigured());
    EXPECT_EQ(errorKindOf(unavailable.signIn(nullptr, "n")),
              GoogleAuthorizationError::Kind::notConfigured);
    unavailable.signOut();
}
