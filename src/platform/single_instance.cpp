/*
 * Before any application object exists, start() takes a lock file and tries to send its arguments
 * over a local socket as one line of JSON. With nobody listening it keeps the lock, and the
 * process goes on to listen(), which opens the socket and then frees the lock; otherwise it waits
 * for "ok" from serve() in the running process. A single timer covers the wait for the lock and
 * the exchange, so the timeout limits the two together.
 */
#include "platform/single_instance.h"

#include "platform/app_paths.h"
#include "platform/logging.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

VESKO_LOGGING_CATEGORY(lcInstance, "Instance")

namespace vesko {

namespace {

// Held by the first launch from start() until it listens, so that racing launches wait for it.
int g_startupLockFd = -1;

// Closing the descriptor drops the flock. The reset to -1 lets this be called repeatedly, as by
// listen() and then the destructor, without closing a descriptor number that has since been
// reused.
void releaseStartupLock()
{
    if (g_startupLockFd >= 0) {
        ::close(g_startupLockFd);
        g_startupLockFd = -1;
    }
}

int remainingMs(const QElapsedTimer &elapsed, int timeoutMs)
{
    // Clamped at zero because poll() takes a negative timeout as no limit: 3200 ms into a budget
    // of 3000 gives 0, not -200.
    return std::max(0, timeoutMs - int(elapsed.elapsed()));
}

// Takes the start-up lock, waiting at most until the deadline. -1 when it stays taken.
int takeStartupLock(const QElapsedTimer &elapsed, int timeoutMs)
{
    const QByteArray path
        = QFile::encodeName(AppPaths::runtime() + QStringLiteral("/instance.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // A non-blocking attempt every 20 ms keeps the wait within the deadline, which a blocking
    // flock() would not. The first attempt is made even with a timeout of 0.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return -1;
        }
        if (remainingMs(elapsed, timeoutMs) == 0) {
            ::close(fd);
            return -1;
        }
        ::usleep(20 * 1000);
    }
    return fd;
}

bool fillAddress(const QByteArray &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, so that the zeroed structure still ends it with a
    // null byte.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

enum class Handover { NobodyListens, Taken, NoAnswer };

// Plain POSIX rather than QLocalSocket: no application object, and so no event dispatcher,
// exists yet.
Handover handOver(const QByteArray &message, const QElapsedTimer &elapsed, int timeoutMs)
{
    sockaddr_un address;
    const QByteArray path = QFile::encodeName(SingleInstance::socketPath());
    if (!fillAddress(path, address))
        return Handover::NobodyListens;

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Handover::NobodyListens;
    auto closeFd = qScopeGuard([fd] { ::close(fd); });

    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED) {
            // A socket file nobody accepts on is left by a process that died: take its place.
            if (errno == ECONNREFUSED)
                ::unlink(path.constData());
            return Handover::NobodyListens;
        }
        // A non-blocking connect may still be under way; its outcome is read from SO_ERROR once
        // poll() reports the socket.
        if (errno != EINPROGRESS && errno != EAGAIN)
            return Handover::NobodyListens;
        pollfd connecting { fd, POLLOUT, 0 };
        if (::poll(&connecting, 1, remainingMs(elapsed, timeoutMs)) <= 0)
            return Handover::NoAnswer;
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error == ECONNREFUSED) {
            ::unlink(path.constData());
            return Handover::NobodyListens;
        }
        if (error != 0)
            return Handover::NobodyListens;
    }

    qsizetype sent = 0;
    while (sent < message.size()) {
        pollfd writable { fd, POLLOUT, 0 };
        if (::poll(&writable, 1, remainingMs(elapsed, timeoutMs)) <= 0)
            return Handover::NoAnswer;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end this process. A short send only advances `sent`, and the loop goes on with the rest.
        const ssize_t n
            = ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return Handover::NoAnswer;
        if (n > 0)
            sent += n;
    }

    QByteArray reply;
    while (!reply.contains('\n')) {
        pollfd readable { fd, POLLIN, 0 };
        if (::poll(&readable, 1, remainingMs(elapsed, timeoutMs)) <= 0)
            return Handover::NoAnswer;
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // The peer closed without replying, as serve() does when it drops a message.
        if (n == 0)
            return Handover::NoAnswer;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return Handover::NoAnswer;
        }
        reply.append(buffer, n);
        // The expected answer is 3 bytes, possibly in pieces; the cap stops a peer that keeps
        // sending something else.
        if (reply.size() > 16)
            return Handover::NoAnswer;
    }
    return reply.startsWith("ok\n") ? Handover::Taken : Handover::NoAnswer;
}

// Compact JSON escapes a line break inside an argument as a backslash and an n, so the newline
// added here is the only one and marks the end. No arguments gives "[]" and the newline.
QByteArray encodeArguments(const QStringList &arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact)
        + '\n';
}

// One element that is not a string rejects the whole line: ["a",1] gives no value, while [] gives
// an empty list, which serve() still passes on.
std::optional<QStringList> decodeArguments(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

} // namespace

QString SingleInstance::socketPath()
{
    return AppPaths::runtime() + QStringLiteral("/instance.socket");
}

SingleInstance::Role SingleInstance::start(const QStringList &arguments, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // A lock left from an earlier call would block flock() on a new descriptor even within this
    // process, and the wait below would run out.
    releaseStartupLock();

    const int lock = takeStartupLock(elapsed, timeoutMs);
    if (lock < 0)
        return Role::Unresponsive;

    QByteArray message = encodeArguments(arguments);
    // Too long to be taken: the running process is still shown, never joined by a second one.
    if (message.size() > maximumMessageSize)
        message = encodeArguments({});

    switch (handOver(message, elapsed, timeoutMs)) {
    case Handover::NobodyListens:
        // The lock outlives this call: until it is released, racing launches wait in
        // takeStartupLock() rather than find no socket and become primary too.
        g_startupLockFd = lock;
        return Role::Primary;
    case Handover::Taken:
        ::close(lock);
        return Role::Forwarded;
    case Handover::NoAnswer:
        break;
    }
    ::close(lock);
    return Role::Unresponsive;
}

SingleInstance::Role SingleInstance::forward(const QStringList &arguments, int timeoutMs)
{
    const Role role = start(arguments, timeoutMs);
    // The launch this program makes next takes the lock itself.
    if (role == Role::Primary)
        releaseStartupLock();
    return role;
}

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    releaseStartupLock();
}

bool SingleInstance::listen()
{
    // Runs on return, so on success the lock goes only after the socket accepts connections, and a
    // waiting launch then finds it.
    auto release = qScopeGuard([] { releaseStartupLock(); });
    if (m_server)
        return m_server->isListening();

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    const QString path = socketPath();
    bool listening = m_server->listen(path);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Only a process that held the start-up lock may listen; we hold it, so the file is stale.
        QLocalServer::removeServer(path);
        listening = m_server->listen(path);
    }
    if (!listening)
        qCWarning(lcInstance) << "Later launches cannot hand over:" << m_server->errorString();
    return listening;
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // The timer is the socket's child and goes with it when the client disconnects sooner; a
    // client that sends nothing is cut off after 2000 ms.
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    deadline->start(readTimeoutMs);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        // Reading up to one byte past the limit tells too long from just fitting: 16384 bytes
        // without a newline wait for more, 16385 are dropped.
        buffer->append(socket->read(maximumMessageSize + 1 - buffer->size()));
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) {
            if (buffer->size() > maximumMessageSize) {
                qCInfo(lcInstance) << "Dropped an oversized hand-over";
                socket->abort();
                socket->deleteLater();
            }
            return;
        }
        const std::optional<QStringList> arguments = decodeArguments(buffer->left(end));
        if (!arguments) {
            qCInfo(lcInstance) << "Dropped an unreadable hand-over";
            socket->abort();
            socket->deleteLater();
            return;
        }
        // Answered before the signal is emitted, so that slow receivers do not use up the other
        // launch's timeout.
        socket->write("ok\n");
        socket->flush();
        socket->disconnectFromServer();
        // The arguments may hold a callback's query: their count only.
        qCInfo(lcInstance) << "A later launch handed over" << arguments->size() << "arguments";
        emit argumentsReceived(*arguments);
    });
}

} // namespace vesko
