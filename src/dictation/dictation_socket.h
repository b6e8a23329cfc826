#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace vesko {

class DictationSocketWorker;

class DictationSocketError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString description() const { return QString::fromUtf8(what()); }
};

// The provider's websocket, as the live session uses it. QWebSocket is not thread-safe, so the
// socket itself lives on a thread of its own ("ai.tarnwick.app.dictation.socket"): this object,
// on the main thread, posts to it. Frames from the audio thread go through binarySender(),
// which posts directly in the order of its calls; received messages hop to the main thread and
// wait in an inbox until receive() takes them.
//
// Outgoing messages given before the connection is up wait until it is; a text send completes
// once the message was handed to the connection, and fails when the socket fails first.
class DictationSocket : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        QByteArray data;
        bool isText = false;
    };
    struct Failure
    {
        QString description;
        int closeCode = 0;
    };
    struct Event
    {
        std::optional<Message> message;
        std::optional<Failure> failure;
    };

    // What receive() waits on; it outlives the socket, so a receiver hears of a cancel too.
    class Inbox
    {
    public:
        auto next()
        {
            struct Awaiter
            {
                std::shared_ptr<Inbox> inbox;
                bool await_ready() const noexcept { return inbox->hasEvent(); }
                void await_suspend(std::coroutine_handle<> handle) { inbox->m_waiter = handle; }
                Event await_resume() { return inbox->take(); }
            };
            return Awaiter { m_self.lock() };
        }

    private:
        friend class DictationSocket;
        bool hasEvent() const { return !m_messages.empty() || m_failure.has_value(); }
        Event take();
        void push(Message message);
        void fail(Failure failure);
        void wake();

        std::weak_ptr<Inbox> m_self;
        std::deque<Message> m_messages;
        std::optional<Failure> m_failure;
        std::coroutine_handle<> m_waiter;
    };

    explicit DictationSocket(QObject *parent = nullptr);
    // Cancels with close code 1000 unless cancelled already.
    ~DictationSocket() override;

    void open(const QUrl &url);
    // Completes once the connection is up (the provider finished the handshake); throws
    // DictationSocketError when it fails or is cancelled first. It has no deadline of its own.
    QCoro::Task<> opened();
    bool isOpen() const { return m_isOpen; }
    // Completes when the text was handed to the connection; throws DictationSocketError.
    QCoro::Task<> sendText(QString text);
    // The same, without waiting for the outcome.
    void postText(const QString &text);
    // A thread-safe sender of binary frames, for the audio pipe's sink. Posts stop once the
    // socket is cancelled.
    std::function<void(const QByteArray &)> binarySender() const;
    // Sends a close frame with `closeCode` and lets the connection go; no message is received
    // afterwards and the inbox reports the cancel.
    void cancel(int closeCode = 1000);

    std::shared_ptr<Inbox> inbox() const { return m_inbox; }
    // The close code the provider sent, or 0.
    int closeCode() const { return m_closeCode; }

    // Connections whose worker has not finished closing yet (tests check that none linger).
    static int liveConnections();

private:
    friend class DictationSocketWorker;
    struct Channel;
    struct PendingSend
    {
        bool done = false;
        std::optional<QString> error;
        std::coroutine_handle<> waiter;
    };
    void onSent(quint64 id, const QString &error);
    void onOpened();
    void onMessage(const QByteArray &data, bool isText);
    void onFailed(const QString &description, int closeCode);
    void failPendingSends(const QString &error);
    void failOpenWaiters(const QString &error);

    std::shared_ptr<Channel> m_channel;
    std::shared_ptr<Inbox> m_inbox;
    std::unordered_map<quint64, std::shared_ptr<PendingSend>> m_sends;
    quint64 m_nextSendId = 1;
    int m_closeCode = 0;
    bool m_cancelled = false;
    bool m_isOpen = false;
    std::optional<QString> m_openFailure;
    std::vector<std::coroutine_handle<>> m_openWaiters;
};

} // namespace vesko
