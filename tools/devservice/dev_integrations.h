#pragma once

#include "http_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace vesko::devservice {

// The account's connected calendars and work tools, and a stand-in for every provider's sign-in
// page. Connecting runs as with the real service: the client asks for a sign-in address with a
// code challenge, the browser shows the consent page, whose Allow, Deny and Cancel redirect to
// the application's callback with a one-time result (or an error), and the client completes with
// that result and the code verifier, which must hash to the challenge (S256).
class DevIntegrations
{
public:
    // `baseUrl` gives the service's own address, where the consent pages live.
    explicit DevIntegrations(std::function<QUrl()> baseUrl);

    // Requests under "/api/integrations" of a signed-in user.
    void api(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    // The consent pages under "/integrations", opened in the browser without the session.
    void page(const HttpRequest &request, const HttpResponder &respond);
    // The tools every user starts with (none unless set).
    void setInitialTools(QJsonArray tools) { m_initialTools = std::move(tools); }

private:
    struct Connections
    {
        QJsonArray accounts;
        QJsonArray tools;
    };
    // A sign-in page handed out and not yet decided.
    struct Consent
    {
        QString userId;
        QString provider;
        QString codeChallenge;
        QString redirectUri;
        QDateTime expires;
    };
    // An allowed sign-in, waiting for the client to complete it.
    struct Grant
    {
        QString userId;
        QString provider;
        QString codeChallenge;
        QDateTime expires;
    };

    void list(const QString &userId, const HttpResponder &respond);
    void startConnect(const HttpRequest &request, const QString &userId,
                      const HttpResponder &respond);
    void complete(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    void changeAccount(const HttpRequest &request, const QString &userId, const QString &id,
                       const HttpResponder &respond);
    void changeTool(const HttpRequest &request, const QString &userId, const QString &id,
                    const HttpResponder &respond);
    void directory(const QString &userId, const QString &id, const HttpResponder &respond);
    void consentPage(const HttpRequest &request, const HttpResponder &respond);
    void decide(const HttpRequest &request, const QString &decision, const HttpResponder &respond);

    std::function<QUrl()> m_baseUrl;
    QHash<QString, Connections> m_connections; // by user id
    QHash<QString, Consent> m_consents; // by state
    QHash<QString, Grant> m_grants; // by result
    int m_nextId = 1;
    QJsonArray m_initialTools;
};

} // namespace vesko::devservice
