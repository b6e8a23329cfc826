#include "service_test_support.h"

#include "service/shared_session.h"
#include "service/sign_in_service.h"

#include <QNetworkAccessManager>
#include <QTcpServer>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Kind = VeskoAPIError::Kind;

namespace {

const QJsonObject kUser { { "id", "u1" }, { "email", "ada@example.com" } };

QNetworkCookie cookie(const QByteArray &name, const QByteArray &value, const QString &domain)
{
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    c.setPath("/");
    return c;
}

} // namespace

class SignInTest : public ::testing::Test
{
protected:
    SignInTest()
        : manager(std::make_shared<QNetworkAccessManager>())
        , jar(new SharedCookieJar(manager.get()))
        , auth(APIConfiguration { service.baseUrl() }, manager, jar, &clock)
    {
        manager->setCookieJar(jar);
    }

    FakeService service;
    ManualClock clock;
    std::shared_ptr<QNetworkAccessManager> manager;
    SharedCookieJar *jar;
    AuthenticationService auth;
};

TEST_F(SignInTest, CurrentUserWithAndWithoutToken)
{
    jar->insertCookie(cookie("vesko_session", "s1", "127.0.0.1"));
    service.on("GET", "/api/auth/me",
               FakeReply::json(200, QJsonObject { { "success", true }, { "user", kUser } }));
    EXPECT_EQ(await(auth.currentUser(QString("tok")))->email, "ada@example.com");
    EXPECT_EQ(service.last().header("Authorization"), "Bearer tok");
    EXPECT_EQ(service.last().header("Accept"), "application/json");
    EXPECT_FALSE(service.last().hasHeader("Content-Type"));
    for (const std::optional<QString> &none :
         { std::optional<QString>(), std::optional<QString>("") }) {
        await(auth.currentUser(none));
        EXPECT_FALSE(service.last().hasHeader("Authorization"));
        EXPECT_EQ(service.last().header("Cookie"), "vesko_session=s1");
    }

    const std::pair<FakeReply, std::optional<Kind>> cases[] = {
        { FakeReply::json(401, QJsonObject()), std::nullopt },
        { FakeReply::json(200, QJsonObject { { "success", true } }), std::nullopt },
        { FakeReply::json(200, QJsonObject { { "success", false }, { "user", kUser } }),
          std::nullopt },
        { FakeReply::json(200, QJsonObject { { "user", kUser } }), Kind::invalidResponse },
        { FakeReply::json(200, QJsonObject { { "success", true }, { "user", "u1" } }),
          Kind::invalidResponse },
        { FakeReply::json(403, QJsonObject()), Kind::http },
        { FakeReply::text(500, "<html>"), Kind::http },
    };
    for (const auto &[reply, kind] : cases) {
        service.on("GET", "/api/auth/me", reply);
        if (kind)
            EXPECT_EQ(kindOf(auth.currentUser(QString("t"))), *kind);
        else
            EXPECT_FALSE(await(auth.currentUser(QString("t"))));
    }
    // The current-user reply has no "error" of its own: whatever stands there is ignored.
    service.on("GET", "/api/auth/me",
               FakeReply::json(
                   200, QJsonObject { { "success", true }, { "user", kUser }, { "error", 5 } }));
    EXPECT_EQ(await(auth.currentUser(QString("t")))->id, "u1");
    service.on("POST", "/api/auth/google",
               FakeReply::json(
                   200, QJsonObject { { "success", true }, { "user", kUser }, { "error", 5 } }));
    EXPECT_EQ(kindOf(auth.signInWithGoogle("id", "n", false)), Kind::invalidResponse);

    service.on("GET", "/api/auth/me", FakeReply::text(500, "<html>"));
    EXPECT_EQ(apiError(errorOf(auth.currentUser(std::nullopt))),
              VeskoAPIError::http(500, kTemporarilyUnavailable));
}

TEST_F(SignInTest, GoogleSignInNeitherSendsNorKeepsCookies)
{
    jar->insertCookie(cookie("vesko_session", "old", "127.0.0.1"));
    service.on(
        "POST", "/api/auth/google",
        FakeReply::json(
            200, QJsonObject { { "success", true }, { "user", kUser }, { "token", "bearer" } })
            .withHeader("Set-Cookie", "other=1; Path=/"));
    const AuthSession session = await(auth.signInWithGoogle("id", "nonce", true));
    EXPECT_EQ(session.token, "bearer");
    EXPECT_EQ(
        service.last().json(),
        (QJsonObject { { "idToken", "id" }, { "nonce", "nonce" }, { "staySignedIn", true } }));
    EXPECT_EQ(service.last().header("Content-Type"), "application/json");
    EXPECT_FALSE(service.last().hasHeader("Cookie"));
    EXPECT_FALSE(service.last().hasHeader("Authorization"));
    EXPECT_EQ(jar->cookies().size(), 1);

    service.on("POST", "/api/auth/google",
               FakeReply::json(200, QJsonObject { { "success", true }, { "token", "t" } }));
    EXPECT_EQ(apiError(errorOf(auth.signInWithGoogle("id", "n", false))),
              VeskoAPIError::server("Google sign-in could not be completed."));
    service.on("POST", "/api/auth/google",
               FakeReply::json(200, QJsonObject { { "success", false }, { "error", "Denied" } }));
    EXPECT_EQ(apiError(errorOf(auth.signInWithGoogle("id", "n", false))),
              VeskoAPIError::server("Denied"));
}

TEST_F(SignInTest, EmailCodeFlowTakesTheTokenFromTheCookie)
{
    service.on("POST", "/api/auth/email/send-otp",
               FakeReply::json(200, QJsonObject { { "success", true } }));
    await(auth.sendEmailCode("ada@example.com", false));
    EXPECT_EQ(service.last().json(),
              (QJsonObject { { "email", "ada@example.com" }, { "staySignedIn", false } }));
    service.on("POST", "/api/auth/email/send-otp",
               FakeReply::json(200, QJsonObject { { "success", false } }));
    EXPECT_EQ(apiError(errorOf(auth.sendEmailCode("a@b.c", true))),
              VeskoAPIError::server("Unable to send a verification code."));
    service.on("POST", "/api/auth/email/send-otp", FakeReply::json(200, QJsonObject()));
    EXPECT_EQ(kindOf(auth.sendEmailCode("a@b.c", true)), Kind::invalidResponse);

    service.on("POST", "/api/auth/email/verify-otp",
               FakeReply::json(200, QJsonObject { { "success", true }, { "user", kUser } })
                   .withHeader("Set-Cookie", "vesko_session=from-cookie; Path=/; HttpOnly"));
    const AuthSession session = await(auth.verifyEmailCode("ada@example.com", "123456"));
    EXPECT_EQ(service.last().json(),
              (QJsonObject { { "email", "ada@example.com" }, { "code", "123456" } }));
    EXPECT_EQ(session.token, "from-cookie");
    EXPECT_TRUE(auth.hasSessionCookieNow());

    auth.clearSessionCookiesNow();
    service.on("POST", "/api/auth/email/verify-otp",
               FakeReply::json(200, QJsonObject { { "success", true }, { "user", kUser } }));
    EXPECT_FALSE(await(auth.verifyEmailCode("a", "1")).token);
    service.on("POST", "/api/auth/email/verify-otp",
               FakeReply::json(200, QJsonObject { { "success", false } }));
    EXPECT_EQ(apiError(errorOf(auth.verifyEmailCode("a", "1"))),
              VeskoAPIError::server("The verification code could not be verified."));
}

TEST_F(SignInTest, AVerificationUnderWayOutlivesTheService)
{
    FakeReply reply = FakeReply::json(200, QJsonObject { { "success", true }, { "user", kUser } })
                          .withHeader("Set-Cookie", "vesko_session=late; Path=/; HttpOnly");
    reply.chunks.first().delay = std::chrono::milliseconds(50);
    service.on("POST", "/api/auth/email/verify-otp", reply);
    auto dropped = std::make_unique<AuthenticationService>(APIConfiguration { service.baseUrl() },
                                                           manager, jar, &clock);
    auto verify = dropped->verifyEmailCode("ada@example.com", "123456");
    ASSERT_TRUE(service.waitForRequests(1));
    dropped.reset();
    EXPECT_EQ(await(std::move(verify)).token, "late");
}

TEST_F(SignInTest, TransportFailures)
{
    service.on("GET", "/api/auth/me", FakeReply::stall());
    auto task = auth.currentUser(QString("t"));
    ASSERT_TRUE(service.waitForRequests(1));
    clock.advance(19s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    clock.advance(1s);
    EXPECT_EQ(kindOf(std::move(task)), Kind::timedOut);

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QUrl base(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    AuthenticationService nowhere(APIConfiguration { base }, manager, jar, &clock);
    EXPECT_EQ(apiError(errorOf(nowhere.currentUser(std::nullopt))),
              VeskoAPIError::unreachable(base.toString()));
}

TEST_F(SignInTest, CookieMatching)
{
    AuthenticationService api(APIConfiguration { QUrl("https://api.vesko.ai") }, manager, jar,
                              &clock);
    jar->setCookies({ cookie("vesko_session", "", "api.vesko.ai"),
                      cookie("vesko_session", "parent", ".vesko.ai"),
                      cookie("other", "x", "api.vesko.ai"),
                      cookie("vesko_session", "elsewhere", "example.com") });
    EXPECT_TRUE(api.hasSessionCookieNow());
    EXPECT_EQ(api.sessionCookieTokenNow(), "parent");
    api.clearSessionCookiesNow();
    ASSERT_EQ(jar->cookies().size(), 1);
    EXPECT_EQ(jar->cookies()[0].value(), "elsewhere");

    // "ko.ai" ends the host's name in the middle of a label: no session of this service.
    jar->setCookies({ cookie("vesko_session", "mid", "ko.ai") });
    EXPECT_FALSE(api.hasSessionCookieNow());
    EXPECT_FALSE(api.sessionCookieTokenNow());

    AuthenticationService hostless(APIConfiguration { QUrl("file:///x") }, manager, jar, &clock);
    EXPECT_FALSE(hostless.hasSessionCookieNow());
    EXPECT_FALSE(hostless.sessionCookieTokenNow());
}

TEST(EmailAddress, IsCheckedBeforeACodeIsSent)
{
    EXPECT_TRUE(isValidEmailAddress("  ada@example.com\n"));
    for (const char *bad : { "ada @example.com", "@example.com", "ada@example", "ada@.example.com",
                             "ada@example.com.", "ada@@example.com", "a@b@example.com", "", "   " })
        EXPECT_FALSE(isValidEmailAddress(bad)) << bad;
    const QString domain = "@example.com";
    EXPECT_TRUE(isValidEmailAddress(QString(320 - domain.size(), 'a') + domain));
    EXPECT_FALSE(isValidEmailAddress(QString(321 - domain.size(), 'a') + domain));
}

TEST(VeskoUserRecord, ReadsStrictlyAndWritesWithoutNulls)
{
    EXPECT_FALSE(VeskoUser::fromJson(QJsonObject { { "id", "u" } }));
    EXPECT_FALSE(
        VeskoUser::fromJson(QJsonObject { { "id", "u" }, { "email", "e" }, { "displayName", 3 } }));
    const auto user = VeskoUser::fromJson(
        QJsonObject { { "id", "u" }, { "email", "e" }, { "avatarUrl", QJsonValue() }, { "x", 1 } });
    ASSERT_TRUE(user);
    EXPECT_EQ(user->toJson(), (QJsonObject { { "id", "u" }, { "email", "e" } }));
    EXPECT_EQ(VeskoUser::fromJson(user->toJson()), user);
}
