/*
 * Serves HTTP/1.x on loopback: HttpServer accepts sockets and gives each to an HttpConnection,
 * which parses requests, calls the handler and writes the reply. Bytes collect in m_buffer, and
 * process() moves through the stages head, body or chunks, then waiting. The handler may answer at
 * once or later, through a responder tied to the exchange number; the reply is a byte array, a
 * source pulled in pieces or a chunked stream. finishExchange() then closes the connection or
 * returns to the head stage, so requests already in the buffer are taken in order.
 */
#include "http_server.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

namespace vesko::devservice {

namespace {

constexpr qsizetype maximumHeadSize = 64 * 1024;
constexpr qint64 bodyChunkSize = 256 * 1024;
// From this many unsent bytes on, pumpBody() stops reading the source and waits for bytesWritten,
// so a large body isn't held in memory whole.
constexpr qint64 socketHighWater = 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Status";
    }
}

HttpResponse plainError(int status, const char *message)
{
    return HttpResponse::json(status,
                              { { QStringLiteral("success"), false },
                                { QStringLiteral("error"), QString::fromUtf8(message) } });
}

} // namespace

// Splits at the first '=' only, so a value such as "a=b" stays whole. If a name comes twice the
// first wins; a missing one gives an empty array.
QByteArray HttpRequest::cookie(const QByteArray &name) const
{
    const QList<QByteArray> pairs = header("cookie").split(';');
    for (const QByteArray &pair : pairs) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        if (pair.left(equals).trimmed() == name)
            return pair.mid(equals + 1).trimmed();
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QJsonObject &object)
{
    HttpResponse response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    response.setHeader("Content-Type", "application/json; charset=utf-8");
    return response;
}

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Header names are case-insensitive in HTTP, so "content-type" replaces "Content-Type" instead
    // of joining it. This also means that a second "Set-Cookie" overwrites the first.
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({ name, value });
}

// One client connection: reads requests one after the other and writes each reply before it
// looks at the next request, so replies never overtake each other.
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, const HttpHandler &handler, QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_handler(handler)
    {
        // The socket becomes a child, so it dies with the connection, which deletes itself once
        // the socket disconnects.
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pumpBody);
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Bytes may have arrived before readyRead was connected, and no new signal would announce
        // them.
        readAvailable();
    }

private:
    // Head leads to Body or Chunked, and either leads to Waiting until the reply is done, then
    // back to Head. Input that arrives while waiting stays in m_buffer.
    enum class Stage { Head, Body, Chunked, Waiting };

    void readAvailable()
    {
        m_buffer.append(m_socket->readAll());
        // Requests sent ahead pile up here while a reply is pending, so the buffer has its own
        // cap: one head and one full body, with 64 KiB to spare.
        if (m_buffer.size() > maximumHeadSize + HttpServer::maximumBodySize + 64 * 1024) {
            fail(413, "The request is too large.");
            return;
        }
        process();
    }

    void process()
    {
        // Each reader returns true after it has consumed input or moved the stage, and false when
        // it needs more bytes or has failed, so one call can take several requests from the
        // buffer.
        while (!m_closing && m_stage != Stage::Waiting) {
            bool progressed = false;
            switch (m_stage) {
            case Stage::Head:
                progressed = readHead();
                break;
            case Stage::Body:
                progressed = readBody();
                break;
            case Stage::Chunked:
                progressed = readChunk();
                break;
            case Stage::Waiting:
                break;
            }
            if (!progressed)
                return;
        }
    }

    bool readHead()
    {
        // Blank lines before a request line are tolerated, as the protocol asks.
        while (m_buffer.startsWith("\r\n"))
            m_buffer.remove(0, 2);
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // Without this, a client that never ends its headers would be buffered up to the
            // larger cap in readAvailable().
            if (m_buffer.size() > maximumHeadSize)
                fail(431, "The request headers are too large.");
            return false;
        }
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);

        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")
            || !requestLine[1].startsWith('/')) {
            fail(400, "The request line is malformed.");
            return false;
        }
        m_request = HttpRequest();
        m_request.method = requestLine[0];
        m_request.target = requestLine[1];
        const bool http10 = requestLine[2] == "HTTP/1.0";

        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                fail(400, "A request header is malformed.");
                return false;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // A repeated header is joined into one value, with "; " for cookies so that cookie()
            // can split them. Two Content-Length lines become "5, 5", which fails the number check
            // below.
            auto existing = m_request.headers.find(name);
            if (existing == m_request.headers.end())
                m_request.headers.insert(name, value);
            else
                existing.value() += (name == "cookie" ? "; " : ", ") + value;
        }

        const QByteArray target = m_request.target;
        const qsizetype question = target.indexOf('?');
        const QByteArray rawPath = question < 0 ? target : target.left(question);
        if (question >= 0)
            m_request.query = QUrlQuery(QString::fromUtf8(target.mid(question + 1)));
        // The path is split before percent-decoding, so an encoded slash stays inside its segment:
        // "/api/notes/a%2Fb" gives "api", "notes" and "a/b". Empty pieces are dropped, so doubled
        // or trailing slashes make no difference.
        const QList<QByteArray> rawSegments = rawPath.split('/');
        for (const QByteArray &segment : rawSegments) {
            if (!segment.isEmpty())
                m_request.segments.append(
                    QString::fromUtf8(QByteArray::fromPercentEncoding(segment)));
        }

        const QByteArray connection = m_request.header("connection").toLower();
        // HTTP/1.0 closes unless asked to stay open; 1.1 stays open unless asked to close.
        m_keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");

        // Chunked framing takes precedence, and a Content-Length sent with it is ignored.
        if (m_request.header("transfer-encoding").toLower().contains("chunked")) {
            m_stage = Stage::Chunked;
        } else {
            bool ok = true;
            const QByteArray lengthText = m_request.header("content-length");
            m_bodyLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
            if (!ok || m_bodyLength < 0) {
                fail(400, "The Content-Length header is malformed.");
                return false;
            }
            if (m_bodyLength > HttpServer::maximumBodySize) {
                fail(413, "The request is too large.");
                return false;
            }
            m_stage = Stage::Body;
        }
        // The client may be holding its body back until it gets this. It comes after the
        // Content-Length checks, so a body announced as too large is refused before it is asked
        // for.
        if (m_request.header("expect").toLower() == "100-continue")
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        return true;
    }

    bool readBody()
    {
        if (m_buffer.size() < m_bodyLength)
            return false;
        m_request.body = m_buffer.left(m_bodyLength);
        m_buffer.remove(0, m_bodyLength);
        dispatch();
        return true;
    }

    bool readChunk()
    {
        const qsizetype lineEnd = m_buffer.indexOf("\r\n");
        if (lineEnd < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal and may be followed by extensions after ';', which are dropped:
        // "1a;x=1" means 26 bytes.
        const qint64 size = m_buffer.left(lineEnd).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            fail(400, "A chunk of the request body is malformed.");
            return false;
        }
        if (m_request.body.size() + size > HttpServer::maximumBodySize) {
            fail(413, "The request is too large.");
            return false;
        }
        if (size == 0) {
            // The last chunk; trailers, if any, end with an empty line and are ignored.
            const qsizetype trailerEnd = m_buffer.indexOf("\r\n\r\n", lineEnd);
            // The search began at the size line's own line break, so a body with no trailers,
            // "0\r\n\r\n", matches too.
            if (trailerEnd < 0)
                return false;
            m_buffer.remove(0, trailerEnd + 4);
            dispatch();
            return true;
        }
        // For "5\r\nhello\r\n" lineEnd is 1, so 1 + 2 + 5 + 2 = 10 bytes must be there. Until then
        // nothing is consumed, and the size line is parsed again next time.
        if (m_buffer.size() < lineEnd + 2 + size + 2)
            return false;
        m_request.body.append(m_buffer.mid(lineEnd + 2, size));
        m_buffer.remove(0, lineEnd + 2 + size + 2);
        return true;
    }

    void dispatch()
    {
        // The stage is set before the handler runs, since it may answer within this call and
        // respond() accepts a reply only while waiting.
        m_stage = Stage::Waiting;
        const quint64 exchange = ++m_exchange;
        QPointer<HttpConnection> self(this);
        // Copies of the responder share this flag, so only the first answer counts; self turns
        // null when the connection is gone, and a late answer then does nothing.
        auto answered = std::make_shared<bool>(false);
        HttpResponder responder = [self, exchange, answered](HttpResponse response) {
            if (*answered || !self)
                return;
            *answered = true;
            self->respond(exchange, std::move(response));
        };
        m_handler(m_request, std::move(responder));
    }

    void respond(quint64 exchange, HttpResponse response)
    {
        if (exchange != m_exchange || m_stage != Stage::Waiting || m_closing)
            return;
        if (response.stream) {
            respondStreamed(exchange, std::move(response));
            return;
        }
        const qint64 length = response.bodySource ? response.bodyLength : response.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
        for (const auto &header : std::as_const(response.headers))
            head += header.first + ": " + header.second + "\r\n";
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        head += "Cache-Control: no-store\r\n";
        head += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        head += "\r\n";
        m_socket->write(head);
        // The headers, Content-Length included, describe the body that is left out here.
        if (m_request.method == "HEAD") {
            finishExchange();
            return;
        }
        if (!response.bodySource) {
            m_socket->write(response.body);
            finishExchange();
            return;
        }
        m_source = std::move(response.bodySource);
        m_sourceOffset = 0;
        m_sourceLength = length;
        pumpBody();
    }

    // The head at once, then the body in chunks as the stream writes it.
    class ChunkedStream : public HttpBodyStream
    {
    public:
        ChunkedStream(HttpConnection *connection, quint64 exchange)
            : m_connection(connection)
            , m_exchange(exchange)
        {
        }
        bool isOpen() const override
        {
            // The exchange number keeps a stream from writing into the reply of a later request;
            // m_ended covers the time before that request is dispatched.
            return m_connection && !m_ended && m_connection->m_exchange == m_exchange
                && !m_connection->m_closing;
        }
        void write(const QByteArray &bytes) override
        {
            // An empty chunk would be written with size 0, which marks the end of the body.
            if (!isOpen() || bytes.isEmpty())
                return;
            m_connection->m_socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes
                                          + "\r\n");
        }
        void end() override
        {
            if (!isOpen())
                return;
            m_ended = true;
            m_connection->m_socket->write("0\r\n\r\n");
            m_connection->finishExchange();
        }

    private:
        QPointer<HttpConnection> m_connection;
        quint64 m_exchange;
        bool m_ended = false;
    };

    void respondStreamed(quint64 exchange, HttpResponse response)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
        for (const auto &header : std::as_const(response.headers))
            head += header.first + ": " + header.second + "\r\n";
        head += "Transfer-Encoding: chunked\r\nCache-Control: no-store\r\n";
        head += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        head += "\r\n";
        m_socket->write(head);
        // The stage stays Waiting until end() is called, so the connection takes no further
        // request before then.
        response.stream(std::make_shared<ChunkedStream>(this, exchange));
    }

    void pumpBody()
    {
        if (!m_source)
            return;
        // A body of 600 KiB goes out as 256, 256 and 88 KiB. When the loop stops at the high-water
        // mark, bytesWritten calls pumpBody() again to go on from m_sourceOffset.
        while (m_sourceOffset < m_sourceLength && m_socket->bytesToWrite() < socketHighWater) {
            const qint64 length = std::min(bodyChunkSize, m_sourceLength - m_sourceOffset);
            const QByteArray chunk = m_source(m_sourceOffset, length);
            if (chunk.size() != length) {
                // The producer could not deliver what the headers promised; closing is the only
                // honest end of such a reply.
                m_source = nullptr;
                m_closing = true;
                m_socket->disconnectFromHost();
                return;
            }
            m_socket->write(chunk);
            m_sourceOffset += length;
        }
        if (m_sourceOffset >= m_sourceLength) {
            // Cleared first, so that bytesWritten signals still to come find no source and don't
            // finish the exchange twice.
            m_source = nullptr;
            finishExchange();
        }
    }

    void finishExchange()
    {
        // m_request stays as it is: a handler that answered at once may still hold it. The next
        // request replaces it.
        if (!m_keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        m_stage = Stage::Head;
        // Queued so that a handler answering at once returns before the next request overwrites
        // m_request. The call is needed at all because bytes already buffered raise no new
        // readyRead.
        QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
    }

    void fail(int status, const char *message)
    {
        if (m_closing)
            return;
        const HttpResponse response = plainError(status, message);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
            + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        m_socket->write(head + response.body);
        // Where the next request starts is unknown after a parse error, so the rest of the input
        // is thrown away. disconnectFromHost() still sends what was written, so the error goes out
        // before the socket closes.
        m_closing = true;
        m_buffer.clear();
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    HttpHandler m_handler;
    QByteArray m_buffer;
    Stage m_stage = Stage::Head;
    HttpRequest m_request;
    qint64 m_bodyLength = 0;
    bool m_keepAlive = true;
    bool m_closing = false;
    quint64 m_exchange = 0;
    std::function<QByteArray(qint64, qint64)> m_source;
    qint64 m_sourceOffset = 0;
    qint64 m_sourceLength = 0;
};

HttpServer::HttpServer(HttpHandler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(quint16 port)
{
    // Port 0 lets the system choose a free one, which port() then reports.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

QString HttpServer::errorString() const
{
    return m_server->errorString();
}

void HttpServer::acceptConnections()
{
    // One signal can stand for several waiting sockets, so all are taken. Each connection is a
    // child of the server and is deleted with it at the latest.
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        new HttpConnection(socket, m_handler, this);
}

} // namespace vesko::devservice
