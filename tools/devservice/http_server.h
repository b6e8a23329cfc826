#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace vesko::devservice {

// One parsed request. Header names are lower-cased; the path is split into segments that are
// percent-decoded one by one, so an id sent as "a%2Fb" stays one segment.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;
    QStringList segments;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QByteArray cookie(const QByteArray &name) const;
    QString path() const { return QLatin1Char('/') + segments.join(QLatin1Char('/')); }
};

// The body of a reply written over time, as an event stream is: each piece goes out as it is
// written, until end(). Writing after the end, or once the client has gone, does nothing.
class HttpBodyStream
{
public:
    virtual ~HttpBodyStream() = default;
    virtual void write(const QByteArray &bytes) = 0;
    virtual void end() = 0;
    virtual bool isOpen() const = 0;
};

struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // A large body (note audio) is produced piece by piece as the socket drains instead of being
    // held whole: `bodyLength` bytes, read through `bodySource(offset, length)`.
    qint64 bodyLength = -1;
    std::function<QByteArray(qint64 offset, qint64 length)> bodySource;

    // A body written over time instead (chunked): called once the head is out, with the stream
    // to write to.
    std::function<void(std::shared_ptr<HttpBodyStream>)> stream;

    static HttpResponse json(int status, const QJsonObject &object);
    void setHeader(const QByteArray &name, const QByteArray &value);
};

// Hands the reply of one request back to its connection, now or later (the recording upload
// answers only once processing is done). Calling it a second time, or after the client went
// away, does nothing.
using HttpResponder = std::function<void(HttpResponse)>;
using HttpHandler = std::function<void(const HttpRequest &, HttpResponder)>;

// A small HTTP/1.1 server on loopback: keep-alive, Content-Length and chunked request bodies,
// "Expect: 100-continue", one request at a time per connection.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maximumBodySize = 512LL * 1024 * 1024;

    explicit HttpServer(HttpHandler handler, QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on 127.0.0.1 only; port 0 lets the system choose.
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    void acceptConnections();

    HttpHandler m_handler;
    QTcpServer *m_server;
};

} // namespace vesko::devservice
