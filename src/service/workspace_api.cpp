#include "service/workspace_api.h"

#include "platform/clock.h"
#include "platform/logging.h"
#include "service/request_pipeline.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

VESKO_LOGGING_CATEGORY(lcWorkspaceAPI, "WorkspaceAPI")

namespace vesko {

namespace {

// The client's own manager keeps no cookies at all: none are sent, none are stored.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

WorkspaceAPI::WorkspaceAPI(const APIConfiguration &configuration, std::optional<QString> token,
                           Clock *clock, QObject *parent)
    : QObject(parent)
    , m_baseURL(configuration.baseURL)
    , m_token(std::move(token))
    , m_clock(clock ? clock : Clock::system())
{
    // Transfers keep the manager alive until they end, so the client may go away first.
    auto *manager = new QNetworkAccessManager();
    manager->setCookieJar(new NoCookieJar(manager));
    manager->setCache(nullptr);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_session = std::shared_ptr<QNetworkAccessManager>(
        manager, [](QNetworkAccessManager *m) { m->deleteLater(); });
}

WorkspaceAPI::~WorkspaceAPI() = default;

namespace {

// An id of "." or ".." would be read as a step along the path ("/api/notes/.." is "/api/"), and an
// empty one leaves an empty segment ("/api/notes/" is the list): the request would reach another
// resource than the one named. The paths of this client never hold such segments otherwise.
bool holdsUnnamedSegment(const QString &path)
{
    qsizetype end = path.size();
    for (const QChar stop : { QLatin1Char('?'), QLatin1Char('#') })
        if (const qsizetype at = path.indexOf(stop); at >= 0 && at < end)
            end = at;
    const QList<QStringView> segments = QStringView(path).left(end).split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // A path that starts with "/" has an empty first segment of its own.
        if (i == 0 && segments[i].isEmpty())
            continue;
        const QString segment = QUrl::fromPercentEncoding(segments[i].toUtf8());
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return true;
    }
    return false;
}

} // namespace

std::optional<QUrl> WorkspaceAPI::url(const QString &path) const
{
    const QUrl parsed(path, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.scheme().isEmpty())
        return parsed;
    if (!m_baseURL.isValid() || m_baseURL.isEmpty())
        return std::nullopt;
    if (holdsUnnamedSegment(path))
        return std::nullopt;
    const QUrl relative(path, QUrl::TolerantMode);
    if (!relative.isValid())
        return std::nullopt;
    const QUrl resolved = m_baseURL.resolved(relative);
    if (!resolved.isValid() || resolved.isEmpty())
        return std::nullopt;
    return resolved;
}

QHash<QByteArray, QByteArray> WorkspaceAPI::authHeaders() const
{
    if (!m_token || m_token->isEmpty())
        return {};
    return { { "Authorization", "Bearer " + m_token->toUtf8() } };
}

APIRequest WorkspaceAPI::makeRequest(const QString &path, const QByteArray &method,
                                     Seconds timeout) const
{
    const std::optional<QUrl> target = url(path);
    if (!target)
        throw VeskoAPIError::invalidConfiguration();
    APIRequest request;
    request.request.setUrl(*target);
    request.method = method;
    request.timeout = timeout;
    request.setHeader("Accept", "application/json");
    // A path may be an absolute URL the service handed out (an audio link); the token goes only
    // to the service's own origin.
    if (sameOrigin(*target, m_baseURL)) {
        const auto headers = authHeaders();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.setHeader(it.key(), it.value());
    }
    return request;
}

QCoro::Task<HttpReply> WorkspaceAPI::exchange(APIRequest request, CancellationToken token,
                                              QIODevice *sink, qint64 bodyLimit)
{
    TransferOptions options;
    options.clock = m_clock;
    options.ceiling = kResourceTimeout;
    options.sink = sink;
    options.bodyLimit = bodyLimit;
    const QByteArray method = request.method;
    const QString path = request.url().path();
    try {
        HttpReply reply = co_await performTransfer(m_session, std::move(request), options, token);
        if (!reply.isSuccess())
            qCDebug(lcWorkspaceAPI) << method << path << "answered" << reply.status;
        co_return reply;
    } catch (...) {
        rethrowMapped(std::current_exception());
    }
}

QCoro::Task<> WorkspaceAPI::send(QString path, QByteArray method, std::optional<QByteArray> body,
                                 Seconds timeout, CancellationToken token)
{
    APIRequest request = makeRequest(path, method, timeout);
    if (body)
        request.setJsonBody(*body);
    const HttpReply reply = co_await exchange(std::move(request), token);
    if (!reply.isSuccess())
        throw mapHTTPFailure(reply.status, reply.body);
    if (reply.body.isEmpty())
        co_return;
    const std::optional<Failure> failure = Failure::read(reply.body);
    if (failure && failure->success == false)
        throw VeskoAPIError::server(failure->error.value_or(kSomethingWentWrong));
}

} // namespace vesko
