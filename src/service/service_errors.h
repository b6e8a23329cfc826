#pragma once

#include "model/note_record.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

namespace vesko {

// The error of every call of the account's service client, with the sentence the user reads.
class VeskoAPIError : public std::exception
{
public:
    enum class Kind {
        http,
        server,
        conflict,
        unreachable,
        invalidConfiguration,
        invalidResponse,
        offline,
        timedOut,
        network,
        unauthorized,
        endpointUnavailable,
    };

    // `fromService`: the reply carried the service's own error envelope, so the service itself
    // turned the request down rather than something on the way.
    static VeskoAPIError http(int statusCode, const QString &message, bool fromService = false);
    static VeskoAPIError server(const QString &message);
    static VeskoAPIError conflict(const Note &note);
    static VeskoAPIError unreachable(const QString &server);
    static VeskoAPIError invalidConfiguration()
    {
        return VeskoAPIError(Kind::invalidConfiguration);
    }
    static VeskoAPIError invalidResponse() { return VeskoAPIError(Kind::invalidResponse); }
    static VeskoAPIError offline() { return VeskoAPIError(Kind::offline); }
    // Offline before the request could leave this machine: no network, the host not found, the
    // connection refused. Nothing of it reached the service.
    static VeskoAPIError offlineUnsent()
    {
        VeskoAPIError error(Kind::offline);
        error.m_neverSent = true;
        return error;
    }
    static VeskoAPIError timedOut() { return VeskoAPIError(Kind::timedOut); }
    static VeskoAPIError network() { return VeskoAPIError(Kind::network); }
    static VeskoAPIError unauthorized() { return VeskoAPIError(Kind::unauthorized); }
    static VeskoAPIError endpointUnavailable() { return VeskoAPIError(Kind::endpointUnavailable); }

    Kind kind() const { return m_kind; }
    // `http` only.
    int statusCode() const { return m_statusCode; }
    // `http` and `server`: the service's text.
    QString message() const { return m_message; }
    // Whether the service answered that it did not carry the request out: a refusal it made
    // itself (a status below 500, or any status with its error envelope, a rejected session, a
    // conflict). A request that failed otherwise may have been carried out before its answer
    // was lost.
    bool isRefusal() const;
    // Whether the request provably never left this machine (see `offlineUnsent`); such a
    // request is no write of unknown fate. Not part of equality.
    bool wasNeverSent() const { return m_neverSent; }
    // `unreachable` only: the base URL that could not be reached.
    QString server() const { return m_message; }
    // `conflict` only: the service's current copy of the note.
    const Note *note() const { return m_note.get(); }

    QString errorDescription() const;
    const char *what() const noexcept override;

    bool operator==(const VeskoAPIError &other) const;

private:
    explicit VeskoAPIError(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    int m_statusCode = 0;
    bool m_fromService = false;
    bool m_neverSent = false;
    QString m_message;
    std::shared_ptr<const Note> m_note;
    mutable QByteArray m_what;
};

// A failure that carries the service's own status and code: the integration operations, the Act
// execution and attachment upload, and the account deletion report their failures in it.
class VeskoServerError : public std::exception
{
public:
    VeskoServerError(int status, std::optional<QString> code, QString message)
        : status(status)
        , code(std::move(code))
        , message(std::move(message))
    {
    }

    int status;
    std::optional<QString> code;
    QString message;

    QString errorDescription() const { return message; }
    const char *what() const noexcept override;
    bool operator==(const VeskoServerError &other) const
    {
        return status == other.status && code == other.code && message == other.message;
    }

private:
    mutable QByteArray m_what;
};

// The calling task was cancelled. Callers treat it as silent.
class CancellationError : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// Whether a task ended because it was cancelled (a null error is not a cancellation).
bool isCancellation(const std::exception_ptr &error);

// A local file could not be read or moved; nothing was sent.
class FileError : public std::exception
{
public:
    FileError(QString path, QString reason)
        : path(std::move(path))
        , reason(std::move(reason))
    {
    }
    QString path;
    QString reason;
    const char *what() const noexcept override { return "file error"; }
};

// What the transfer itself reported, before it is mapped: Qt's network error, or our own time-out.
class TransferError : public std::exception
{
public:
    explicit TransferError(QNetworkReply::NetworkError code, bool ownTimeout = false,
                           bool mayHaveLeft = true)
        : code(code)
        , ownTimeout(ownTimeout)
        , mayHaveLeft(mayHaveLeft)
    {
    }
    QNetworkReply::NetworkError code;
    bool ownTimeout;
    // False only where it is known that no try of the request was sent: the network layer tries
    // again by itself on a connection that closed under a request, and the error of the last try
    // (a refused connection, say) says nothing of the first.
    bool mayHaveLeft;
    const char *what() const noexcept override { return "transfer error"; }
};

// The one table from Qt's network errors to the failures the client tells apart.
enum class TransportFailure {
    cancelled,
    notConnected,
    connectionLost,
    timedOut,
    cannotConnect,
    cannotFindHost,
    other,
};
TransportFailure transportFailure(QNetworkReply::NetworkError code);
// The system's reachability service says this computer has no network.
bool isOfflineNow();

// The service's error envelope {success, error, code, note}. Present in failed replies and,
// with "success" false, inside 2xx replies.
struct Failure
{
    std::optional<bool> success;
    std::optional<QString> error;
    std::optional<QString> code;
    std::shared_ptr<const Note> note;

    // Nothing when the body is no JSON object or a member has the wrong type.
    static std::optional<Failure> read(const QByteArray &body);
};

inline const QString kSomethingWentWrong
    = QStringLiteral("Something went wrong. Please try again.");
inline const QString kTemporarilyUnavailable
    = QStringLiteral("Vesko is temporarily unavailable. Please try again.");

// Sorts any error of a call: our own errors and cancellations pass unchanged, transfer errors
// become offline, timedOut, network or a cancellation.
std::exception_ptr mapTransportError(std::exception_ptr error);
[[noreturn]] void rethrowMapped(std::exception_ptr error);

// The error of a non-2xx reply.
VeskoAPIError mapHTTPFailure(int status, const QByteArray &body);

// The check of the operations that report VeskoServerError; nothing when the reply is good.
std::exception_ptr serverError(int status, const QByteArray &body);

} // namespace vesko
