#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWindow;

namespace vesko {

// Where the authentication store gets Google ID tokens from.
class GoogleAuthorizationProviding
{
public:
    virtual ~GoogleAuthorizationProviding() = default;

    virtual bool isConfigured() const = 0;
    // Runs Google's sign-in and returns an ID token issued for `nonce`. Throws
    // GoogleAuthorizationError (`cancelled` when the user backed out).
    virtual QCoro::Task<QString> signIn(QWindow *presenting, QString nonce) = 0;
    // Gives up a sign-in still under way, as if the user had backed out: its signIn() throws
    // `cancelled`, and whatever it held open for the provider's answer is released now.
    virtual void cancelSignIn() = 0;
    // Forgets whatever the provider keeps of the Google user.
    virtual void signOut() = 0;
};

// Stands in when this build has no Google configuration.
class UnavailableGoogleAuthorizationService final : public GoogleAuthorizationProviding
{
public:
    bool isConfigured() const override { return false; }
    QCoro::Task<QString> signIn(QWindow *presenting, QString nonce) override;
    void cancelSignIn() override { }
    void signOut() override { }
};

} // namespace vesko
