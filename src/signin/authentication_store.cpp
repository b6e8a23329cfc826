#include "signin/authentication_store.h"

#include "platform/clock.h"
#include "platform/info_dictionary.h"
#include "platform/logging.h"
#include "platform/user_defaults.h"
#include "service/api_configuration.h"
#include "service/service_errors.h"
#include "signin/google_authorization_error.h"
#include "signin/google_authorization_service.h"
#include "signin/google_oauth_configuration.h"
#include "signin/oauth_nonce.h"
#include "signin/verification_code.h"

#include <QJsonDocument>
#include <QJsonObject>

VESKO_LOGGING_CATEGORY(lcAuth, "Auth")

using namespace std::chrono_literals;

namespace vesko {

namespace {

const QString kInvalidEmail
    = QStringLiteral("Enter a valid email address, such as name@example.com.");
const QString kInvalidCode = QStringLiteral("Enter the 6-digit code from your email.");
const QString kGoogleNotConfigured
    = QStringLiteral("Google sign-in is not configured for this build.");
const QString kNoGoogleWindow
    = QStringLiteral("Vesko could not open the Google sign-in window. Please try again.");
constexpr int kCodeLength = 6;

// Failures that say nothing about the session itself: the saved user may go on offline. A service
// that cannot be reached is one this session came from, so no route to it is a missing network.
bool isTransient(const VeskoAPIError &error)
{
    switch (error.kind()) {
    case VeskoAPIError::Kind::unreachable:
    case VeskoAPIError::Kind::offline:
    case VeskoAPIError::Kind::timedOut:
    case VeskoAPIError::Kind::network:
        return true;
    case VeskoAPIError::Kind::http:
        return error.statusCode() >= 500;
    default:
        return false;
    }
}

// The user closed the browser's sign-in or chose to stop waiting for it.
bool isSignInCancelled(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GoogleAuthorizationError &google) {
        return google.kind() == GoogleAuthorizationError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

std::unique_ptr<AuthenticationStore> AuthenticationStore::makeDefault(QObject *parent)
{
    const InfoDictionary &info = InfoDictionary::main();
    auto service
        = std::make_shared<AuthenticationService>(APIConfiguration::defaultConfiguration());
    QString bundle = info.string(QStringLiteral("CFBundleIdentifier"));
    if (bundle.isEmpty())
        bundle = QStringLiteral("ai.tarnwick.app");
    auto tokenStore = std::make_shared<KeychainTokenStore>(bundle, QStringLiteral("vesko-session"));
    // The browser flow needs no shared configuration beyond the identifiers it is built with.
    auto google = std::make_shared<GoogleAuthorizationService>(GoogleOAuthConfiguration(info));
    return std::make_unique<AuthenticationStore>(std::move(service), std::move(tokenStore),
                                                 std::move(google), parent);
}

AuthenticationStore::AuthenticationStore(std::shared_ptr<AuthenticationServicing> service,
                                         std::shared_ptr<SessionTokenStoring> tokenStore,
                                         std::shared_ptr<GoogleAuthorizationProviding> google,
                                         QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_tokenStore(std::move(tokenStore))
    , m_googleAuthorization(google ? std::move(google)
                                   : std::make_shared<UnavailableGoogleAuthorizationService>())
    , m_defaults(UserDefaults::standard())
{
    setClock(Clock::system());
}

AuthenticationStore::~AuthenticationStore()
{
    // A Google sign-in still waiting for the browser is given up with the store: its loopback
    // listener closes now rather than when the wait is abandoned minutes later, and its
    // coroutine, which holds the authorisation service, ends.
    if (m_operation == Operation::google)
        m_googleAuthorization->cancelSignIn();
}

void AuthenticationStore::setClock(Clock *clock)
{
    m_clock = clock;
    m_cooldownTicker = m_clock->createTimer(this);
    connect(m_cooldownTicker.get(), &Timer::timeout, this, [this] {
        Q_EMIT resendCooldownSecondsChanged();
        if (resendCooldownSeconds() == 0)
            m_cooldownTicker->stop();
    });
}

// ---------------------------------------------------------------------------------------------
// Published state

QString AuthenticationStore::phaseName() const
{
    switch (m_phase.kind) {
    case Phase::Kind::emailCode:
        return QStringLiteral("emailCode");
    case Phase::Kind::signedIn:
        return QStringLiteral("signedIn");
    case Phase::Kind::restoring:
        return QStringLiteral("restoring");
    case Phase::Kind::signedOut:
        return QStringLiteral("signedOut");
    }
    return {};
}

QString AuthenticationStore::userId() const
{
    return m_phase.user ? m_phase.user->id : QString();
}

QString AuthenticationStore::operationName() const
{
    if (!m_operation)
        return {};
    switch (*m_operation) {
    case Operation::google:
        return QStringLiteral("google");
    case Operation::sendEmail:
        return QStringLiteral("sendEmail");
    case Operation::verifyEmail:
        return QStringLiteral("verifyEmail");
    case Operation::resendEmail:
        return QStringLiteral("resendEmail");
    }
    return {};
}

void AuthenticationStore::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void AuthenticationStore::setAwaitingBrowser(bool awaiting)
{
    if (m_awaitingBrowser == awaiting)
        return;
    m_awaitingBrowser = awaiting;
    Q_EMIT awaitingBrowserChanged();
}

void AuthenticationStore::setOperation(std::optional<Operation> operation)
{
    if (m_operation == operation)
        return;
    m_operation = operation;
    Q_EMIT operationChanged();
}

void AuthenticationStore::setMessage(const QString &message)
{
    const QString value = message.isEmpty() ? QString() : message;
    if (m_message == value && m_message.isNull() == value.isNull())
        return;
    m_message = value;
    Q_EMIT messageChanged();
}

void AuthenticationStore::setCodeSentAt(const QDateTime &codeSentAt)
{
    if (m_codeSentAt == codeSentAt && m_codeSentAt.isValid() == codeSentAt.isValid())
        return;
    m_codeSentAt = codeSentAt;
    Q_EMIT codeSentAtChanged();
    Q_EMIT resendCooldownSecondsChanged();
    if (resendCooldownSeconds() > 0)
        m_cooldownTicker->start(1s);
    else
        m_cooldownTicker->stop();
}

void AuthenticationStore::setSessionToken(const QString &token)
{
    if (m_sessionToken == token && m_sessionToken.isNull() == token.isNull())
        return;
    m_sessionToken = token;
    Q_EMIT sessionTokenChanged();
}

void AuthenticationStore::setStaySignedIn(bool staySignedIn)
{
    if (m_staySignedIn == staySignedIn)
        return;
    m_staySignedIn = staySignedIn;
    Q_EMIT staySignedInChanged();
}

int AuthenticationStore::resendCooldownSeconds() const
{
    if (!m_codeSentAt.isValid())
        return 0;
    const qint64 elapsedMs = m_codeSentAt.msecsTo(m_clock->now());
    // Truncation toward zero, as for any fractional count of seconds.
    const qint64 elapsedSeconds = elapsedMs / 1000;
    return int(std::max<qint64>(0, kResendCooldown - elapsedSeconds));
}

// ---------------------------------------------------------------------------------------------
// Last signed-in user

void AuthenticationStore::saveLastSignedInUser(const VeskoUser &user)
{
    m_defaults->setValue(
        kLastSignedInUserKey,
        QString::fromUtf8(QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact)));
}

std::optional<VeskoUser> AuthenticationStore::loadLastSignedInUser() const
{
    const QVariant stored = m_defaults->value(kLastSignedInUserKey);
    if (!stored.isValid())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return VeskoUser::fromJson(document.object());
}

void AuthenticationStore::removeLastSignedInUser()
{
    m_defaults->remove(kLastSignedInUserKey);
}

QString AuthenticationStore::unreadableSessionMessage(std::exception_ptr error)
{
    // The keyring's own text (a bus path, a phrase of its library) means nothing to the user.
    try {
        std::rethrow_exception(error);
    } catch (const KeychainError &e) {
        if (e.kind() == KeychainError::Kind::operation) {
            qCWarning(lcAuth).noquote()
                << "the saved session could not be read from the keyring:" << e.errorDescription();
            return kSavedSessionUnreadableMessage;
        }
    } catch (...) {
    }
    return userMessage(error);
}

QString AuthenticationStore::userMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoAPIError &e) {
        return e.errorDescription();
    } catch (const KeychainError &e) {
        return e.errorDescription();
    } catch (const GoogleAuthorizationError &e) {
        if (const auto description = e.errorDescription())
            return *description;
    } catch (const OAuthNonceError &e) {
        if (const auto description = e.errorDescription())
            return *description;
    } catch (...) {
    }
    return kSomethingWentWrong;
}

// ---------------------------------------------------------------------------------------------
// Operations

QCoro::Task<> AuthenticationStore::restoreSession()
{
    if (m_didRestore)
        co_return;
    m_didRestore = true;
    QPointer<AuthenticationStore> guard(this);
    const auto service = m_service;
    const auto tokenStore = m_tokenStore;

    std::optional<QString> keychainToken;
    try {
        keychainToken = co_await tokenStore->readToken();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!guard)
            co_return;
        setPhase(Phase::signedOut());
        setMessage(unreadableSessionMessage(failure));
        co_return;
    }
    if (!guard)
        co_return;

    std::optional<QString> token;
    if (keychainToken) {
        token = keychainToken;
    } else if (const std::optional<QString> cookieToken = co_await service->sessionCookieToken()) {
        token = cookieToken;
    } else if (!(co_await service->hasSessionCookie())) {
        if (guard)
            setPhase(Phase::signedOut());
        co_return;
    }
    if (!guard)
        co_return;

    std::optional<VeskoUser> user;
    std::exception_ptr failure;
    try {
        user = co_await service->currentUser(token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;

    if (!failure && user) {
        setSessionToken(token.value_or(QString()));
        saveLastSignedInUser(*user);
        setPhase(Phase::signedIn(*user));
        co_return;
    }
    if (!failure) {
        // The service no longer knows this session: nothing of it is worth keeping.
        if (token) {
            try {
                co_await tokenStore->deleteToken();
            } catch (...) {
            }
        }
        co_await service->clearSessionCookies();
        if (!guard)
            co_return;
        removeLastSignedInUser();
        setPhase(Phase::signedOut());
        co_return;
    }

    bool transient = false;
    try {
        std::rethrow_exception(failure);
    } catch (const VeskoAPIError &error) {
        transient = isTransient(error);
    } catch (...) {
    }
    if (transient && token) {
        if (const std::optional<VeskoUser> cached = loadLastSignedInUser()) {
            setSessionToken(*token);
            setPhase(Phase::signedIn(*cached));
            co_return;
        }
    }
    setPhase(Phase::signedOut());
    setMessage(userMessage(failure));
}

QCoro::Task<> AuthenticationStore::sendEmailCode(QString typed)
{
    const QString email = typed.trimmed().toLower();
    if (!isValidEmailAddress(email)) {
        setMessage(kInvalidEmail);
        co_return;
    }
    QPointer<AuthenticationStore> guard(this);
    auto request = requestCode(email, Operation::sendEmail);
    if (!co_await std::move(request) || !guard)
        co_return;
    setPhase(Phase::emailCode(email));
    setOperation(std::nullopt);
}

QCoro::Task<> AuthenticationStore::verifyEmailCode(QString typed)
{
    if (m_phase.kind != Phase::Kind::emailCode)
        co_return;
    const QString email = m_phase.email;
    const QString code = cleanVerificationCode(typed);
    if (code.size() != kCodeLength) {
        setMessage(kInvalidCode);
        co_return;
    }
    QPointer<AuthenticationStore> guard(this);
    const auto service = m_service;
    setOperation(Operation::verifyEmail);
    setMessage({});
    try {
        AuthSession session = co_await service->verifyEmailCode(email, code);
        if (!guard)
            co_return;
        const VeskoUser user = session.user;
        co_await completeSignIn(std::move(session));
        if (!guard)
            co_return;
        setPhase(Phase::signedIn(user));
        setOperation(std::nullopt);
    } catch (...) {
        if (!guard)
            co_return;
        setMessage(userMessage(std::current_exception()));
        setOperation(std::nullopt);
    }
}

QCoro::Task<> AuthenticationStore::completeSignIn(AuthSession session)
{
    QPointer<AuthenticationStore> guard(this);
    const auto tokenStore = m_tokenStore;
    m_sessionNotice.clear();
    setSessionToken(session.token.value_or(QString()));
    saveLastSignedInUser(session.user);
    if (m_staySignedIn && session.token) {
        // The service has accepted the sign-in, and a code once used is spent: a keyring that
        // refuses, stays locked or whose prompt was dismissed costs only the next launch. The
        // token lives on in `sessionToken` for this run and is written nowhere else.
        try {
            co_await tokenStore->saveToken(*session.token);
        } catch (const KeychainError &error) {
            qCWarning(lcAuth).noquote()
                << "the keyring did not keep the session; it lasts for this run only:"
                << error.errorDescription();
            if (guard)
                m_sessionNotice = kSessionNotKeptMessage;
        }
    } else {
        try {
            co_await tokenStore->deleteToken();
        } catch (...) {
        }
    }
}

QCoro::Task<> AuthenticationStore::resendEmailCode()
{
    if (m_phase.kind != Phase::Kind::emailCode || resendCooldownSeconds() != 0)
        co_return;
    const QString email = m_phase.email;
    QPointer<AuthenticationStore> guard(this);
    auto request = requestCode(email, Operation::resendEmail);
    if (!co_await std::move(request) || !guard)
        co_return;
    setOperation(std::nullopt);
}

QCoro::Task<bool> AuthenticationStore::requestCode(QString email, Operation operation)
{
    QPointer<AuthenticationStore> guard(this);
    const auto service = m_service;
    setOperation(operation);
    setMessage({});
    try {
        auto sending = service->sendEmailCode(email, m_staySignedIn);
        co_await std::move(sending);
    } catch (...) {
        if (!guard)
            co_return false;
        setMessage(userMessage(std::current_exception()));
        setOperation(std::nullopt);
        co_return false;
    }
    if (!guard)
        co_return false;
    setCodeSentAt(m_clock->now());
    co_return true;
}

QCoro::Task<> AuthenticationStore::signInWithGoogle(QWindow *presenting)
{
    if (!m_googleAuthorization->isConfigured()) {
        setMessage(kGoogleNotConfigured);
        co_return;
    }
    if (!presenting) {
        setMessage(kNoGoogleWindow);
        co_return;
    }
    QPointer<AuthenticationStore> guard(this);
    const auto service = m_service;
    const auto google = m_googleAuthorization;
    const quint64 attempt = ++m_googleAttempt;
    setOperation(Operation::google);
    setMessage({});
    setAwaitingBrowser(true);

    std::exception_ptr failure;
    try {
        const QString nonce = makeOAuthNonce(kNonceByteCount);
        const QString idToken = co_await google->signIn(presenting, nonce);
        if (!guard || attempt != m_googleAttempt)
            co_return;
        setAwaitingBrowser(false);
        try {
            AuthSession session
                = co_await service->signInWithGoogle(idToken, nonce, m_staySignedIn);
            if (!guard)
                co_return;
            const VeskoUser user = session.user;
            co_await completeSignIn(std::move(session));
            if (!guard)
                co_return;
            setPhase(Phase::signedIn(user));
            google->signOut();
            setOperation(std::nullopt);
            co_return;
        } catch (...) {
            google->signOut();
            throw;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A sign-in the user gave up has already handed the store back; by now it may serve an
    // e-mail sign-in that this one must not end.
    if (!guard || attempt != m_googleAttempt)
        co_return;
    setAwaitingBrowser(false);
    if (!isSignInCancelled(failure)) {
        qCCritical(lcAuth).noquote() << "Google sign-in failed:" << describe(failure);
        setMessage(userMessage(failure));
    }
    setOperation(std::nullopt);
}

void AuthenticationStore::cancelGoogleSignIn()
{
    if (!m_awaitingBrowser)
        return;
    ++m_googleAttempt;
    setAwaitingBrowser(false);
    m_googleAuthorization->cancelSignIn();
    setOperation(std::nullopt);
}

void AuthenticationStore::backToSignIn()
{
    setPhase(Phase::signedOut());
    setCodeSentAt({});
    setMessage({});
}

QCoro::Task<> AuthenticationStore::signOut()
{
    QPointer<AuthenticationStore> guard(this);
    const auto service = m_service;
    const auto tokenStore = m_tokenStore;
    const auto google = m_googleAuthorization;
    removeLastSignedInUser();
    try {
        co_await tokenStore->deleteToken();
    } catch (...) {
    }
    co_await service->clearSessionCookies();
    google->signOut();
    if (!guard)
        co_return;
    setSessionToken({});
    setMessage({});
    setCodeSentAt({});
    m_sessionNotice.clear();
    setPhase(Phase::signedOut());
}

void AuthenticationStore::startRestoreSession()
{
    restoreSession();
}

void AuthenticationStore::startSendEmailCode(const QString &typed)
{
    sendEmailCode(typed);
}

void AuthenticationStore::startVerifyEmailCode(const QString &typed)
{
    verifyEmailCode(typed);
}

void AuthenticationStore::startResendEmailCode()
{
    resendEmailCode();
}

void AuthenticationStore::startSignInWithGoogle(QWindow *presenting)
{
    signInWithGoogle(presenting);
}

void AuthenticationStore::startSignOut()
{
    signOut();
}

} // namespace vesko
