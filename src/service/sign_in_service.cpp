#include "service/sign_in_service.h"

#include "platform/clock.h"
#include "service/request_pipeline.h"
#include "service/service_errors.h"
#include "service/shared_session.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTextBoundaryFinder>

namespace vesko {

namespace {

using namespace std::chrono_literals;

// Kept out of the coroutine bodies: GCC 12 cannot place a QStringLiteral in a coroutine frame.
// A sign-in answer (the user, a session) is well under a kilobyte; a megabyte is no answer.
constexpr qint64 kSignInReplyLimit = 1024 * 1024;
const QString kGoogleFailed = QStringLiteral("Google sign-in could not be completed.");
const QString kSendCodeFailed = QStringLiteral("Unable to send a verification code.");
const QString kVerifyFailed = QStringLiteral("The verification code could not be verified.");

QString trimmedDomain(const QNetworkCookie &cookie)
{
    QString domain = cookie.domain();
    while (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    while (domain.endsWith(QLatin1Char('.')))
        domain.chop(1);
    return domain;
}

// A cookie belongs to the service when its domain is the host or a parent of it at a label
// boundary: "ko.ai" must not pass for "vesko.ai". Every cookie test uses this one rule.
bool strictMatch(const QNetworkCookie &cookie, const QString &host)
{
    const QString domain = trimmedDomain(cookie);
    if (domain.isEmpty())
        return false;
    return domain == host || host.endsWith(QLatin1Char('.') + domain);
}

// Strict reading of the sign-in replies: "success" must be a Boolean.
std::optional<bool> successOf(const QJsonObject &body)
{
    const QJsonValue success = body.value(QLatin1String("success"));
    return success.isBool() ? std::optional(success.toBool()) : std::nullopt;
}

// "user" and "token" and "error": missing or null is absent, another type fails the record.
struct AuthFields
{
    std::optional<VeskoUser> user;
    std::optional<QString> token;
    std::optional<QString> error;
};

// The session cookie's value in `cookies` for `host`: the first non-empty "vesko_session" whose
// domain is the host or a parent of it.
std::optional<QString> sessionCookieValue(const QString &host, const SharedCookieJar *cookies)
{
    if (host.isEmpty() || !cookies)
        return std::nullopt;
    for (const QNetworkCookie &cookie : cookies->cookies())
        if (cookie.name() == AuthenticationService::kSessionCookieName.toLatin1()
            && !cookie.value().isEmpty() && strictMatch(cookie, host))
            return QString::fromUtf8(cookie.value());
    return std::nullopt;
}

// "error" is read only by the replies that have one: the current-user reply ignores it.
AuthFields readAuthFields(const QJsonObject &body, bool withUser, bool withToken,
                          bool withError = true)
{
    AuthFields fields;
    if (withUser) {
        if (const std::optional<QJsonObject> user = optionalObject(body, QStringLiteral("user"))) {
            fields.user = VeskoUser::fromJson(*user);
            if (!fields.user)
                throw VeskoAPIError::invalidResponse();
        }
    }
    if (withToken)
        fields.token = optionalString(body, QStringLiteral("token"));
    if (withError)
        fields.error = optionalString(body, QStringLiteral("error"));
    return fields;
}

} // namespace

AuthenticationService::AuthenticationService(APIConfiguration configuration,
                                             std::shared_ptr<QNetworkAccessManager> session,
                                             SharedCookieJar *cookies, Clock *clock)
    : m_configuration(std::move(configuration))
    , m_session(session ? std::move(session) : SharedSession::manager())
    , m_cookies(cookies ? cookies : qobject_cast<SharedCookieJar *>(m_session->cookieJar()))
    , m_clock(clock ? clock : Clock::system())
{
}

QCoro::Task<AuthenticationService::Reply>
AuthenticationService::request(const char *method, QString path, std::optional<QJsonObject> body,
                               std::optional<QString> token, bool handleCookies)
{
    const QUrl base = m_configuration.baseURL;
    const QUrl url = base.resolved(QUrl(path));
    if (!url.isValid() || url.isRelative())
        throw VeskoAPIError::invalidConfiguration();
    APIRequest request;
    request.request.setUrl(url);
    request.method = method;
    request.timeout = 20s;
    request.handleCookies = handleCookies;
    request.setHeader("Accept", "application/json");
    if (body)
        request.setJsonBody(jsonBytes(*body));
    if (token && !token->isEmpty())
        request.setHeader("Authorization", "Bearer " + token->toUtf8());

    HttpReply reply;
    try {
        TransferOptions options;
        options.clock = m_clock;
        options.bodyLimit = kSignInReplyLimit;
        reply = co_await performTransfer(m_session, std::move(request), options, {});
    } catch (const TransferError &error) {
        if (error.ownTimeout)
            throw VeskoAPIError::timedOut();
        switch (transportFailure(error.code)) {
        case TransportFailure::notConnected:
        case TransportFailure::connectionLost:
            throw VeskoAPIError::offline();
        case TransportFailure::timedOut:
            throw VeskoAPIError::timedOut();
        case TransportFailure::cannotConnect:
        case TransportFailure::cannotFindHost:
            if (isOfflineNow())
                throw VeskoAPIError::offline();
            throw VeskoAPIError::unreachable(base.toString());
        case TransportFailure::cancelled:
            throw CancellationError();
        case TransportFailure::other:
            if (isOfflineNow())
                throw VeskoAPIError::offline();
            throw VeskoAPIError::network();
        }
        throw VeskoAPIError::network();
    }
    if (!reply.isSuccess()) {
        const QJsonObject error = QJsonDocument::fromJson(reply.body).object();
        const QJsonValue message = error.value(QLatin1String("error"));
        throw VeskoAPIError::http(
            reply.status, message.isString() ? message.toString() : kTemporarilyUnavailable);
    }
    co_return Reply { reply.status, requireObject(reply.body), true };
}

QCoro::Task<bool> AuthenticationService::hasSessionCookie()
{
    co_return hasSessionCookieNow();
}

QCoro::Task<std::optional<VeskoUser>>
AuthenticationService::currentUser(std::optional<QString> token)
{
    Reply reply;
    try {
        reply = co_await request("GET", QStringLiteral("/api/auth/me"), std::nullopt, token, true);
    } catch (const VeskoAPIError &error) {
        if (error.kind() == VeskoAPIError::Kind::http && error.statusCode() == 401)
            co_return std::nullopt;
        throw;
    }
    const std::optional<bool> success = successOf(reply.body);
    if (!success)
        throw VeskoAPIError::invalidResponse();
    const AuthFields fields = readAuthFields(reply.body, true, false, false);
    co_return *success ? fields.user : std::nullopt;
}

QCoro::Task<AuthSession> AuthenticationService::signInWithGoogle(QString idToken, QString nonce,
                                                                 bool staySignedIn)
{
    const QJsonObject body { { "idToken", idToken },
                             { "nonce", nonce },
                             { "staySignedIn", staySignedIn } };
    const Reply reply
        = co_await request("POST", QStringLiteral("/api/auth/google"), body, std::nullopt, false);
    const std::optional<bool> success = successOf(reply.body);
    if (!success)
        throw VeskoAPIError::invalidResponse();
    const AuthFields fields = readAuthFields(reply.body, true, true);
    if (!*success || !fields.user)
        throw VeskoAPIError::server(fields.error.value_or(kGoogleFailed));
    co_return AuthSession { *fields.user, fields.token };
}

QCoro::Task<> AuthenticationService::sendEmailCode(QString email, bool staySignedIn)
{
    const QJsonObject body { { "email", email }, { "staySignedIn", staySignedIn } };
    const Reply reply = co_await request("POST", QStringLiteral("/api/auth/email/send-otp"), body,
                                         std::nullopt, true);
    const std::optional<bool> success = successOf(reply.body);
    if (!success)
        throw VeskoAPIError::invalidResponse();
    const AuthFields fields = readAuthFields(reply.body, false, false);
    if (!*success)
        throw VeskoAPIError::server(fields.error.value_or(kSendCodeFailed));
}

QCoro::Task<AuthSession> AuthenticationService::verifyEmailCode(QString email, QString code)
{
    const QJsonObject body { { "email", email }, { "code", code } };
    // Read after the reply, which may have set the cookie; the service itself may be gone by then.
    const QString host = m_configuration.baseURL.host();
    const QPointer<SharedCookieJar> cookies = m_cookies;
    const Reply reply = co_await request("POST", QStringLiteral("/api/auth/email/verify-otp"), body,
                                         std::nullopt, true);
    const std::optional<bool> success = successOf(reply.body);
    if (!success)
        throw VeskoAPIError::invalidResponse();
    const AuthFields fields = readAuthFields(reply.body, true, true);
    if (!*success || !fields.user)
        throw VeskoAPIError::server(fields.error.value_or(kVerifyFailed));
    // The reply's own cookie is in the storage by now.
    co_return AuthSession { *fields.user,
                            fields.token ? fields.token : sessionCookieValue(host, cookies) };
}

QCoro::Task<std::optional<QString>> AuthenticationService::sessionCookieToken()
{
    co_return sessionCookieTokenNow();
}

QCoro::Task<> AuthenticationService::clearSessionCookies()
{
    clearSessionCookiesNow();
    co_return;
}

bool AuthenticationService::hasSessionCookieNow() const
{
    const QString host = m_configuration.baseURL.host();
    if (host.isEmpty() || !m_cookies)
        return false;
    const QList<QNetworkCookie> cookies = m_cookies->cookies();
    return std::any_of(cookies.cbegin(), cookies.cend(), [&](const QNetworkCookie &cookie) {
        return cookie.name() == kSessionCookieName.toLatin1() && strictMatch(cookie, host);
    });
}

std::optional<QString> AuthenticationService::sessionCookieTokenNow() const
{
    return sessionCookieValue(m_configuration.baseURL.host(), m_cookies);
}

void AuthenticationService::clearSessionCookiesNow()
{
    const QString host = m_configuration.baseURL.host();
    if (host.isEmpty() || !m_cookies)
        return;
    for (const QNetworkCookie &cookie : m_cookies->cookies())
        if (strictMatch(cookie, host))
            m_cookies->deleteCookie(cookie);
}

bool isValidEmailAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    while (finder.toNextBoundary() >= 0)
        if (++characters > 320)
            return false;
    if (std::any_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isSpace(); }))
        return false;
    const QStringList pieces = trimmed.split(QLatin1Char('@'));
    if (pieces.size() != 2 || pieces[0].isEmpty())
        return false;
    const QString &domain = pieces[1];
    return domain.contains(QLatin1Char('.')) && !domain.startsWith(QLatin1Char('.'))
        && !domain.endsWith(QLatin1Char('.'));
}

} // namespace vesko
