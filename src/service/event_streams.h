#pragma once

#include "model/act_outbox.h"
#include "platform/cancellation.h"
#include "service/http_transfer.h"
#include "service/service_errors.h"
#include "service/sse_line_reader.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;

namespace vesko {

class Clock;
class Timer;

// One event of the Ask stream.
struct AskStreamEvent
{
    struct Conversation
    {
        QString id;
        std::optional<QString> title;
        bool operator==(const Conversation &) const = default;
    };
    struct Text
    {
        QString text;
        bool operator==(const Text &) const = default;
    };
    std::variant<Conversation, Text> value;

    static AskStreamEvent conversation(QString id, std::optional<QString> title)
    {
        return { Conversation { std::move(id), std::move(title) } };
    }
    static AskStreamEvent text(QString text) { return { Text { std::move(text) } }; }
    bool operator==(const AskStreamEvent &) const = default;
};

// One event of the Act stream.
struct AgentStreamEvent
{
    struct Ack
    {
        QStringList ids;
        bool operator==(const Ack &) const = default;
    };
    struct Reply
    {
        QString text;
        bool operator==(const Reply &) const = default;
    };
    struct Turn
    {
        AgentTurn turn;
        std::optional<QString> messageId;
        std::optional<QString> createdAt;
        bool operator==(const Turn &) const = default;
    };
    struct Error
    {
        QString message;
        bool operator==(const Error &) const = default;
    };
    struct PlanStarted
    {
        bool operator==(const PlanStarted &) const = default;
    };
    struct ReplyReset
    {
        bool operator==(const ReplyReset &) const = default;
    };
    std::variant<Ack, Reply, Turn, Error, PlanStarted, ReplyReset> value;

    bool operator==(const AgentStreamEvent &) const = default;
};

// What the Act thread raises from what its stream delivered.
class AgentRequestError : public std::exception
{
public:
    enum class Kind { server, endedEarly };
    static AgentRequestError server(QString message)
    {
        return { Kind::server, std::move(message) };
    }
    static AgentRequestError endedEarly() { return { Kind::endedEarly, {} }; }
    Kind kind;
    QString message;
    const char *what() const noexcept override { return "agent request failed"; }
    bool operator==(const AgentRequestError &other) const
    {
        return kind == other.kind && message == other.message;
    }

private:
    AgentRequestError(Kind kind, QString message)
        : kind(kind)
        , message(std::move(message))
    {
    }
};

// The events of one payload of the Ask stream: a conversation event first, then a text event.
QList<AskStreamEvent> parseAskEvents(QByteArrayView payload);
// The event of one payload of the Act stream, or nothing when it cannot be read.
std::optional<AgentStreamEvent> parseAgentEvent(QByteArrayView payload);
// One message object of the Act request.
QJsonObject agentMessageBody(const ActOutbox::Item &item);

// The buffer between a stream's producer and its consumer: unbounded, in order, finished once.
template<typename T> class EventQueue
{
public:
    void push(T item)
    {
        if (m_finished)
            return;
        m_items.push_back(std::move(item));
        wake();
    }
    void finish(std::exception_ptr error = nullptr)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_error = std::move(error);
        wake();
    }
    bool isFinished() const { return m_finished; }
    bool hasItem() const { return !m_items.empty(); }

    // Holds a plain pointer: GCC 12 may destroy a temporary of a co_await expression twice, so
    // nothing with a destructor may live in one.
    struct Awaiter
    {
        EventQueue *queue;
        bool await_ready() const { return queue->hasItem() || queue->m_finished; }
        void await_suspend(std::coroutine_handle<> handle) { queue->m_waiter = handle; }
        void await_resume() const { }
    };

    // Resumes the waiting consumer from the event loop, never inside the producer's own signal
    // handler, so the consumer may drop the stream at once.
    void wake()
    {
        if (!m_waiter || m_wakePosted)
            return;
        m_wakePosted = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = m_self] {
                if (auto self = weak.lock()) {
                    self->m_wakePosted = false;
                    if (auto waiter = std::exchange(self->m_waiter, {}))
                        waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }

    std::optional<T> take()
    {
        if (!m_items.empty()) {
            T item = std::move(m_items.front());
            m_items.pop_front();
            return item;
        }
        if (m_error)
            std::rethrow_exception(m_error);
        return std::nullopt;
    }

    std::weak_ptr<EventQueue> m_self;
    std::deque<T> m_items;
    std::exception_ptr m_error;
    bool m_finished = false;
    bool m_wakePosted = false;
    std::coroutine_handle<> m_waiter;

    static std::shared_ptr<EventQueue> create()
    {
        auto queue = std::make_shared<EventQueue>();
        queue->m_self = queue;
        return queue;
    }
};

// A running event stream. The request is under way from the moment the stream exists; events
// wait in an unbounded buffer until they are read. Destroying the stream cancels the request,
// and nothing reaches anyone after that.
template<typename T> class EventStream
{
public:
    EventStream(std::shared_ptr<EventQueue<T>> queue, std::unique_ptr<QObject> producer)
        : m_queue(std::move(queue))
        , m_producer(std::move(producer))
    {
    }
    ~EventStream()
    {
        m_producer.reset();
        // A consumer still waiting (through another task) wakes up to the end of the stream.
        m_queue->finish();
    }
    EventStream(const EventStream &) = delete;
    EventStream &operator=(const EventStream &) = delete;

    // The next event; nothing once the stream ended normally. Throws the error that ended it,
    // or CancellationError when `token` is cancelled while waiting.
    QCoro::Task<std::optional<T>> next(CancellationToken token = {})
    {
        auto queue = m_queue;
        std::optional<CancelRegistration> registration;
        registration.emplace(token, [queue] { queue->wake(); });
        while (!queue->hasItem() && !queue->isFinished() && !token.isCancelled()) {
            typename EventQueue<T>::Awaiter awaiter { queue.get() };
            co_await awaiter;
        }
        registration.reset();
        if (token.isCancelled())
            throw CancellationError();
        co_return queue->take();
    }

    bool isFinished() const { return m_queue->isFinished() && !m_queue->hasItem(); }

private:
    std::shared_ptr<EventQueue<T>> m_queue;
    std::unique_ptr<QObject> m_producer;
};

// Sends a streaming request and reads its body as Server-Sent Events as the bytes arrive.
// Subclasses decide what a reply head means and what each "data:" payload gives.
class SseConnection : public QObject
{
    Q_OBJECT
public:
    SseConnection(std::shared_ptr<QNetworkAccessManager> manager, APIRequest request, Clock &clock);
    ~SseConnection() override;

    // The most bytes a connection holds at once: one line of the stream, unfinished or whole,
    // or a body it reads whole (an error body, a JSON answer in place of a stream). One event
    // is an Ask text piece of a few words or an Act turn with its plan, some tens of kilobytes;
    // an error body is a short JSON object. Past the limit the stream fails as invalid.
    static constexpr qsizetype kHeldLimit = 16 * 1024 * 1024;

protected:
    // Called once when the head has arrived: true reads the body as lines, false collects the
    // whole body for finishCollected.
    virtual bool acceptsStream(int status, const QByteArray &contentType) = 0;
    // One payload; false stops reading (the reply is cancelled and the stream finished).
    virtual bool handlePayload(QByteArrayView payload) = 0;
    virtual void finishCollected(int status, const QByteArray &body) = 0;
    virtual void finishStream() = 0;
    virtual void fail(std::exception_ptr error) = 0;

    // Starts the request; called by the subclass once it is fully built.
    void start();

private:
    void onReadyRead();
    void onFinished();
    void decide();
    void stop();
    // Ends the connection with VeskoAPIError::invalidResponse: it sent more than a stream holds.
    void overflow();

    std::shared_ptr<QNetworkAccessManager> m_manager;
    APIRequest m_request;
    Clock &m_clock;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<Timer> m_idleTimer;
    SseLineReader m_reader { kHeldLimit };
    QByteArray m_collected;
    std::optional<bool> m_streaming;
    int m_status = 0;
    bool m_timedOut = false;
    bool m_done = false;
};

} // namespace vesko
