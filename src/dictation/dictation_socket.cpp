/*
 * Runs websockets on a dedicated thread and exposes them to the main thread through coroutines.
 * Each DictationSocket has a worker on the socket thread, and the two share a Channel whose lock
 * guards posts in both directions. Requests reach the worker as queued events; openings, messages,
 * send results and failures come back the same way and resume waiting coroutines or fill the
 * Inbox. Frames sent before the connection is up wait in the worker. cancel() takes effect at once
 * for the main thread, while the worker may need a moment more to close.
 */
#include "dictation/dictation_socket.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <mutex>
#include <set>

namespace vesko {

namespace {

// A coroutine waiting on the socket resumes from the event loop, never inside the call that
// woke it: that call may be tearing the socket down.
void resumeLater(std::coroutine_handle<> handle)
{
    if (!handle)
        return;
    // Without an application there is no event loop to post to, so the handle resumes directly.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [handle] { handle.resume(); }, Qt::QueuedConnection);
    else
        handle.resume();
}

// Time the peer gets to answer the close frame before the socket is aborted.
constexpr int kCloseGraceMs = 1000;

} // namespace

// The part of a connection on the socket thread.
class DictationSocketWorker : public QObject
{
public:
    explicit DictationSocketWorker(std::shared_ptr<DictationSocket::Channel> channel)
        : m_channel(std::move(channel))
    {
    }

    void open(const QUrl &url);
    void sendText(quint64 id, const QString &text);
    void sendBinary(const QByteArray &bytes);
    void close(int closeCode);

private:
    struct Outgoing
    {
        quint64 id = 0; // 0 for a frame nobody waits on
        bool isText = false;
        QString text;
        QByteArray bytes;
    };
    void flush();
    void fail(const QString &description);
    void finish();

    std::shared_ptr<DictationSocket::Channel> m_channel;
    QWebSocket *m_socket = nullptr;
    std::deque<Outgoing> m_pending;
    QString m_error;
    bool m_connected = false;
    // Set once by fail(), so that an error followed by a disconnect is reported a single time.
    bool m_failed = false;
    // Set by close(): a disconnect is then the expected end and not a failure.
    bool m_finishing = false;
    bool m_finished = false;
};

// Shared between the main-thread object, the worker and the audio thread's sender; every
// cross-thread post goes through its lock, so nothing is posted to an object that has gone.
struct DictationSocket::Channel
{
    std::mutex mutex;
    DictationSocketWorker *worker = nullptr; // until it finishes closing
    DictationSocket *owner = nullptr; // until the main-thread object goes
    bool open = true; // until cancel

    // Once cancel() has cleared `open`, or the worker has finished, the work is silently dropped.
    template<typename F> void toWorker(F work)
    {
        std::lock_guard lock(mutex);
        if (open && worker)
            QMetaObject::invokeMethod(worker, std::move(work), Qt::QueuedConnection);
    }
    template<typename F> void toOwner(F work)
    {
        std::lock_guard lock(mutex);
        if (owner)
            QMetaObject::invokeMethod(owner, std::move(work), Qt::QueuedConnection);
    }
};

namespace {

// The one thread every dictation socket lives on. It is stopped when the application object
// goes, after the connections still closing were dropped.
class SocketThread
{
public:
    static SocketThread &shared()
    {
        static SocketThread *instance = [] {
            auto *created = new SocketThread;
            qAddPostRoutine([] { SocketThread::shared().stop(); });
            return created;
        }();
        return *instance;
    }

    QThread *thread() { return m_thread; }

    void add(DictationSocketWorker *worker)
    {
        std::lock_guard lock(m_mutex);
        m_workers.insert(worker);
    }
    void remove(DictationSocketWorker *worker)
    {
        std::lock_guard lock(m_mutex);
        m_workers.erase(worker);
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return int(m_workers.size());
    }

private:
    SocketThread()
        : m_thread(new QThread)
        , m_context(new QObject)
    {
        m_thread->setObjectName(QStringLiteral("ai.tarnwick.app.dictation.socket"));
        m_context->moveToThread(m_thread);
        m_thread->start();
    }

    void stop()
    {
        // A blocking call to a thread that is not running would wait forever.
        if (!m_thread->isRunning())
            return;
        // The workers are deleted on their own thread, where their sockets and timers live, and
        // the blocking call holds quit() back until that is done.
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                std::set<DictationSocketWorker *> workers;
                {
                    std::lock_guard lock(m_mutex);
                    workers.swap(m_workers);
                }
                for (DictationSocketWorker *worker : workers)
                    delete worker;
            },
            Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }

    QThread *m_thread;
    QObject *m_context;
    std::mutex m_mutex;
    std::set<DictationSocketWorker *> m_workers;
};

} // namespace

void DictationSocketWorker::open(const QUrl &url)
{
    // Created here and not in the constructor, which runs on the main thread: a QWebSocket has to
    // live on the thread that uses it.
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QObject::connect(m_socket, &QWebSocket::connected, this, [this] {
        m_connected = true;
        m_channel->toOwner([channel = m_channel] {
            if (channel->owner)
                channel->owner->onOpened();
        });
        flush();
    });
    QObject::connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        m_channel->toOwner([channel = m_channel, bytes] {
            if (channel->owner)
                channel->owner->onMessage(bytes, true);
        });
    });
    QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, this,
                     [this](const QByteArray &bytes) {
                         m_channel->toOwner([channel = m_channel, bytes] {
                             if (channel->owner)
                                 channel->owner->onMessage(bytes, false);
                         });
                     });
    QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError) {
                         // Before the connection is up, an error is final and reported at once.
                         // Afterwards it is only remembered, and the disconnected handler reports
                         // it.
                         m_error = m_socket->errorString();
                         if (!m_connected)
                             fail(m_error);
                     });
    QObject::connect(m_socket, &QWebSocket::disconnected, this, [this] {
        if (m_finishing) {
            finish();
            return;
        }
        fail(m_error.isEmpty() ? QStringLiteral("The connection was closed.") : m_error);
    });
    m_socket->open(url);
}

void DictationSocketWorker::sendText(quint64 id, const QString &text)
{
    m_pending.push_back({ id, true, text, {} });
    flush();
}

void DictationSocketWorker::sendBinary(const QByteArray &bytes)
{
    m_pending.push_back({ 0, false, {}, bytes });
    flush();
}

// Sends queued frames in order once connected; it is called when the connection opens and after
// each new frame. Until then, frames stay in m_pending.
void DictationSocketWorker::flush()
{
    if (!m_connected || m_failed || !m_socket)
        return;
    while (!m_pending.empty()) {
        Outgoing outgoing = std::move(m_pending.front());
        m_pending.pop_front();
        if (outgoing.isText)
            m_socket->sendTextMessage(outgoing.text);
        else
            m_socket->sendBinaryMessage(outgoing.bytes);
        // Reports that the frame was handed to the socket, not that the provider received it.
        if (outgoing.id != 0) {
            m_channel->toOwner([channel = m_channel, id = outgoing.id] {
                if (channel->owner)
                    channel->owner->onSent(id, QString());
            });
        }
    }
}

// Reports the end of the connection once. The worker itself stays until the owner's cancel() posts
// close().
void DictationSocketWorker::fail(const QString &description)
{
    if (m_failed)
        return;
    m_failed = true;
    const int closeCode = m_socket ? int(m_socket->closeCode()) : 0;
    for (const Outgoing &outgoing : m_pending) {
        if (outgoing.id != 0) {
            m_channel->toOwner([channel = m_channel, id = outgoing.id, description] {
                if (channel->owner)
                    channel->owner->onSent(id, description);
            });
        }
    }
    m_pending.clear();
    // Posted after the send results above, so those sends are answered first and onFailed() deals
    // with what is left.
    m_channel->toOwner([channel = m_channel, description, closeCode] {
        if (channel->owner)
            channel->owner->onFailed(description, closeCode);
    });
}

// Drops queued frames and, if connected, sends a close frame. A socket still connecting or already
// down has no peer to wait for, so it finishes immediately.
void DictationSocketWorker::close(int closeCode)
{
    m_finishing = true;
    m_pending.clear();
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        // The provider answers the close frame and hangs up; a provider that does not is let go
        // after a moment.
        m_socket->close(QWebSocketProtocol::CloseCode(closeCode));
        QTimer::singleShot(kCloseGraceMs, this, [this] { finish(); });
        return;
    }
    finish();
}

// Reached from the disconnected signal, the grace timer or close() directly, so m_finished lets
// only the first one through.
void DictationSocketWorker::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_socket) {
        // Disconnected first, so that abort() does not call back into the handlers of a worker
        // that is already finishing.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    {
        std::lock_guard lock(m_channel->mutex);
        m_channel->worker = nullptr;
    }
    SocketThread::shared().remove(this);
    // Deferred, because this may be running inside a signal from m_socket, which the worker owns.
    deleteLater();
}

// Hands out queued messages before the failure, so those received before a drop are still read.
// The failure stays in place for later calls; an event with neither field set means nothing has
// arrived.
DictationSocket::Event DictationSocket::Inbox::take()
{
    if (!m_messages.empty()) {
        Event event { std::move(m_messages.front()), std::nullopt };
        m_messages.pop_front();
        return event;
    }
    return Event { std::nullopt, m_failure };
}

// Messages after a failure are dropped, which keeps the failure the last event.
void DictationSocket::Inbox::push(Message message)
{
    if (m_failure)
        return;
    m_messages.push_back(std::move(message));
    wake();
}

// The first failure stands: a cancel() after a dropped connection keeps the description of the
// drop.
void DictationSocket::Inbox::fail(Failure failure)
{
    if (m_failure)
        return;
    m_failure = std::move(failure);
    wake();
}

void DictationSocket::Inbox::wake()
{
    resumeLater(std::exchange(m_waiter, nullptr));
}

DictationSocket::DictationSocket(QObject *parent)
    : QObject(parent)
    , m_channel(std::make_shared<Channel>())
    , m_inbox(std::make_shared<Inbox>())
{
    m_inbox->m_self = m_inbox;
    m_channel->owner = this;
    auto *worker = new DictationSocketWorker(m_channel);
    worker->moveToThread(SocketThread::shared().thread());
    SocketThread::shared().add(worker);
    m_channel->worker = worker;
}

// Cancelling wakes the waiters and posts the close; if cancel() ran earlier, its close code
// stands. The worker holds the channel too and finishes closing by itself.
DictationSocket::~DictationSocket()
{
    cancel(1000);
    std::lock_guard lock(m_channel->mutex);
    m_channel->owner = nullptr;
}

void DictationSocket::open(const QUrl &url)
{
    m_channel->toWorker([channel = m_channel, url] {
        if (channel->worker)
            channel->worker->open(url);
    });
}

// Waits until the connection is up, and throws if it fails or is cancelled first. Several
// coroutines may wait at once.
QCoro::Task<> DictationSocket::opened()
{
    struct Awaiter
    {
        DictationSocket *socket;
        bool await_ready() const noexcept { return socket->m_isOpen || socket->m_openFailure; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            socket->m_openWaiters.push_back(handle);
        }
        void await_resume() const { }
    };
    QPointer<DictationSocket> guard(this);
    Awaiter waiting { this };
    co_await waiting;
    // Resumption comes through the event loop, so the socket may have been destroyed meanwhile;
    // members are read only after this test.
    if (!guard)
        throw DictationSocketError("The connection was cancelled.");
    if (!m_isOpen)
        throw DictationSocketError(m_openFailure.value_or(QString()).toStdString());
}

void DictationSocket::onOpened()
{
    if (m_cancelled || m_openFailure)
        return;
    m_isOpen = true;
    for (std::coroutine_handle<> waiter : std::exchange(m_openWaiters, {}))
        resumeLater(waiter);
}

// Sends text and waits until the worker has handed it to the socket; throws when that is reported
// as failed. PendingSend is shared between m_sends and this coroutine, so the result can be read
// even after the socket object has gone.
QCoro::Task<> DictationSocket::sendText(QString text)
{
    auto pending = std::make_shared<PendingSend>();
    if (m_cancelled) {
        pending->done = true;
        pending->error = QStringLiteral("The connection was cancelled.");
    } else {
        const quint64 id = m_nextSendId++;
        m_sends.emplace(id, pending);
        m_channel->toWorker([channel = m_channel, id, text] {
            if (channel->worker)
                channel->worker->sendText(id, text);
        });
    }
    struct Awaiter
    {
        std::shared_ptr<PendingSend> pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
        void await_resume() const { }
    };
    Awaiter sent { pending };
    co_await sent;
    if (pending->error)
        throw DictationSocketError(pending->error->toStdString());
}

// Id 0 asks for no result, so a failure to send is not reported to the caller.
void DictationSocket::postText(const QString &text)
{
    m_channel->toWorker([channel = m_channel, text] {
        if (channel->worker)
            channel->worker->sendText(0, text);
    });
}

// The returned function captures the channel and not `this`, so another thread may call it, even
// after the socket object has gone. After cancel() its frames are dropped.
std::function<void(const QByteArray &)> DictationSocket::binarySender() const
{
    return [channel = m_channel](const QByteArray &bytes) {
        channel->toWorker([channel, bytes] {
            if (channel->worker)
                channel->worker->sendBinary(bytes);
        });
    };
}

// Fails everything still waiting and returns without waiting for the socket thread. Only the first
// call has an effect.
void DictationSocket::cancel(int closeCode)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    {
        // close() is posted and `open` cleared under one lock, so close() is the last post the
        // worker gets from here: a concurrent audio frame is either queued ahead of it or dropped.
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->worker) {
            QMetaObject::invokeMethod(
                m_channel->worker,
                [channel = m_channel, closeCode] {
                    if (channel->worker)
                        channel->worker->close(closeCode);
                },
                Qt::QueuedConnection);
        }
        m_channel->open = false;
    }
    m_closeCode = closeCode;
    failPendingSends(QStringLiteral("The connection was cancelled."));
    m_inbox->fail({ QStringLiteral("The connection was cancelled."), closeCode });
}

void DictationSocket::failOpenWaiters(const QString &error)
{
    if (!m_isOpen && !m_openFailure)
        m_openFailure = error;
    for (std::coroutine_handle<> waiter : std::exchange(m_openWaiters, {}))
        resumeLater(waiter);
}

int DictationSocket::liveConnections()
{
    return SocketThread::shared().count();
}

void DictationSocket::onSent(quint64 id, const QString &error)
{
    const auto found = m_sends.find(id);
    // cancel() or a failure may already have answered this send and removed it; the late result is
    // ignored.
    if (found == m_sends.end())
        return;
    std::shared_ptr<PendingSend> pending = found->second;
    m_sends.erase(found);
    pending->done = true;
    if (!error.isEmpty())
        pending->error = error;
    resumeLater(std::exchange(pending->waiter, nullptr));
}

void DictationSocket::onMessage(const QByteArray &data, bool isText)
{
    if (m_cancelled)
        return;
    m_inbox->push({ data, isText });
}

void DictationSocket::onFailed(const QString &description, int closeCode)
{
    if (m_cancelled)
        return;
    m_closeCode = closeCode;
    failPendingSends(description);
    m_inbox->fail({ description, closeCode });
}

void DictationSocket::failPendingSends(const QString &error)
{
    failOpenWaiters(error);
    // Emptied before the waiters are answered, and cleared as well because a moved-from container
    // has no guaranteed content.
    auto sends = std::move(m_sends);
    m_sends.clear();
    for (auto &[id, pending] : sends) {
        pending->done = true;
        pending->error = error;
        resumeLater(std::exchange(pending->waiter, nullptr));
    }
}

} // namespace vesko
