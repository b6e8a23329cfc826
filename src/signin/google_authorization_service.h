#pragma once

#include "signin/google_authorization_providing.h"
#include "signin/google_oauth_configuration.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>

#include <QNetworkAccessManager>

namespace vesko {

class Clock;

// Google sign-in in the system browser: the authorisation code flow with a redirect to a
// one-off HTTP listener on the loopback interface, protected by a code-exchange proof (S256)
// and bound to the caller's nonce. The ID token comes back with the token reply.
class GoogleAuthorizationService final : public QObject, public GoogleAuthorizationProviding
{
    Q_OBJECT
public:
    // Opens the authorisation page; false when no browser could be started.
    using BrowserOpener = std::function<bool(const QUrl &)>;

    struct Endpoints
    {
        QUrl authorization;
        QUrl token;
        // The provider's own endpoints.
        static Endpoints google();
    };

    // How long a sign-in may wait for the browser before it is given up as abandoned. A browser
    // tab that the user closed never reports back: the system browser is another program, and
    // nothing tells this one that its page went away. The user can give up sooner
    // (cancelSignIn()); this is for the wait nobody ends.
    static constexpr std::chrono::minutes kAbandonAfter { 5 };

    explicit GoogleAuthorizationService(GoogleOAuthConfiguration configuration,
                                        QObject *parent = nullptr);
    ~GoogleAuthorizationService() override;

    const GoogleOAuthConfiguration &configuration() const { return m_configuration; }

    bool isConfigured() const override { return m_configuration.isConfigured(); }
    QCoro::Task<QString> signIn(QWindow *presenting, QString nonce) override;
    // Ends the wait for the browser and closes the loopback listener before it returns.
    void cancelSignIn() override;
    // Nothing of the Google user is kept here; an unfinished sign-in is given up.
    void signOut() override;

    void setEndpoints(Endpoints endpoints) { m_endpoints = std::move(endpoints); }
    void setBrowserOpener(BrowserOpener opener) { m_openBrowser = std::move(opener); }
    void setNetworkAccessManager(QNetworkAccessManager *manager) { m_network = manager; }
    void setClock(Clock *clock) { m_clock = clock; }

private:
    class Attempt;

    GoogleOAuthConfiguration m_configuration;
    Endpoints m_endpoints = Endpoints::google();
    BrowserOpener m_openBrowser;
    QPointer<QNetworkAccessManager> m_network;
    QNetworkAccessManager *m_ownNetwork = nullptr;
    Clock *m_clock;
    QPointer<Attempt> m_attempt;
};

} // namespace vesko
