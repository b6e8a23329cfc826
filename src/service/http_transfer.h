#pragma once

#include "platform/cancellation.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QNetworkAccessManager;

namespace vesko {

class Clock;

// Takes a reply's body as it arrives, in place of keeping it (TransferOptions::stream), at the
// pace of whoever reads it: a body of any length costs no more memory than the stream holds.
// Lives on the transfer's thread.
class BodyStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Each answer's status and headers, before any of its body (a redirect's too).
    virtual void begin(int status, const QList<QNetworkReply::RawHeaderPair> &headers) = 0;
    // Bytes of the body as they arrive. Returns how many it took: what it leaves waits in the
    // reply, whose buffer is capped so that the connection waits too, until ready() is
    // emitted; the idle time-out does not run meanwhile. -1 ends the transfer there, as though
    // the answer had ended (a body longer than asked for).
    virtual qint64 take(const char *data, qint64 size) = 0;
    // The answer ended; `rest` is what the reply still held of its body, taken whole (at most
    // the reply's capped buffer).
    virtual void end(const QByteArray &rest) = 0;

Q_SIGNALS:
    // There is room again for what take() left.
    void ready();
};

// One request ready to go: the Qt request with its headers, the method, the body and the time-out.
struct APIRequest
{
    QNetworkRequest request;
    QByteArray method = "GET";
    std::optional<QByteArray> body;
    // A body read as it is sent (a large file stays on disk), made afresh for every send so that
    // a retry or a redirect that keeps the body can start over. Takes the place of `body`.
    std::function<std::unique_ptr<QIODevice>()> bodyDevice;
    // Idle time-out: the longest wait for the next byte in either direction.
    std::chrono::milliseconds timeout { 30000 };
    // Cookie handling of this one request; off keeps stored cookies out and ignores Set-Cookie.
    bool handleCookies = true;

    QUrl url() const { return request.url(); }
    QByteArray header(const QByteArray &name) const { return request.rawHeader(name); }
    void setHeader(const QByteArray &name, const QByteArray &value)
    {
        request.setRawHeader(name, value);
    }
    void setJsonBody(QByteArray json)
    {
        body = std::move(json);
        setHeader("Content-Type", "application/json");
    }
};

// An HTTP reply: status, headers and the body (empty when it went to a sink).
struct HttpReply
{
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    // The header's value, or nothing when the reply has no such header.
    std::optional<QByteArray> header(const QByteArray &name) const;
    // The file name the reply suggests in its Content-Disposition, reduced to a base name.
    std::optional<QString> suggestedFileName() const;
};

struct TransferOptions
{
    Clock *clock = nullptr;
    // Ceiling of the whole transfer, whatever the idle time-out says; zero for none.
    std::chrono::milliseconds ceiling { 0 };
    // When set, the body is written here as it arrives instead of being kept in memory.
    QIODevice *sink = nullptr;
    // When set, the body goes here as it arrives, at the stream's pace, and the reply's body
    // stays empty; a stream that ends the transfer early makes it a success with what came.
    BodyStream *stream = nullptr;
    // Most bytes of a body kept in memory (neither sink nor stream); zero for no limit. A longer
    // body, or one announced longer, ends the transfer with VeskoAPIError::invalidResponse.
    qint64 bodyLimit = 0;
};

// Sends the request and waits for the whole reply. Redirects are followed here, at most ten,
// and the "Authorization" header is dropped when one leads to another origin (scheme, host,
// port) or from https to http. Throws TransferError for failures of the transfer (Qt's error or
// our own time-out) and CancellationError when `token` is cancelled; HTTP statuses are results,
// and a body past `options.bodyLimit` is VeskoAPIError::invalidResponse.
QCoro::Task<HttpReply> performTransfer(std::shared_ptr<QNetworkAccessManager> manager,
                                       APIRequest request, TransferOptions options,
                                       CancellationToken token);

// Applies the method-independent request settings (cache off, cookies as asked, redirects by hand).
void prepareRequest(APIRequest &request);

// True when both URLs have the same scheme, host and port (absent ports compare equal only
// with each other).
bool sameOrigin(const QUrl &a, const QUrl &b);

// The base name of a suggested file name: no folders, no "." or "..", no control characters.
std::optional<QString> baseFileName(const QString &suggested);

} // namespace vesko
