#include "service/service_errors.h"

#include "platform/network_reachability.h"
#include "service/request_pipeline.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesko {

VeskoAPIError VeskoAPIError::http(int statusCode, const QString &message, bool fromService)
{
    VeskoAPIError error(Kind::http);
    error.m_statusCode = statusCode;
    error.m_message = message;
    error.m_fromService = fromService;
    return error;
}

bool VeskoAPIError::isRefusal() const
{
    switch (m_kind) {
    case Kind::http:
        // A gateway's 502 or 504 without the service's envelope says nothing of whether the
        // service behind it got the request.
        return m_statusCode < 500 || m_fromService;
    case Kind::server:
    case Kind::conflict:
    case Kind::unauthorized:
    case Kind::endpointUnavailable:
    case Kind::invalidConfiguration:
        return true;
    case Kind::unreachable:
    case Kind::invalidResponse:
    case Kind::offline:
    case Kind::timedOut:
    case Kind::network:
        return false;
    }
    return false;
}

VeskoAPIError VeskoAPIError::server(const QString &message)
{
    VeskoAPIError error(Kind::server);
    error.m_message = message;
    return error;
}

VeskoAPIError VeskoAPIError::conflict(const Note &note)
{
    VeskoAPIError error(Kind::conflict);
    error.m_note = std::make_shared<const Note>(note);
    return error;
}

VeskoAPIError VeskoAPIError::unreachable(const QString &server)
{
    VeskoAPIError error(Kind::unreachable);
    error.m_message = server;
    return error;
}

namespace {

const QString kNetworkText
    = QStringLiteral("Vesko could not be reached. Check your connection and try again.");

QString unreachableText(const QString &server)
{
    const QUrl url(server, QUrl::StrictMode);
    // The host as written, compared case for case: QUrl would lower-case it. "[::1]" is written
    // without its brackets, the form we compare with.
    const std::optional<WrittenOrigin> origin = writtenOrigin(server);
    const QString host = url.isValid() && origin ? origin->host : QString();
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
        || host == QLatin1String("::1"))
        return QStringLiteral("The local Vesko server at ") + server
            + QStringLiteral(" isn’t running. Start the local web application, or build without "
                             "the local server setting to use Vesko’s own service.");
    return kNetworkText;
}

} // namespace

QString VeskoAPIError::errorDescription() const
{
    switch (m_kind) {
    case Kind::http:
    case Kind::server:
        return m_message;
    case Kind::conflict:
        return QStringLiteral("This note was changed on another device.");
    case Kind::unreachable:
        return unreachableText(m_message);
    case Kind::invalidConfiguration:
        return QStringLiteral("Vesko’s server address is not configured correctly.");
    case Kind::invalidResponse:
        return QStringLiteral("Vesko returned an unexpected response. Please try again.");
    case Kind::offline:
        return QStringLiteral("You appear to be offline. Reconnect and try again.");
    case Kind::timedOut:
        return QStringLiteral("The request took too long. Please try again.");
    case Kind::network:
        return kNetworkText;
    case Kind::unauthorized:
        return QStringLiteral("Please sign in to continue.");
    case Kind::endpointUnavailable:
        return QStringLiteral("This feature needs a newer Vesko server.");
    }
    return kNetworkText;
}

const char *VeskoAPIError::what() const noexcept
{
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}

bool VeskoAPIError::operator==(const VeskoAPIError &other) const
{
    if (m_kind != other.m_kind || m_statusCode != other.m_statusCode
        || m_message != other.m_message)
        return false;
    if (!m_note || !other.m_note)
        return !m_note && !other.m_note;
    return *m_note == *other.m_note;
}

const char *VeskoServerError::what() const noexcept
{
    m_what = message.toUtf8();
    return m_what.constData();
}

bool isOfflineNow()
{
    return NetworkReachability::current() == NetworkReachability::State::Offline;
}

TransportFailure transportFailure(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::OperationCanceledError:
        return TransportFailure::cancelled;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return TransportFailure::notConnected;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return TransportFailure::connectionLost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportFailure::timedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return TransportFailure::cannotConnect;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return TransportFailure::cannotFindHost;
    default:
        return TransportFailure::other;
    }
}

std::optional<Failure> Failure::read(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Failure failure;
    const QJsonValue success = object.value(QLatin1String("success"));
    if (success.isBool())
        failure.success = success.toBool();
    else if (!success.isUndefined() && !success.isNull())
        return std::nullopt;
    for (const auto &[key, member] :
         { std::pair { "error", &failure.error }, std::pair { "code", &failure.code } }) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            *member = value.toString();
        else if (!value.isUndefined() && !value.isNull())
            return std::nullopt;
    }
    const QJsonValue note = object.value(QLatin1String("note"));
    if (!note.isUndefined() && !note.isNull()) {
        std::optional<Note> read = Note::fromJson(note);
        if (!read)
            return std::nullopt;
        failure.note = std::make_shared<const Note>(std::move(*read));
    }
    return failure;
}

std::exception_ptr mapTransportError(std::exception_ptr error)
{
    if (!error)
        return error;
    try {
        std::rethrow_exception(error);
    } catch (const TransferError &transfer) {
        if (transfer.ownTimeout)
            return std::make_exception_ptr(VeskoAPIError::timedOut());
        switch (transportFailure(transfer.code)) {
        case TransportFailure::cancelled:
            return std::make_exception_ptr(CancellationError());
        case TransportFailure::connectionLost:
            return std::make_exception_ptr(VeskoAPIError::offline());
        case TransportFailure::timedOut:
            return std::make_exception_ptr(VeskoAPIError::timedOut());
        // The account's client only talks to the service the account signed in with, which
        // answered then: a host that cannot be found or a connection refused now is no route
        // to it, which is how Linux reports a missing network. Unlike a connection lost on the
        // way, none of these let a byte of the request out.
        case TransportFailure::notConnected:
        case TransportFailure::cannotConnect:
        case TransportFailure::cannotFindHost:
            return std::make_exception_ptr(transfer.mayHaveLeft ? VeskoAPIError::offline()
                                                                : VeskoAPIError::offlineUnsent());
        case TransportFailure::other:
            return std::make_exception_ptr(isOfflineNow() ? VeskoAPIError::offline()
                                                          : VeskoAPIError::network());
        }
    } catch (...) {
    }
    return error;
}

void rethrowMapped(std::exception_ptr error)
{
    std::rethrow_exception(mapTransportError(std::move(error)));
}

VeskoAPIError mapHTTPFailure(int status, const QByteArray &body)
{
    const std::optional<Failure> failure = Failure::read(body);
    if (status == 401)
        return VeskoAPIError::unauthorized();
    if (status == 409 && failure && failure->code == QLatin1String("version_conflict")
        && failure->note)
        return VeskoAPIError::conflict(*failure->note);
    return VeskoAPIError::http(
        status, failure && failure->error ? *failure->error : kTemporarilyUnavailable,
        failure.has_value());
}

std::exception_ptr serverError(int status, const QByteArray &body)
{
    const std::optional<Failure> failure = Failure::read(body);
    if (status == 401)
        return std::make_exception_ptr(VeskoAPIError::unauthorized());
    if (status >= 200 && status <= 299) {
        if (!failure || failure->success != false)
            return nullptr;
        return std::make_exception_ptr(
            VeskoServerError(status, failure->code, failure->error.value_or(kSomethingWentWrong)));
    }
    return std::make_exception_ptr(
        VeskoServerError(status, failure ? failure->code : std::nullopt,
                         failure && failure->error ? *failure->error : kTemporarilyUnavailable));
}

bool isCancellation(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace vesko
