#pragma once

#include "service/sign_in_service.h"
#include "service/token_store.h"
#include "signin/google_authorization_providing.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>

#include <QWindow>

namespace vesko {

class Clock;
class Timer;
class UserDefaults;

// Whether the application is signed in, and the operations that change it. One store lives as
// long as the application; the root view switches on its phase, the sign-in screens call its
// operations and show its message. No operation throws: every failure ends as one sentence in
// `message`.
class AuthenticationStore final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the one authentication store")

    // "emailCode", "signedIn", "restoring" or "signedOut".
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    // The address a code was sent to, while the phase is "emailCode".
    Q_PROPERTY(QString phaseEmail READ phaseEmail NOTIFY phaseChanged)
    // The signed-in user's id, while the phase is "signedIn".
    Q_PROPERTY(QString userId READ userId NOTIFY phaseChanged)
    // The request in flight: "google", "sendEmail", "verifyEmail", "resendEmail"; empty when idle.
    Q_PROPERTY(QString operation READ operationName NOTIFY operationChanged)
    // The one inline error sentence of the sign-in screens; empty when there is none. Writing
    // an empty text dismisses it.
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QDateTime codeSentAt READ codeSentAt NOTIFY codeSentAtChanged)
    // Bearer token of the session; empty while the session rests on the cookie alone.
    Q_PROPERTY(QString sessionToken READ sessionToken NOTIFY sessionTokenChanged)
    Q_PROPERTY(bool staySignedIn READ staySignedIn WRITE setStaySignedIn NOTIFY staySignedInChanged)
    Q_PROPERTY(bool googleConfigured READ isGoogleConfigured CONSTANT)
    // A Google sign-in waits for the user to finish in the browser; cancelGoogleSignIn() ends
    // the wait. False once the browser has answered and the store talks to the service.
    Q_PROPERTY(bool awaitingBrowser READ awaitingBrowser NOTIFY awaitingBrowserChanged)
    // Whole seconds until a new code may be requested; changes once a second while counting.
    Q_PROPERTY(
        int resendCooldownSeconds READ resendCooldownSeconds NOTIFY resendCooldownSecondsChanged)

public:
    struct Phase
    {
        enum class Kind { emailCode, signedIn, restoring, signedOut };

        Kind kind = Kind::restoring;
        QString email; // emailCode
        std::optional<VeskoUser> user; // signedIn

        static Phase emailCode(QString email) { return { Kind::emailCode, std::move(email), {} }; }
        static Phase signedIn(VeskoUser user) { return { Kind::signedIn, {}, std::move(user) }; }
        static Phase restoring() { return { Kind::restoring, {}, {} }; }
        static Phase signedOut() { return { Kind::signedOut, {}, {} }; }

        bool operator==(const Phase &other) const = default;
    };

    enum class Operation { google, sendEmail, verifyEmail, resendEmail };

    static constexpr int kNonceByteCount = 32;
    static constexpr int kResendCooldown = 60;
    static inline const QString kLastSignedInUserKey = QStringLiteral("VeskoLastSignedInUser");
    static inline const QString kSessionExpiredMessage
        = QStringLiteral("Your session has expired. Please sign in again.");
    // Told once in the workspace when the desktop keyring refused to keep a sign-in the service
    // accepted. One line of a toast: keep it short.
    static inline const QString kSessionNotKeptMessage
        = QStringLiteral("Your sign-in could not be kept on this computer, so you will sign in "
                         "again next time. Set up or unlock the desktop keyring to keep it.");
    // On the sign-in screen when the keyring holds a saved session it cannot give.
    static inline const QString kSavedSessionUnreadableMessage
        = QStringLiteral("Your saved sign-in could not be read from the desktop keyring, so please "
                         "sign in again. Unlock the desktop keyring to stay signed in.");

    // The production wiring: the configured service, the keychain item of the session token,
    // and Google sign-in when this build is configured for it.
    static std::unique_ptr<AuthenticationStore> makeDefault(QObject *parent = nullptr);

    AuthenticationStore(std::shared_ptr<AuthenticationServicing> service,
                        std::shared_ptr<SessionTokenStoring> tokenStore,
                        std::shared_ptr<GoogleAuthorizationProviding> googleAuthorization = {},
                        QObject *parent = nullptr);
    ~AuthenticationStore() override;

    // Time and user defaults are injectable; both default to the process-wide ones.
    void setClock(Clock *clock);
    void setUserDefaults(UserDefaults *defaults) { m_defaults = defaults; }

    const Phase &phase() const { return m_phase; }
    std::optional<Operation> operation() const { return m_operation; }
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    QDateTime codeSentAt() const { return m_codeSentAt; }
    QString sessionToken() const { return m_sessionToken; }
    bool staySignedIn() const { return m_staySignedIn; }
    void setStaySignedIn(bool staySignedIn);
    GoogleAuthorizationProviding &googleAuthorization() const { return *m_googleAuthorization; }
    bool isGoogleConfigured() const { return m_googleAuthorization->isConfigured(); }
    int resendCooldownSeconds() const;
    bool awaitingBrowser() const { return m_awaitingBrowser; }
    // What the workspace tells the user once after the last sign-in, or empty: set when the
    // keyring did not keep the session, which then lasts for this run only.
    const QString &sessionNotice() const { return m_sessionNotice; }
    QString takeSessionNotice() { return std::exchange(m_sessionNotice, QString()); }

    // The launch-time check of the saved session; does its work on the first call only.
    QCoro::Task<> restoreSession();
    // `typed` as the user typed it; the store trims, lower-cases and checks it.
    QCoro::Task<> sendEmailCode(QString typed);
    QCoro::Task<> verifyEmailCode(QString typed);
    QCoro::Task<> resendEmailCode();
    // `presenting` is the window the sign-in was started from, or none.
    QCoro::Task<> signInWithGoogle(QWindow *presenting);
    Q_INVOKABLE void backToSignIn();
    // Gives up the Google sign-in that waits for the browser: the operation ends at once, with
    // no message, and whatever the browser sends later is ignored.
    Q_INVOKABLE void cancelGoogleSignIn();
    QCoro::Task<> signOut();

    // The same operations for views: each starts its task and returns at once.
    Q_INVOKABLE void startRestoreSession();
    Q_INVOKABLE void startSendEmailCode(const QString &typed);
    Q_INVOKABLE void startVerifyEmailCode(const QString &typed);
    Q_INVOKABLE void startResendEmailCode();
    Q_INVOKABLE void startSignInWithGoogle(QWindow *presenting);
    Q_INVOKABLE void startSignOut();

    // The error's own sentence, else "Something went wrong. Please try again.".
    static QString userMessage(std::exception_ptr error);
    // The sentence for a saved session the keyring could not give at launch; the keyring's own
    // text goes to the log.
    static QString unreadableSessionMessage(std::exception_ptr error);

Q_SIGNALS:
    void phaseChanged();
    void operationChanged();
    void messageChanged();
    void codeSentAtChanged();
    void sessionTokenChanged();
    void staySignedInChanged();
    void resendCooldownSecondsChanged();
    void awaitingBrowserChanged();

private:
    // Asks the service for a code under `operation`; true once it was sent, else the failure is
    // shown. False also when the store went away meanwhile.
    QCoro::Task<bool> requestCode(QString email, Operation operation);
    QString phaseName() const;
    QString phaseEmail() const { return m_phase.email; }
    QString userId() const;
    QString operationName() const;

    void setPhase(Phase phase);
    void setOperation(std::optional<Operation> operation);
    void setCodeSentAt(const QDateTime &codeSentAt);
    void setSessionToken(const QString &token);
    void setAwaitingBrowser(bool awaiting);

    QCoro::Task<> completeSignIn(AuthSession session);
    void saveLastSignedInUser(const VeskoUser &user);
    std::optional<VeskoUser> loadLastSignedInUser() const;
    void removeLastSignedInUser();

    std::shared_ptr<AuthenticationServicing> m_service;
    std::shared_ptr<SessionTokenStoring> m_tokenStore;
    std::shared_ptr<GoogleAuthorizationProviding> m_googleAuthorization;
    Clock *m_clock = nullptr;
    UserDefaults *m_defaults = nullptr;
    std::unique_ptr<Timer> m_cooldownTicker;

    Phase m_phase;
    std::optional<Operation> m_operation;
    QString m_message;
    QDateTime m_codeSentAt;
    QString m_sessionToken;
    bool m_staySignedIn = true;
    bool m_didRestore = false;
    bool m_awaitingBrowser = false;
    QString m_sessionNotice;
    // Counts Google sign-ins; a sign-in whose number is no longer the last one was given up
    // and leaves the store alone when its wait ends.
    quint64 m_googleAttempt = 0;
};

} // namespace vesko
