#pragma once

#include "model/integration_records.h"
#include "platform/cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <optional>

namespace vesko {

// How the connections model and the connectors page reach the integration endpoints; the
// account's WorkspaceAPI is the one implementation. Failures arrive as VeskoServerError, 401 as
// VeskoAPIError::unauthorized, transport failures as VeskoAPIError, cancellation as
// CancellationError.
class IntegrationsService
{
public:
    virtual ~IntegrationsService() = default;

    virtual QCoro::Task<IntegrationsList> fetchIntegrations(CancellationToken token = {}) = 0;
    virtual QCoro::Task<QUrl> startConnect(QString provider, QString codeChallenge,
                                           CancellationToken token = {})
        = 0;
    virtual QCoro::Task<QList<ConnectedAccount>>
    completeAccountConnect(QString result, QString codeVerifier, CancellationToken token = {}) = 0;
    virtual QCoro::Task<QList<ConnectedAccount>> setDefaultAccount(QString id,
                                                                   CancellationToken token = {})
        = 0;
    virtual QCoro::Task<QList<ConnectedAccount>> disconnectAccount(QString id,
                                                                   CancellationToken token = {})
        = 0;
    virtual QCoro::Task<QList<ToolConnection>>
    completeToolConnect(QString result, QString codeVerifier, CancellationToken token = {}) = 0;
    virtual QCoro::Task<ToolDirectory> fetchToolDirectory(QString connectionId,
                                                          CancellationToken token = {})
        = 0;
    virtual QCoro::Task<QList<ToolConnection>> setDefaultTool(QString id,
                                                              CancellationToken token = {})
        = 0;
    virtual QCoro::Task<QList<ToolConnection>>
    setToolDefaultTarget(QString id, std::optional<ToolTarget> target, CancellationToken token = {})
        = 0;
    virtual QCoro::Task<QList<ToolConnection>> setToolAccess(QString id, ToolAccess access,
                                                             CancellationToken token = {})
        = 0;
    virtual QCoro::Task<QList<ToolConnection>> disconnectTool(QString id,
                                                              CancellationToken token = {})
        = 0;
};

// The live-dictation session the service grants.
struct DictationStreamInfo
{
    QString provider;
    QString wsUrl;
    std::optional<QString> configJSON;

    // Reads the session reply; throws VeskoAPIError::invalidResponse when the body is no object
    // or the provider or the URL is empty. A "wsUrl" that is a string wins over "url", even an
    // empty one; a "config" object or array is kept as compact JSON text.
    static DictationStreamInfo read(const QByteArray &body);
    bool operator==(const DictationStreamInfo &) const = default;
};

// True for an authorisation or connect address the browser may open: https with a host, or http
// when the service itself is configured as http (a development service).
bool isAcceptableAuthorisationURL(const QUrl &url, const QUrl &serviceBase);

// The redirect of the connect flow and the platform the service is told.
inline const QString kIntegrationsRedirectURI
    = QStringLiteral("ai.tarnwick.app:/integrations/callback");
inline const QString kIntegrationsPlatform = QStringLiteral("macos");

} // namespace vesko
