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
};

// Sends the request and waits for the whole reply. Redirects are followed here, at most ten,
// and the "Authorization" header is dropped when one leads to another origin (scheme, host,
// port) or from https to http. Throws TransferError for failures of the transfer (Qt's error or
// our own time-out) and CancellationError when `token` is cancelled; HTTP statuses are results.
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
