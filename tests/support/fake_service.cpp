#include "fake_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace vesko::test {

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeReply FakeReply::json(int status, const QJsonValue &body)
{
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare scalar: wrap and cut, QJsonDocument only writes containers.
        bytes = QJsonDocument(QJsonArray { body }).toJson(QJsonDocument::Compact);
        bytes = bytes.mid(1, bytes.size() - 2);
    }
    return text(status, bytes, "application/json");
}

FakeReply FakeReply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeReply reply;
    reply.status = status;
    if (!contentType.isEmpty())
        reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    reply.chunks.append(Chunk { body, std::chrono::milliseconds(0) });
    return reply;
}

FakeReply FakeReply::ranged(const QByteArray &body, const RecordedRequest &request,
                            const QByteArray &contentType)
{
    static const QRegularExpression range(QStringLiteral(R"(bytes=(\d+)-(\d*))"));
    const auto match = range.match(QString::fromLatin1(request.header("Range")));
    if (!match.hasMatch())
        return text(200, body, contentType).withHeader("Accept-Ranges", "bytes");
    const qint64 first = match.captured(1).toLongLong();
    if (first >= body.size())
        return text(416, {}, contentType)
            .withHeader("Content-Range", "bytes */" + QByteArray::number(body.size()));
    qint64 last = match.captured(2).isEmpty() ? body.size() - 1 : match.captured(2).toLongLong();
    last = std::min<qint64>(last, body.size() - 1);
    return text(206, body.mid(first, last - first + 1), contentType)
        .withHeader("Accept-Ranges", "bytes")
        .withHeader("Content-Range",
                    "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                        + QByteArray::number(body.size()));
}

void LiveBody::write(const QByteArray &bytes)
{
    if (m_socket) {
        m_socket->write(bytes);
        m_socket->flush();
    }
}

void LiveBody::end()
{
    if (m_socket) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
}

void LiveBody::drop()
{
    if (m_socket)
        m_socket->abort();
}

bool LiveBody::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

qint64 LiveBody::bytesToWrite() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

FakeReply FakeReply::liveEvents(std::shared_ptr<LiveBody> body, const QList<QByteArray> &pieces)
{
    FakeReply reply = events(pieces);
    reply.live = std::move(body);
    return reply;
}

FakeReply FakeReply::empty(int status)
{
    FakeReply reply;
    reply.status = status;
    return reply;
}

FakeReply FakeReply::events(const QList<QByteArray> &pieces, std::chrono::milliseconds gap,
                            const QByteArray &contentType)
{
    FakeReply reply;
    reply.status = 200;
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    reply.headers.append(std::pair<QByteArray, QByteArray>("Cache-Control", "no-cache"));
    reply.closeDelimited = true;
    for (const QByteArray &piece : pieces)
        reply.chunks.append(Chunk { piece, gap });
    return reply;
}

FakeReply FakeReply::stall()
{
    FakeReply reply;
    reply.stallBeforeHead = true;
    return reply;
}

FakeReply FakeReply::raw(const QByteArray &bytes)
{
    FakeReply reply;
    reply.rawBytes = bytes;
    return reply;
}

FakeReply FakeReply::dropMidBody(const QByteArray &partial, int announcedLength)
{
    FakeReply reply;
    reply.status = 200;
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    reply.headers.append(
        std::pair<QByteArray, QByteArray>("Content-Length", QByteArray::number(announcedLength)));
    reply.chunks.append(Chunk { partial, std::chrono::milliseconds(0) });
    reply.dropAfterChunks = true;
    return reply;
}

FakeReply &FakeReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(std::pair<QByteArray, QByteArray>(name, value));
    return *this;
}

struct FakeService::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false; // a reply is being written; further requests wait in the buffer
};

FakeService::FakeService(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    qRegisterMetaType<vesko::test::RecordedRequest>();
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the fake service cannot listen: "
                      << m_server->errorString().toStdString();
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
}

void FakeService::setRefusingConnections(bool refusing)
{
    if (m_refusing == refusing)
        return;
    m_refusing = refusing;
    if (refusing) {
        m_server->close();
        for (Connection *connection : std::as_const(m_connections)) {
            if (connection->socket)
                connection->socket->abort();
        }
        return;
    }
    if (!m_server->listen(QHostAddress::LocalHost, m_port))
        ADD_FAILURE() << "the fake service cannot listen again on its port: "
                      << m_server->errorString().toStdString();
}

FakeService::~FakeService()
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->socket)
            connection->socket->abort();
        delete connection;
    }
}

quint16 FakeService::port() const
{
    return m_port;
}

QUrl FakeService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeService::on(const QByteArray &method, const QByteArray &path, FakeReply reply)
{
    on(method, path, [reply](const RecordedRequest &) { return reply; });
}

void FakeService::on(const QByteArray &method, const QByteArray &path, Handler handler)
{
    m_routes.insert(method + ' ' + path, std::move(handler));
}

void FakeService::otherwise(Handler handler)
{
    m_otherwise = std::move(handler);
}

const RecordedRequest &FakeService::last() const
{
    static const RecordedRequest none;
    if (m_requests.isEmpty()) {
        ADD_FAILURE() << "the fake service received no request";
        return none;
    }
    return m_requests.last();
}

bool FakeService::waitForRequests(int count, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return m_requests.size() >= count;
}

int FakeService::openConnections() const
{
    int open = 0;
    for (const Connection *connection : m_connections)
        if (connection->socket && connection->socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

bool FakeService::waitForNoConnections(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (openConnections() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return openConnections() == 0;
}

void FakeService::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new Connection { socket, {}, false };
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, connection] { onReadyRead(connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeService::onReadyRead(Connection *connection)
{
    if (!connection->socket)
        return;
    connection->buffer.append(connection->socket->readAll());
    while (!connection->busy) {
        const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const qsizetype question = request.target.indexOf('?');
        request.path = question < 0 ? request.target : request.target.left(question);
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append(std::pair<QByteArray, QByteArray>(name, value));
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (connection->buffer.size() < headEnd + 4 + length)
            return;
        request.body = connection->buffer.mid(headEnd + 4, length);
        connection->buffer.remove(0, headEnd + 4 + length);
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        answer(connection, request);
    }
}

FakeService::Handler FakeService::handlerFor(const RecordedRequest &request) const
{
    const auto route = m_routes.constFind(request.method + ' ' + request.path);
    if (route != m_routes.constEnd())
        return route.value();
    if (m_otherwise)
        return m_otherwise;
    return [](const RecordedRequest &) { return FakeReply::json(404, QJsonObject()); };
}

void FakeService::answer(Connection *connection, const RecordedRequest &request)
{
    const FakeReply reply = handlerFor(request)(request);
    QTcpSocket *socket = connection->socket;
    if (reply.stallBeforeHead) {
        connection->busy = true;
        return;
    }
    if (reply.rawBytes) {
        connection->busy = true;
        socket->write(*reply.rawBytes);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    QByteArray body;
    for (const auto &chunk : reply.chunks)
        body.append(chunk.bytes);
    const bool streamed = reply.closeDelimited || reply.dropAfterChunks || reply.stallAfterHead
        || std::any_of(reply.chunks.cbegin(), reply.chunks.cend(),
                       [](const auto &chunk) { return chunk.delay.count() > 0; });
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (reply.closeDelimited || reply.stallAfterHead || reply.live)
        head += "Connection: close\r\n";
    else if (!hasLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (reply.live) {
        connection->busy = true;
        socket->write(body);
        socket->flush();
        reply.live->m_socket = socket;
        return;
    }
    if (reply.stallAfterHead) {
        connection->busy = true;
        return;
    }
    if (!streamed) {
        socket->write(body);
        return;
    }
    connection->busy = true;
    writeChunks(connection, std::make_shared<QList<FakeReply::Chunk>>(reply.chunks),
                reply.dropAfterChunks, reply.closeDelimited);
}

void FakeService::writeChunks(Connection *connection,
                              std::shared_ptr<QList<FakeReply::Chunk>> chunks, bool dropAfter,
                              bool closeAfter)
{
    QPointer<QTcpSocket> guard(connection->socket);
    if (!guard)
        return;
    if (chunks->isEmpty()) {
        guard->flush();
        if (dropAfter) {
            guard->abort();
        } else if (closeAfter) {
            guard->disconnectFromHost();
        } else {
            connection->busy = false;
            onReadyRead(connection);
        }
        return;
    }
    const FakeReply::Chunk chunk = chunks->takeFirst();
    // Connections live as long as the service, so the timer's context keeps `connection` valid.
    QTimer::singleShot(chunk.delay, this,
                       [this, connection, guard, chunk, chunks, dropAfter, closeAfter] {
                           if (!guard)
                               return;
                           guard->write(chunk.bytes);
                           guard->flush();
                           writeChunks(connection, chunks, dropAfter, closeAfter);
                       });
}

} // namespace vesko::test
