#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace vesko::test {

// One request as the fake service received it, byte for byte.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // path and query exactly as sent, still percent-encoded
    QByteArray path; // the target before "?"
    QByteArray query; // the target after "?", empty when there is none
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order sent
    QByteArray body;

    bool hasHeader(const QByteArray &name) const;
    // The first header of that name (case-blind); empty when absent.
    QByteArray header(const QByteArray &name) const;
    // The body read as a JSON object (an empty object when it is none).
    QJsonObject json() const;
};

// The rest of a reply that the test writes while it runs: bytes when the test says, then the
// end (the connection closes) or a drop (it is cut). Bound to its connection once answered.
class LiveBody
{
public:
    void write(const QByteArray &bytes);
    void end();
    void drop();
    // The reply has been answered and its connection is still open.
    bool isOpen() const;
    // What was written and still waits to go out.
    qint64 bytesToWrite() const;

private:
    friend class FakeService;
    QPointer<QTcpSocket> m_socket;
};

// What the fake service answers. Build one with the static helpers and adjust it:
//     FakeReply::json(200, {{"notes", QJsonArray()}})
//     FakeReply::events({"data: {...}\n\n", "data: [DONE]\n\n"}, 20ms)
//     FakeReply::stall()
struct FakeReply
{
    struct Chunk
    {
        QByteArray bytes;
        std::chrono::milliseconds delay { 0 }; // waited before the chunk is written
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QList<Chunk> chunks;
    // The head is written, then nothing more, and the connection stays open.
    bool stallAfterHead = false;
    // Nothing at all is written; the connection stays open.
    bool stallBeforeHead = false;
    // The connection is closed after the last chunk although the head announced more bytes.
    bool dropAfterChunks = false;
    // The body is delimited by closing the connection instead of a Content-Length.
    bool closeDelimited = false;
    // Written as they are, with no head of ours.
    std::optional<QByteArray> rawBytes;
    // After the chunks, the connection stays open and the test writes the rest through this.
    std::shared_ptr<LiveBody> live;

    static FakeReply json(int status, const QJsonValue &body);
    static FakeReply text(int status, const QByteArray &body,
                          const QByteArray &contentType = "text/plain");
    static FakeReply empty(int status);
    // `body` as the service serves a file: "Range: bytes=a-b" (or "a-") gets 206 and the slice,
    // a range past the end 416, no range the whole with 200.
    static FakeReply ranged(const QByteArray &body, const RecordedRequest &request,
                            const QByteArray &contentType);
    // A Server-Sent Events reply written piece by piece, `gap` apart.
    static FakeReply events(const QList<QByteArray> &pieces,
                            std::chrono::milliseconds gap = std::chrono::milliseconds(0),
                            const QByteArray &contentType = "text/event-stream");
    static FakeReply stall();
    // A Server-Sent Events reply whose body the test writes as it goes (`pieces` at once).
    static FakeReply liveEvents(std::shared_ptr<LiveBody> body,
                                const QList<QByteArray> &pieces = {});
    // These bytes instead of an HTTP reply, then the connection closes.
    static FakeReply raw(const QByteArray &bytes);
    // Head and `partial` body bytes, then the connection drops before the announced length.
    static FakeReply dropMidBody(const QByteArray &partial, int announcedLength = 4096);

    FakeReply &withHeader(const QByteArray &name, const QByteArray &value);
};

// A loopback HTTP/1.1 service inside the test process. It listens on 127.0.0.1 with a free port,
// records every request and answers as the test scripted it: by method and path (the path
// without its query, as sent), or by a handler that sees the whole request. Unscripted requests
// get 404 with an empty JSON object.
class FakeService : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;

    // Answers every request to `method` and `path` (percent-encoded as sent) with `reply`.
    void on(const QByteArray &method, const QByteArray &path, FakeReply reply);
    void on(const QByteArray &method, const QByteArray &path, Handler handler);
    // Answers every request that no route matches.
    void otherwise(Handler handler);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    // The last request received; fails the test when there is none.
    const RecordedRequest &last() const;
    // Runs the event loop until `count` requests have arrived in all, or the time is up.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Connections that are open now (a stalled reply keeps one).
    int openConnections() const;
    // Runs the event loop until every connection was closed by the client, or the time is up.
    bool waitForNoConnections(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // While refusing, the port is closed, as with a service that is down or a machine without
    // a network: connections open now are cut, and a new one is refused before any byte of a
    // request goes out. Listening again takes the same port.
    void setRefusingConnections(bool refusing);
    bool isRefusingConnections() const { return m_refusing; }

Q_SIGNALS:
    void requestReceived(const vesko::test::RecordedRequest &request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection *connection);
    void answer(Connection *connection, const RecordedRequest &request);
    // Writes the chunks one after the other; a connection that stays open then serves the
    // requests that waited behind this reply.
    void writeChunks(Connection *connection, std::shared_ptr<QList<FakeReply::Chunk>> chunks,
                     bool dropAfter, bool closeAfter);
    Handler handlerFor(const RecordedRequest &request) const;

    QTcpServer *m_server;
    quint16 m_port = 0;
    bool m_refusing = false;
    QHash<QByteArray, Handler> m_routes;
    Handler m_otherwise;
    QList<RecordedRequest> m_requests;
    QList<Connection *> m_connections;
};

} // namespace vesko::test

Q_DECLARE_METATYPE(vesko::test::RecordedRequest)
