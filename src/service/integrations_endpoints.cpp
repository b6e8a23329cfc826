#include "service/integrations_endpoints.h"

#include "service/request_pipeline.h"
#include "service/workspace_api.h"

#include <QJsonDocument>

namespace vesko {

namespace {

using namespace std::chrono_literals;

QList<ConnectedAccount> readAccounts(const QJsonObject &object)
{
    const QJsonValue accounts = object.value(QLatin1String("accounts"));
    if (!accounts.isArray())
        throw VeskoAPIError::invalidResponse();
    return readAccountList(accounts.toArray());
}

QList<ToolConnection> readTools(const QJsonObject &object)
{
    return readRecord<ToolConnectionsResponse>(object).tools;
}

QString accountPath(const QString &id)
{
    return QStringLiteral("/api/integrations/accounts/") + percentEncodedPathSegment(id);
}

QString toolPath(const QString &id)
{
    return QStringLiteral("/api/integrations/tools/") + percentEncodedPathSegment(id);
}

} // namespace

bool isAcceptableAuthorisationURL(const QUrl &url, const QUrl &serviceBase)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Plain http only while the service itself is a development one on http.
    return scheme == QLatin1String("https")
        || (scheme == QLatin1String("http")
            && serviceBase.scheme().toLower() == QLatin1String("http"));
}

DictationStreamInfo DictationStreamInfo::read(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw VeskoAPIError::invalidResponse();
    const QJsonObject object = document.object();
    DictationStreamInfo info;
    info.provider = object.value(QLatin1String("provider")).toString();
    const QJsonValue wsUrl = object.value(QLatin1String("wsUrl"));
    info.wsUrl
        = wsUrl.isString() ? wsUrl.toString() : object.value(QLatin1String("url")).toString();
    // An object or an array goes to the provider again as compact JSON; anything else is none.
    const QJsonValue config = object.value(QLatin1String("config"));
    if (config.isObject())
        info.configJSON
            = QString::fromUtf8(QJsonDocument(config.toObject()).toJson(QJsonDocument::Compact));
    else if (config.isArray())
        info.configJSON
            = QString::fromUtf8(QJsonDocument(config.toArray()).toJson(QJsonDocument::Compact));
    if (info.provider.isEmpty() || info.wsUrl.isEmpty())
        throw VeskoAPIError::invalidResponse();
    return info;
}

QCoro::Task<IntegrationsList> WorkspaceAPI::fetchIntegrations(CancellationToken token)
{
    const HttpReply reply
        = co_await exchange(makeRequest(QStringLiteral("/api/integrations"), "GET", 30s), token);
    co_return readRecord<IntegrationsList>(checkServerError(reply));
}

QCoro::Task<QUrl> WorkspaceAPI::startConnect(QString provider, QString codeChallenge,
                                             CancellationToken token)
{
    APIRequest request = makeRequest(QStringLiteral("/api/integrations/connect"), "POST", 30s);
    request.setJsonBody(jsonBytes({ { "provider", provider },
                                    { "platform", kIntegrationsPlatform },
                                    { "codeChallenge", codeChallenge },
                                    { "redirectUri", kIntegrationsRedirectURI } }));
    const QUrl base = m_baseURL;
    const HttpReply reply = co_await exchange(std::move(request), token);
    const QJsonObject object = checkServerError(reply);
    const std::optional<QString> text = optionalString(object, QStringLiteral("url"));
    if (!text)
        throw VeskoAPIError::invalidResponse();
    const QUrl url(*text, QUrl::StrictMode);
    if (!isAcceptableAuthorisationURL(url, base))
        throw VeskoAPIError::invalidResponse();
    co_return url;
}

QCoro::Task<QList<ConnectedAccount>>
WorkspaceAPI::completeAccountConnect(QString result, QString codeVerifier, CancellationToken token)
{
    APIRequest request = makeRequest(QStringLiteral("/api/integrations/complete"), "POST", 30s);
    request.setJsonBody(jsonBytes({ { "result", result }, { "codeVerifier", codeVerifier } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readAccounts(checkServerError(reply));
}

QCoro::Task<QList<ConnectedAccount>> WorkspaceAPI::setDefaultAccount(QString id,
                                                                     CancellationToken token)
{
    APIRequest request = makeRequest(accountPath(id), "PATCH", 30s);
    request.setJsonBody(jsonBytes({ { "isDefault", true } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readAccounts(checkServerError(reply));
}

QCoro::Task<QList<ConnectedAccount>> WorkspaceAPI::disconnectAccount(QString id,
                                                                     CancellationToken token)
{
    const HttpReply reply = co_await exchange(makeRequest(accountPath(id), "DELETE", 30s), token);
    co_return readAccounts(checkServerError(reply));
}

QCoro::Task<QList<ToolConnection>>
WorkspaceAPI::completeToolConnect(QString result, QString codeVerifier, CancellationToken token)
{
    APIRequest request = makeRequest(QStringLiteral("/api/integrations/complete"), "POST", 30s);
    request.setJsonBody(jsonBytes({ { "result", result }, { "codeVerifier", codeVerifier } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readTools(checkServerError(reply));
}

QCoro::Task<ToolDirectory> WorkspaceAPI::fetchToolDirectory(QString connectionId,
                                                            CancellationToken token)
{
    const HttpReply reply = co_await exchange(
        makeRequest(toolPath(connectionId) + QStringLiteral("/directory"), "GET", 30s), token);
    co_return readRecord<ToolDirectory>(checkServerError(reply));
}

QCoro::Task<QList<ToolConnection>> WorkspaceAPI::setDefaultTool(QString id, CancellationToken token)
{
    APIRequest request = makeRequest(toolPath(id), "PATCH", 30s);
    request.setJsonBody(jsonBytes({ { "isDefault", true } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readTools(checkServerError(reply));
}

QCoro::Task<QList<ToolConnection>>
WorkspaceAPI::setToolDefaultTarget(QString id, std::optional<ToolTarget> target,
                                   CancellationToken token)
{
    APIRequest request = makeRequest(toolPath(id), "PATCH", 30s);
    request.setJsonBody(
        jsonBytes({ { "defaultTarget",
                      target ? QJsonValue(target->toJson()) : QJsonValue(QJsonValue::Null) } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readTools(checkServerError(reply));
}

QCoro::Task<QList<ToolConnection>> WorkspaceAPI::setToolAccess(QString id, ToolAccess access,
                                                               CancellationToken token)
{
    APIRequest request = makeRequest(toolPath(id), "PATCH", 30s);
    request.setJsonBody(jsonBytes({ { "access", toolAccessRawValue(access) } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readTools(checkServerError(reply));
}

QCoro::Task<QList<ToolConnection>> WorkspaceAPI::disconnectTool(QString id, CancellationToken token)
{
    const HttpReply reply = co_await exchange(makeRequest(toolPath(id), "DELETE", 30s), token);
    co_return readTools(checkServerError(reply));
}

QCoro::Task<DictationStreamInfo> WorkspaceAPI::startDictationStream(std::optional<QString> language,
                                                                    CancellationToken token)
{
    QJsonObject body;
    if (language && !language->isEmpty())
        body.insert(QLatin1String("language"), *language);
    APIRequest request = makeRequest(QStringLiteral("/api/dictate/stream"), "POST", 15s);
    request.setJsonBody(jsonBytes(body));
    const HttpReply reply = co_await exchange(std::move(request), token);
    checkStandardEnvelope(reply);
    co_return DictationStreamInfo::read(reply.body);
}

QCoro::Task<QString> WorkspaceAPI::transcribeDictation(QString filePath, QString language,
                                                       CancellationToken token)
{
    MultipartBody body;
    body.addField(QStringLiteral("language"), language);
    const QByteArray bytes = readWholeFile(filePath);
    body.addFile(QStringLiteral("audio"), QStringLiteral("dictation.m4a"),
                 QStringLiteral("audio/mp4"), bytes);
    APIRequest request = makeRequest(QStringLiteral("/api/dictate"), "POST", 120s);
    request.setHeader("Content-Type", body.contentType());
    request.body = body.finish();
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return optionalString(checkStandard(reply), QStringLiteral("text")).value_or(QString());
}

} // namespace vesko
