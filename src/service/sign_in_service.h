#pragma once

#include "platform/cancellation.h"
#include "service/api_configuration.h"
#include "service/http_transfer.h"
#include "service/sign_in_records.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vesko {

class Clock;
class SharedCookieJar;

// The sign-in endpoints as the authentication store sees them.
class AuthenticationServicing
{
public:
    virtual ~AuthenticationServicing() = default;
    virtual QCoro::Task<bool> hasSessionCookie() = 0;
    virtual QCoro::Task<std::optional<VeskoUser>> currentUser(std::optional<QString> token) = 0;
    virtual QCoro::Task<AuthSession> signInWithGoogle(QString idToken, QString nonce,
                                                      bool staySignedIn)
        = 0;
    virtual QCoro::Task<> sendEmailCode(QString email, bool staySignedIn) = 0;
    virtual QCoro::Task<AuthSession> verifyEmailCode(QString email, QString code) = 0;
    virtual QCoro::Task<std::optional<QString>> sessionCookieToken() = 0;
    virtual QCoro::Task<> clearSessionCookies() = 0;
};

// The client of "/api/auth/…". It exists before anyone signs in and uses the shared session,
// whose cookie storage holds the service's "vesko_session" cookie. Errors are VeskoAPIError
// (its own mapping: cannot connect or find the host gives unreachable); a cancellation passes
// through as CancellationError.
class AuthenticationService : public AuthenticationServicing
{
public:
    // The session and its cookie storage default to the process-wide shared session.
    explicit AuthenticationService(APIConfiguration configuration,
                                   std::shared_ptr<QNetworkAccessManager> session = nullptr,
                                   SharedCookieJar *cookies = nullptr, Clock *clock = nullptr);

    QCoro::Task<bool> hasSessionCookie() override;
    QCoro::Task<std::optional<VeskoUser>> currentUser(std::optional<QString> token) override;
    QCoro::Task<AuthSession> signInWithGoogle(QString idToken, QString nonce,
                                              bool staySignedIn) override;
    QCoro::Task<> sendEmailCode(QString email, bool staySignedIn) override;
    QCoro::Task<AuthSession> verifyEmailCode(QString email, QString code) override;
    QCoro::Task<std::optional<QString>> sessionCookieToken() override;
    QCoro::Task<> clearSessionCookies() override;

    // The same checks without a coroutine, for callers on the main thread.
    bool hasSessionCookieNow() const;
    std::optional<QString> sessionCookieTokenNow() const;
    void clearSessionCookiesNow();

    static inline const QString kSessionCookieName = QStringLiteral("vesko_session");

private:
    struct Reply
    {
        int status = 0;
        QJsonObject body;
        bool decoded = false;
    };
    QCoro::Task<Reply> request(const char *method, QString path, std::optional<QJsonObject> body,
                               std::optional<QString> token, bool handleCookies);

    APIConfiguration m_configuration;
    std::shared_ptr<QNetworkAccessManager> m_session;
    SharedCookieJar *m_cookies;
    Clock *m_clock;
};

// True for an address worth sending a code to (the caller trims and lower-cases it first).
bool isValidEmailAddress(const QString &text);

} // namespace vesko
