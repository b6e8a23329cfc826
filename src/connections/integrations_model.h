#pragma once

#include "connections/connectors_listing.h"
#include "model/integration_records.h"
#include "platform/cancellation.h"
#include "platform/clock.h"
#include "service/integrations_endpoints.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vesko {

// The text of a sign-in that called back with an error code.
QString connectErrorMessage(const std::optional<QString> &code);

// "Couldn’t reconnect Jira. Try again." for a refused (400) tool connect; nothing for any other
// error, including the ones the connect flow raises itself (status 0).
std::optional<QString> connectFailureMessage(std::exception_ptr error, ToolProvider provider,
                                             bool reconnecting);

// The proof key of a connect (S256): 48 random bytes as unpadded URL-safe Base64 (64 characters)
// and the same encoding of its SHA-256 digest (43 characters).
QString makeCodeVerifier();
QString codeChallenge(const QString &verifier);

// The connections of the signed-in account: its calendar and e-mail accounts, its work tools, the
// providers the service has configured, and the state of a connect in progress. It reaches the
// service only through its IntegrationsService. One model per workspace store, which owns it;
// its tasks hold it weakly and stop touching it once it is gone, and its going ends a sign-in
// that still waits.
class IntegrationsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace makes the connections model")

    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // The text of the last failed load; empty when there is none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    // The raw provider being connected ("google", "slack" …), empty when none.
    Q_PROPERTY(QString connecting READ connectingRawValue NOTIFY connectingChanged)
    Q_PROPERTY(QString connectingTool READ connectingToolRawValue NOTIFY connectingToolChanged)

public:
    // Shows the provider's sign-in and returns the callback address, or nothing when the user
    // cancelled. The token is cancelled when the model goes.
    using WebAuth = std::function<QCoro::Task<std::optional<QUrl>>(QUrl url, QString callbackScheme,
                                                                   CancellationToken token)>;
    // The start call of one connect, given the code challenge.
    using StartConnect = std::function<QCoro::Task<QUrl>(QString codeChallenge)>;

    static inline const QString kCallbackScheme = QStringLiteral("ai.tarnwick.app");
    static inline const QString kLoadFailedMessage
        = QStringLiteral("Couldn\u2019t load your connected calendars.");
    static inline const QString kOpenFailedMessage
        = QStringLiteral("Couldn\u2019t open the sign-in. Try again.");
    static constexpr std::chrono::seconds kDirectoryFreshness { 300 };

    // Without a webAuth the browser sign-in of WebAuthSheet serves. The clock times the
    // directory cache.
    explicit IntegrationsModel(IntegrationsService *service, WebAuth webAuth = {},
                               Clock *clock = Clock::system(), QObject *parent = nullptr);
    ~IntegrationsModel() override;

    // --- Published state ---------------------------------------------------------------------
    const QList<ConnectedAccount> &accounts() const { return m_accounts; }
    // The connectors page writes back the lists that the service's account calls return.
    void setAccounts(const QList<ConnectedAccount> &accounts);
    const CalendarProviders &providers() const { return m_providers; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    std::optional<IntegrationProvider> connecting() const { return m_connecting; }
    std::optional<ToolProvider> connectingTool() const { return m_connectingTool; }
    bool starting() const { return m_starting; }
    const QList<ToolConnection> &tools() const { return m_tools; }
    void setTools(const QList<ToolConnection> &tools);
    const ToolProviders &toolProviders() const { return m_toolProviders; }
    std::optional<ConnectorsTab> pickedConnectorsTab() const { return m_pickedConnectorsTab; }
    void setPickedConnectorsTab(std::optional<ConnectorsTab> tab);

    IntegrationsService *service() const { return m_service; }
    // Cancelled once the model has gone (sign-out): calls sent for it through `service` end then.
    CancellationToken lifetimeToken() const { return m_lifetime.token(); }

    // --- Operations ----------------------------------------------------------------------------
    // Loads the integrations list; callers that ask while a load runs share its one request and
    // its result. Returns the new accounts, or nothing when the load failed (the model's error
    // says so). Never throws.
    QCoro::Task<std::optional<QList<ConnectedAccount>>> load();
    // Reloads in the background when the model has loaded before.
    Q_INVOKABLE void reloadIfLoaded();
    // A tool connection's directory: from memory for 300 s after an answer with targets arrived,
    // else from the service. Errors reach the caller unchanged; a "reconnect" error also reloads
    // the lists in the background.
    // A caller's token ends its own wait (a picker that goes) without touching the cache.
    QCoro::Task<ToolDirectory> directory(QString connectionId, CancellationToken token = {});
    // Disconnects a tool; on success `tools` holds the service's new list.
    QCoro::Task<> disconnectTool(QString id);

    // Connects a calendar account (or a tool) through the provider's sign-in. True: `accounts`
    // (`tools`) holds the service's new list. False: the user cancelled or a newer connect took
    // over. Throws the service's errors unchanged and VeskoServerError with status 0 for a failed
    // sign-in.
    QCoro::Task<bool> connect(IntegrationProvider provider);
    QCoro::Task<bool> connectTool(ToolProvider provider);

Q_SIGNALS:
    void accountsChanged();
    void providersChanged();
    void loadedChanged();
    void errorChanged();
    void connectingChanged();
    void connectingToolChanged();
    void startingChanged();
    void toolsChanged();
    void toolProvidersChanged();
    void pickedConnectorsTabChanged();

private:
    class SharedLoad;
    struct ConnectOutcome
    {
        QString result;
        QString verifier;
    };
    struct CachedDirectory
    {
        std::chrono::milliseconds at; // on the monotonic clock: a wall-clock step cannot age it
        ToolDirectory directory;
    };

    static QCoro::Task<> runLoad(QPointer<IntegrationsModel> model, IntegrationsService *service,
                                 std::shared_ptr<SharedLoad> shared, CancellationToken token);
    void startBackgroundLoad();

    int beginConnect();
    // Back to no connect, unless a newer one owns the state.
    void endConnect(int generation);
    QCoro::Task<std::optional<ConnectOutcome>> runConnectFlow(int generation, StartConnect start);

    QString connectingRawValue() const;
    QString connectingToolRawValue() const;
    void setProviders(const CalendarProviders &providers);
    void setLoaded(bool loaded);
    void setError(std::optional<QString> error);
    void setConnecting(std::optional<IntegrationProvider> provider);
    void setConnectingTool(std::optional<ToolProvider> provider);
    void setStarting(bool starting);
    void setToolProviders(const ToolProviders &providers);

    QList<ConnectedAccount> m_accounts;
    CalendarProviders m_providers;
    bool m_loaded = false;
    std::optional<QString> m_error;
    std::optional<IntegrationProvider> m_connecting;
    std::optional<ToolProvider> m_connectingTool;
    bool m_starting = false;
    QList<ToolConnection> m_tools;
    ToolProviders m_toolProviders;
    std::optional<ConnectorsTab> m_pickedConnectorsTab;

    IntegrationsService *m_service;
    WebAuth m_webAuth;
    Clock *m_clock;
    std::shared_ptr<SharedLoad> m_loadTask;
    // Counts every change of the lists, so that a list on its way does not undo a change the
    // service answered after it read that list.
    quint64 m_accountsChanges = 0;
    quint64 m_toolsChanges = 0;
    int m_connectGeneration = 0;
    QHash<QString, CachedDirectory> m_directoryCache;
    // Cancelled once the model has gone: ends its service calls and a waiting sign-in.
    CancellationSource m_lifetime;
};

} // namespace vesko
