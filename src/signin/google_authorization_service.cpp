#include "signin/google_authorization_service.h"

#include "platform/clock.h"
#include "platform/logging.h"
#include "signin/google_authorization_error.h"
#include "signin/oauth_nonce.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>

#include <memory>

VESKO_LOGGING_CATEGORY(lcGoogle, "GoogleSignIn")

namespace vesko {

namespace {

// What an attempt ends with. The waiting coroutine shares it, so it outlives the attempt.
class Outcome : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    QString idToken;
    std::exception_ptr error;

    void settle(std::exception_ptr failure)
    {
        if (done)
            return;
        done = true;
        error = std::move(failure);
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();
};

const QString kCallbackPage = QStringLiteral(
    "<html><body><p>You can close this tab and return to Vesko.</p></body></html>");

// Qt's OAuth code logs what reaches the listener and the token endpoint as it came: the error
// text of a redirect (which anyone who can reach the listener chooses) and a token reply it cannot
// read. Neither belongs in a log; this service logs what it needs itself.
QLoggingCategory::CategoryFilter g_previousLoggingFilter = nullptr;

void silenceOAuthLogging(QLoggingCategory *category)
{
    if (g_previousLoggingFilter)
        g_previousLoggingFilter(category);
    const char *name = category->categoryName();
    if (qstrcmp(name, "qt.networkauth.oauth2") != 0
        && qstrcmp(name, "qt.networkauth.replyhandler") != 0)
        return;
    for (const QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg })
        category->setEnabled(type, false);
}

void installOAuthLoggingFilter()
{
    static const bool installed = [] {
        g_previousLoggingFilter = QLoggingCategory::installFilter(silenceOAuthLogging);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// One run of the browser flow. It owns the flow and its loopback listener, and reports exactly
// once, whatever happens first: the ID token, the provider's refusal, a failed exchange, the
// user giving up, or the service going away.
class GoogleAuthorizationService::Attempt : public QObject
{
public:
    Attempt(const GoogleOAuthConfiguration &configuration, const Endpoints &endpoints,
            QNetworkAccessManager *network, Clock *clock, QObject *parent)
        : QObject(parent)
        , m_outcome(std::make_shared<Outcome>())
        , m_endpoints(endpoints)
        , m_network(network)
    {
        m_verifier = makeOAuthNonce(32);
        m_challenge = base64UrlUnpadded(
            QCryptographicHash::hash(m_verifier.toLatin1(), QCryptographicHash::Sha256));

        // Only this machine may deliver the code: the listener never binds a public interface.
        m_listener = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, this);
        m_listener->setCallbackText(kCallbackPage);

        m_flow = new QOAuth2AuthorizationCodeFlow(network, this);
        m_flow->setClientIdentifier(configuration.clientID);
        if (!configuration.clientSecret.isEmpty())
            m_flow->setClientIdentifierSharedKey(configuration.clientSecret);
        m_flow->setAuthorizationUrl(endpoints.authorization);
        m_flow->setAccessTokenUrl(endpoints.token);
        m_flow->setScope(QStringLiteral("openid email profile"));
        m_flow->setReplyHandler(m_listener);

        m_timeout = clock->createTimer(this);
        m_timeout->setSingleShot(true);
        connect(m_timeout.get(), &Timer::timeout, this, [this] {
            qCInfo(lcGoogle) << "Google sign-in was abandoned in the browser";
            finish(std::make_exception_ptr(GoogleAuthorizationError::cancelled()));
        });
    }

    std::shared_ptr<Outcome> outcome() const { return m_outcome; }

    void start(const QString &nonce, const BrowserOpener &openBrowser)
    {
        if (!m_listener->isListening()) {
            fail(QStringLiteral("the loopback listener could not be opened"));
            return;
        }

        const QString verifier = m_verifier;
        const QString challenge = m_challenge;
        m_flow->setModifyParametersFunction(
            [verifier, challenge, nonce](QAbstractOAuth::Stage stage,
                                         QMultiMap<QString, QVariant> *parameters) {
                switch (stage) {
                case QAbstractOAuth::Stage::RequestingAuthorization: {
                    // The flow hands the redirect address over already percent-encoded, and the
                    // query encodes it again; the provider compares it with the one of the
                    // token request, which goes out encoded once.
                    const QString redirect
                        = parameters->value(QStringLiteral("redirect_uri")).toString();
                    parameters->replace(QStringLiteral("redirect_uri"),
                                        QUrl::fromPercentEncoding(redirect.toUtf8()));
                    parameters->replace(QStringLiteral("code_challenge"), challenge);
                    parameters->replace(QStringLiteral("code_challenge_method"),
                                        QStringLiteral("S256"));
                    parameters->replace(QStringLiteral("nonce"), nonce);
                    break;
                }
                case QAbstractOAuth::Stage::RequestingAccessToken:
                    parameters->replace(QStringLiteral("code_verifier"), verifier);
                    break;
                default:
                    break;
                }
            });

        connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this,
                [this, openBrowser](const QUrl &url) {
                    if (!openBrowser(url))
                        fail(QStringLiteral("no browser could be opened"));
                });
        connect(m_flow, &QAbstractOAuth::granted, this, [this] {
            const QString idToken
                = m_flow->extraTokens().value(QStringLiteral("id_token")).toString();
            if (idToken.isEmpty()) {
                finish(std::make_exception_ptr(GoogleAuthorizationError::missingIdentityToken()));
                return;
            }
            m_outcome->idToken = idToken;
            finish(nullptr);
        });
        // Anything on this machine, a web page included, can send a request to the listener.
        // Only a redirect that carries this attempt's state speaks for the provider; any other
        // ends nothing, and the attempt goes on waiting for the real one.
        // The provider's refusal comes back on the redirect. The user declining on the consent
        // page, or closing it there, is a refusal of access: a cancellation, not a failure.
        // Its text comes from outside and is never logged. A redirect without a code, the flow
        // drops without a signal of its own; once it has had its turn, a flow that has not
        // moved on has failed.
        connect(m_listener, &QAbstractOAuthReplyHandler::callbackReceived, this,
                [this](const QVariantMap &values) {
                    const QString state = QUrl::fromPercentEncoding(
                        values.value(QStringLiteral("state")).toByteArray());
                    if (state.isEmpty() || state != m_flow->state()) {
                        qCWarning(lcGoogle)
                            << "Ignored a request to the sign-in listener that does not carry "
                               "this sign-in's state";
                        return;
                    }
                    const QString error = values.value(QStringLiteral("error")).toString();
                    if (error == QLatin1String("access_denied")) {
                        finish(std::make_exception_ptr(GoogleAuthorizationError::cancelled()));
                        return;
                    }
                    if (!error.isEmpty()) {
                        fail(QStringLiteral("the provider refused the sign-in"));
                        return;
                    }
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (m_flow->status() == QAbstractOAuth::Status::NotAuthenticated)
                                fail(QStringLiteral("the redirect carried no valid code"));
                        },
                        Qt::QueuedConnection);
                });
        // Likewise a failed code exchange.
        connect(m_network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            if (reply->operation() != QNetworkAccessManager::PostOperation
                || reply->url().adjusted(QUrl::RemoveQuery)
                    != m_endpoints.token.adjusted(QUrl::RemoveQuery))
                return;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const auto error = reply->error();
            QMetaObject::invokeMethod(
                this,
                [this, status, error] {
                    if (m_flow->status() != QAbstractOAuth::Status::Granted)
                        fail(QStringLiteral("the code exchange failed (HTTP %1, network error %2)")
                                 .arg(status)
                                 .arg(int(error)));
                },
                Qt::QueuedConnection);
        });

        m_timeout->start(kAbandonAfter);
        m_flow->grant();
    }

    void cancel()
    {
        finish(std::make_exception_ptr(GoogleAuthorizationError::cancelled()));
        // Nobody cancels from inside the listener's own signal, so it can go now: a sign-in
        // started right after this one must not find the old port still taken, nor the
        // browser's late redirect find anyone listening.
        m_listener->close();
    }

private:
    void fail(const QString &reason)
    {
        if (m_outcome->done)
            return;
        qCCritical(lcGoogle).noquote() << "Google sign-in failed:" << reason;
        finish(std::make_exception_ptr(GoogleAuthorizationError::failed()));
    }

    void finish(std::exception_ptr error)
    {
        if (m_outcome->done || m_finishing)
            return;
        m_finishing = true;
        m_timeout->stop();
        m_flow->disconnect(this);
        m_listener->disconnect(this);
        if (m_network)
            m_network->disconnect(this);
        // This may run inside the listener's or the flow's own signal; both are torn down, and
        // the caller resumed, only once they have returned to the event loop.
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                m_listener->close();
                deleteLater();
                m_outcome->settle(error);
            },
            Qt::QueuedConnection);
    }

public:
    ~Attempt() override
    {
        // Destroyed with the service before the queued teardown ran.
        m_outcome->settle(std::make_exception_ptr(GoogleAuthorizationError::cancelled()));
    }

private:
    std::shared_ptr<Outcome> m_outcome;
    bool m_finishing = false;
    Endpoints m_endpoints;
    QPointer<QNetworkAccessManager> m_network;
    QString m_verifier;
    QString m_challenge;
    QOAuthHttpServerReplyHandler *m_listener = nullptr;
    QOAuth2AuthorizationCodeFlow *m_flow = nullptr;
    std::unique_ptr<Timer> m_timeout;
};

GoogleAuthorizationService::Endpoints GoogleAuthorizationService::Endpoints::google()
{
    return { QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")),
             QUrl(QStringLiteral("https://oauth2.googleapis.com/token")) };
}

GoogleAuthorizationService::GoogleAuthorizationService(GoogleOAuthConfiguration configuration,
                                                       QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_openBrowser([](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , m_clock(Clock::system())
{
    installOAuthLoggingFilter();
}

GoogleAuthorizationService::~GoogleAuthorizationService()
{
    if (m_attempt)
        m_attempt->cancel();
}

QCoro::Task<QString> GoogleAuthorizationService::signIn(QWindow *presenting, QString nonce)
{
    if (!isConfigured())
        throw GoogleAuthorizationError::notConfigured();
    if (m_attempt)
        m_attempt->cancel();
    if (!m_network) {
        if (!m_ownNetwork)
            m_ownNetwork = new QNetworkAccessManager(this);
        m_network = m_ownNetwork;
    }

    auto *attempt = new Attempt(m_configuration, m_endpoints, m_network, m_clock, this);
    m_attempt = attempt;
    const std::shared_ptr<Outcome> outcome = attempt->outcome();
    attempt->start(nonce, m_openBrowser);
    // Only the outcome is touched after this point: the service may be gone by then.
    if (!outcome->done)
        co_await qCoro(outcome.get(), &Outcome::settled);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return outcome->idToken;
}

void GoogleAuthorizationService::cancelSignIn()
{
    if (m_attempt)
        m_attempt->cancel();
}

void GoogleAuthorizationService::signOut()
{
    if (m_attempt)
        m_attempt->cancel();
}

QCoro::Task<QString> UnavailableGoogleAuthorizationService::signIn(QWindow *, QString)
{
    throw GoogleAuthorizationError::notConfigured();
    co_return QString();
}

} // namespace vesko

#include "google_authorization_service.moc"
