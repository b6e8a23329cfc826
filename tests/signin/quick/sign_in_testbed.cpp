#include "sign_in_testbed.h"

#include "service/api_configuration.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/token_store.h"
#include "signin/google_authorization_service.h"

#include <QCoro/QCoroTask>

namespace vesko::test {

SignInTestbed::SignInTestbed(QObject *parent)
    : QObject(parent)
{
    reset();
}

SignInTestbed::~SignInTestbed() = default;

void SignInTestbed::reset(bool googleConfigured)
{
    m_store.reset();
    SharedSession::cookieJar()->setCookies({});
    m_server = std::make_unique<FakeService>();
    m_clock = std::make_unique<ManualClock>();
    m_defaults = std::make_unique<UserDefaults>(
        m_dir.filePath(QStringLiteral("defaults-%1.ini").arg(++m_generation)));

    auto service
        = std::make_shared<AuthenticationService>(APIConfiguration { m_server->baseUrl() });
    auto tokens = std::make_shared<KeychainTokenStore>(
        QStringLiteral("ai.tarnwick.app.view-tests.%1").arg(m_generation),
        QStringLiteral("vesko-session"));
    std::shared_ptr<GoogleAuthorizationProviding> google;
    if (googleConfigured) {
        GoogleOAuthConfiguration configuration;
        configuration.clientID = QStringLiteral("1-app.apps.googleusercontent.com");
        configuration.serverClientID = QStringLiteral("1-server.apps.googleusercontent.com");
        configuration.reversedClientID = QStringLiteral("com.googleusercontent.apps.1-app");
        configuration.registeredURLSchemes = { configuration.reversedClientID };
        auto provider = std::make_shared<GoogleAuthorizationService>(configuration);
        provider->setClock(m_clock.get());
        provider->setBrowserOpener([](const QUrl &) { return true; });
        google = provider;
    }
    m_store = std::make_unique<AuthenticationStore>(service, tokens, google);
    m_store->setClock(m_clock.get());
    m_store->setUserDefaults(m_defaults.get());
    Q_EMIT storeChanged();
}

void SignInTestbed::reply(const QString &method, const QString &path, int status,
                          const QJsonObject &body)
{
    m_server->on(method.toLatin1(), path.toLatin1(), FakeReply::json(status, body));
}

void SignInTestbed::stall(const QString &method, const QString &path)
{
    m_server->on(method.toLatin1(), path.toLatin1(), FakeReply::stall());
}

int SignInTestbed::requestCount(const QString &path) const
{
    int count = 0;
    for (const RecordedRequest &request : m_server->requests())
        count += request.path == path.toLatin1() ? 1 : 0;
    return count;
}

QJsonObject SignInTestbed::lastBody(const QString &path) const
{
    QJsonObject body;
    for (const RecordedRequest &request : m_server->requests())
        if (request.path == path.toLatin1())
            body = request.json();
    return body;
}

void SignInTestbed::advance(int milliseconds)
{
    m_clock->advance(std::chrono::milliseconds(milliseconds));
}

void SignInTestbed::arriveAtCodeStep(const QString &email)
{
    reply(QStringLiteral("POST"), QStringLiteral("/api/auth/email/send-otp"), 200,
          QJsonObject { { QStringLiteral("success"), true } });
    QCoro::waitFor(m_store->sendEmailCode(email));
}

} // namespace vesko::test
