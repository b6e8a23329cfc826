#include "service/ranged_audio_source.h"

#include "platform/kept_task.h"
#include "service/http_transfer.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace vesko {

namespace {

// A window stays as long as it is among the most recent few.
constexpr int kWindowsKept = 4;

struct Window
{
    qint64 start = 0;
    QByteArray bytes;

    bool holds(qint64 offset) const { return offset >= start && offset < start + bytes.size(); }
};

// "bytes 0-99/1234", "bytes */1234": the total, when the answer states one.
std::optional<qint64> totalFromContentRange(const QByteArray &value)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*bytes\s+(?:\*|(\d+)-(\d+))/(\d+|\*)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(value));
    if (!match.hasMatch() || match.captured(3) == QLatin1String("*"))
        return std::nullopt;
    bool ok = false;
    const qint64 total = match.captured(3).toLongLong(&ok);
    return ok ? std::optional(total) : std::nullopt;
}

std::optional<qint64> firstFromContentRange(const QByteArray &value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*bytes\s+(\d+)-(\d+)/)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 first = match.captured(1).toLongLong(&ok);
    return ok ? std::optional(first) : std::nullopt;
}

} // namespace

struct RangedAudioSource::State
{
    mutable std::mutex mutex;
    std::condition_variable done;
    bool closed = false;
    std::deque<Window> windows; // most recent first
    std::optional<qint64> total;
    quint64 request = 0; // number of the fetch the reader waits for
    quint64 answered = 0;
    std::exception_ptr error;
    // Where the last fetch asked to end, and how much it asked for.
    qint64 lastEnd = -1;
    qint64 lastLength = 0;
    std::atomic<qint64> received { 0 };

    std::optional<MediaByteSource::Chunk> slice(qint64 offset, qint64 maxLength)
    {
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            if (!it->holds(offset))
                continue;
            const qint64 from = offset - it->start;
            MediaByteSource::Chunk chunk;
            chunk.bytes = it->bytes.mid(from, std::min(maxLength, it->bytes.size() - from));
            if (it != windows.begin()) {
                Window used = std::move(*it);
                windows.erase(it);
                windows.push_front(std::move(used));
            }
            return chunk;
        }
        if (total && offset >= *total)
            return MediaByteSource::Chunk {};
        return std::nullopt;
    }
};

// Runs the fetches on the main thread, one at a time.
class RangedAudioSource::Fetcher : public QObject
{
public:
    Fetcher(std::shared_ptr<State> state, std::shared_ptr<QNetworkAccessManager> session, QUrl url,
            QHash<QByteArray, QByteArray> headers, Clock *clock)
        : m_state(std::move(state))
        , m_session(std::move(session))
        , m_url(std::move(url))
        , m_headers(std::move(headers))
        , m_clock(clock)
    {
    }

    void fetch(quint64 number, qint64 offset, qint64 length)
    {
        m_task.start([this, number, offset, length](CancellationToken token) -> QCoro::Task<> {
            return run(m_state, m_session, request(offset, length), m_clock, number, offset, token);
        });
    }

    void cancel() { m_task.cancel(); }

private:
    APIRequest request(qint64 offset, qint64 length) const
    {
        APIRequest request;
        request.request.setUrl(m_url);
        for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
            request.setHeader(it.key(), it.value());
        request.setHeader("Range",
                          "bytes=" + QByteArray::number(offset) + '-'
                              + QByteArray::number(offset + length - 1));
        // Byte offsets only mean something in the file's own encoding.
        request.setHeader("Accept-Encoding", "identity");
        request.handleCookies = false;
        request.timeout = std::chrono::seconds(30);
        return request;
    }

    // A static coroutine: everything it touches comes in as parameters or through the shared
    // state, never through `this`, which may be gone when the transfer ends.
    static QCoro::Task<> run(std::shared_ptr<State> state,
                             std::shared_ptr<QNetworkAccessManager> session, APIRequest request,
                             Clock *clock, quint64 number, qint64 offset, CancellationToken token)
    {
        std::exception_ptr error;
        std::optional<Window> window;
        std::optional<qint64> total;
        try {
            TransferOptions options;
            options.clock = clock;
            auto transfer = performTransfer(session, std::move(request), options, token);
            const HttpReply reply = co_await std::move(transfer);
            state->received += reply.body.size();
            const std::optional<QByteArray> range = reply.header("Content-Range");
            if (reply.status == 206) {
                const std::optional<qint64> first
                    = range ? firstFromContentRange(*range) : std::nullopt;
                total = range ? totalFromContentRange(*range) : std::nullopt;
                window = Window { first.value_or(offset), reply.body };
            } else if (reply.status == 200) {
                // The service ignored the range and sent the whole file.
                total = reply.body.size();
                window = Window { 0, reply.body };
            } else if (reply.status == 416) {
                total = range ? totalFromContentRange(*range) : std::nullopt;
                if (!total)
                    total = offset;
            } else if (reply.status == 401) {
                throw VeskoAPIError::unauthorized();
            } else {
                throw mapHTTPFailure(reply.status, reply.body);
            }
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(state->mutex);
            if (number != state->request)
                co_return;
            state->answered = number;
            state->error = error;
            if (total)
                state->total = total;
            if (window && !window->bytes.isEmpty()) {
                state->windows.push_front(std::move(*window));
                while (state->windows.size() > size_t(kWindowsKept))
                    state->windows.pop_back();
            } else if (!error && !state->total) {
                // An empty answer without a length: the resource ends here.
                state->total = offset;
            }
        }
        state->done.notify_all();
    }

    std::shared_ptr<State> m_state;
    std::shared_ptr<QNetworkAccessManager> m_session;
    QUrl m_url;
    QHash<QByteArray, QByteArray> m_headers;
    Clock *m_clock;
    KeptTask m_task;
};

RangedAudioSource::RangedAudioSource(std::shared_ptr<QNetworkAccessManager> session, QUrl url,
                                     QHash<QByteArray, QByteArray> headers, Clock *clock)
    : m_state(std::make_shared<State>())
{
    m_fetcher = new Fetcher(m_state, std::move(session), std::move(url), std::move(headers), clock);
}

RangedAudioSource::~RangedAudioSource()
{
    close();
    delete m_fetcher.data();
}

MediaByteSource::Chunk RangedAudioSource::read(qint64 offset, qint64 maxLength)
{
    Q_ASSERT(QThread::currentThread() != m_fetcher->thread());
    std::unique_lock lock(m_state->mutex);
    if (m_state->closed)
        return Chunk { {}, std::make_exception_ptr(CancellationError()) };
    if (std::optional<Chunk> held = m_state->slice(offset, maxLength))
        return *held;

    const quint64 number = ++m_state->request;
    m_state->error = nullptr;
    const qint64 length = offset == m_state->lastEnd
        ? std::min(m_state->lastLength * 2, kLargestWindow)
        : kSmallestWindow;
    m_state->lastEnd = offset + length;
    m_state->lastLength = length;
    // Posted under the lock: close() cannot slip in between the check above and the post, so
    // the fetcher is still there to receive it.
    QMetaObject::invokeMethod(
        m_fetcher.data(),
        [fetcher = m_fetcher.data(), number, offset, length] {
            fetcher->fetch(number, offset, length);
        },
        Qt::QueuedConnection);
    m_state->done.wait(lock, [&] { return m_state->closed || m_state->answered == number; });
    if (m_state->closed)
        return Chunk { {}, std::make_exception_ptr(CancellationError()) };
    if (m_state->error)
        return Chunk { {}, m_state->error };
    if (std::optional<Chunk> held = m_state->slice(offset, maxLength))
        return *held;
    // The answer did not cover the offset (a range the service shortened): treat as the end.
    return Chunk {};
}

std::optional<qint64> RangedAudioSource::size() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->total;
}

void RangedAudioSource::close()
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->closed)
            return;
        m_state->closed = true;
    }
    m_state->done.notify_all();
    if (!m_fetcher)
        return;
    if (QThread::currentThread() == m_fetcher->thread())
        m_fetcher->cancel();
    else
        QMetaObject::invokeMethod(
            m_fetcher.data(), [fetcher = m_fetcher.data()] { fetcher->cancel(); },
            Qt::QueuedConnection);
}

qint64 RangedAudioSource::bytesReceived() const
{
    return m_state->received.load();
}

std::unique_ptr<MediaByteSource>
WorkspaceAPI::openAudioStream(const StreamingPlayerItem &item) const
{
    return std::make_unique<RangedAudioSource>(m_session, item.url, item.headers, m_clock);
}

} // namespace vesko
