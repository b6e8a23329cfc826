#include "service/ranged_audio_source.h"

#include "platform/kept_task.h"
#include "service/http_transfer.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace vesko {

namespace {

// A window stays as long as it is among the most recent few.
constexpr int kWindowsKept = 4;
// What an answer that ignored the range keeps of the file at most: the bytes the reader is at,
// a little before them (demuxers step back a little) and what lies ahead up to this.
constexpr qint64 kStreamHeld = 2 * RangedAudioSource::kLargestWindow;
constexpr qint64 kStreamBehind = 64 * 1024;
// Of a failed answer only the start matters (the service's error message).
constexpr qint64 kErrorBodyKept = 64 * 1024;

struct Window
{
    qint64 start = 0;
    QByteArray bytes;

    bool holds(qint64 offset) const { return offset >= start && offset < start + bytes.size(); }
    qint64 end() const { return start + bytes.size(); }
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

std::optional<QByteArray> headerOf(const QList<QNetworkReply::RawHeaderPair> &headers,
                                   const QByteArray &name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

} // namespace

// What the reader thread and the fetches on the main thread share; all of it under `mutex`.
//
// A fetch asks for a window of bytes. An answer with the range (206) fills that window and no
// more: bytes past the length asked end the transfer. An answer that ignored the range (200)
// brings the whole file from its first byte; it is read as one stream at the reader's pace,
// holding a bounded stretch around where the reader is and discarding what lies before the
// offset asked for, so that however long the file, memory holds no more than that stretch.
struct RangedAudioSource::State
{
    mutable std::mutex mutex;
    std::condition_variable done;
    bool closed = false;
    std::deque<Window> windows; // most recent first
    std::optional<qint64> total;
    // Where the last fetch asked to end, and how much it asked for.
    qint64 lastEnd = -1;
    qint64 lastLength = 0;
    std::atomic<qint64> received { 0 };

    // The fetch under way (or the last one): its number, whether it runs, and how it ended.
    quint64 fetch = 0;
    bool running = false;
    std::exception_ptr error;

    // The answer of the running fetch when it ignored the range.
    struct Stream
    {
        Window held; // the bytes kept, ending where the next byte will land
        qint64 skipTo = 0; // bytes before this are not kept
        bool paused = false; // it left bytes in the reply for want of room
        bool wanted = false; // the reader waits for what it has not got yet
    };
    std::optional<Stream> stream;
    // Where the reader got to: stream bytes before it (and a little) are no longer needed.
    qint64 readTo = 0;

    std::optional<MediaByteSource::Chunk> slice(qint64 offset, qint64 maxLength)
    {
        const auto chunkOf = [&](const Window &window) {
            const qint64 from = offset - window.start;
            MediaByteSource::Chunk chunk;
            chunk.bytes = window.bytes.mid(from, std::min(maxLength, window.bytes.size() - from));
            return chunk;
        };
        if (stream && stream->held.holds(offset))
            return chunkOf(stream->held);
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            if (!it->holds(offset))
                continue;
            MediaByteSource::Chunk chunk = chunkOf(*it);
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

    void keepWindow(Window window)
    {
        windows.push_front(std::move(window));
        while (windows.size() > size_t(kWindowsKept))
            windows.pop_back();
    }
};

namespace {

// The body of one fetch, taken as it arrives.
class AudioBody final : public BodyStream
{
public:
    AudioBody(std::shared_ptr<RangedAudioSource::State> state, quint64 number, qint64 offset,
              qint64 length)
        : m_state(std::move(state))
        , m_number(number)
        , m_offset(offset)
        , m_length(length)
    {
    }

    int status() const { return m_status; }
    const QByteArray &errorBody() const { return m_errorBody; }

    void begin(int status, const QList<QNetworkReply::RawHeaderPair> &headers) override
    {
        m_status = status;
        m_errorBody.clear();
        const std::optional<QByteArray> range = headerOf(headers, "Content-Range");
        if (status == 206) {
            m_mode = Mode::window;
            const std::optional<qint64> first
                = range ? firstFromContentRange(*range) : std::nullopt;
            m_window = Window { first.value_or(m_offset), {} };
            if (const std::optional<qint64> total
                = range ? totalFromContentRange(*range) : std::nullopt) {
                std::lock_guard lock(m_state->mutex);
                m_state->total = total;
            }
        } else if (status == 200) {
            // The service ignored the range and sends the whole file.
            m_mode = Mode::stream;
            std::lock_guard lock(m_state->mutex);
            if (!current())
                return;
            RangedAudioSource::State::Stream stream;
            stream.skipTo = m_offset;
            m_state->stream = std::move(stream);
            bool ok = false;
            const qint64 length
                = headerOf(headers, "Content-Length").value_or(QByteArray()).toLongLong(&ok);
            if (ok && length >= 0)
                m_state->total = length;
        } else {
            m_mode = Mode::other;
        }
    }

    qint64 take(const char *data, qint64 size) override
    {
        switch (m_mode) {
        case Mode::window: {
            // A ranged answer longer than the range asked for ends there.
            if (m_published)
                return -1;
            const qint64 room = m_length - m_window.bytes.size();
            m_window.bytes.append(data, std::min(room, size));
            m_state->received += std::min(room, size);
            if (size < room)
                return size;
            // Full: the reader may go on at once; a byte more than asked ends the answer.
            publishWindow();
            return size == room ? size : -1;
        }
        case Mode::stream: {
            const qint64 taken = takeStreamed(data, size);
            m_state->received += std::max<qint64>(taken, 0);
            return taken;
        }
        case Mode::other:
            if (m_errorBody.size() < kErrorBodyKept)
                m_errorBody.append(data, std::min(size, kErrorBodyKept - m_errorBody.size()));
            return size;
        }
        return size;
    }

    void end(const QByteArray &rest) override
    {
        m_state->received += rest.size();
        switch (m_mode) {
        case Mode::window:
            if (!m_published)
                m_window.bytes.append(rest.left(m_length - m_window.bytes.size()));
            publishWindow();
            break;
        case Mode::stream: {
            std::lock_guard lock(m_state->mutex);
            if (!current() || !m_state->stream)
                break;
            // Taken whole: it is no more than the reply's capped buffer.
            appendStreamed(rest.constData(), rest.size(), true);
            m_state->total = m_state->stream->held.end();
            break;
        }
        case Mode::other:
            m_errorBody.append(rest.left(kErrorBodyKept - m_errorBody.size()));
            break;
        }
        m_state->done.notify_all();
    }

private:
    enum class Mode { other, window, stream };

    bool current() const { return !m_state->closed && m_state->fetch == m_number; }

    void publishWindow()
    {
        if (m_published)
            return;
        m_published = true;
        {
            std::lock_guard lock(m_state->mutex);
            if (current() && !m_window.bytes.isEmpty())
                m_state->keepWindow(std::move(m_window));
        }
        m_state->done.notify_all();
    }

    qint64 takeStreamed(const char *data, qint64 size)
    {
        qint64 taken = 0;
        {
            std::lock_guard lock(m_state->mutex);
            if (!current() || !m_state->stream)
                return -1;
            taken = appendStreamed(data, size, false);
            m_state->stream->paused = taken < size;
        }
        m_state->done.notify_all();
        return taken;
    }

    // With the lock held. Discards what lies before the offset wanted, makes room by letting go
    // of what the reader has passed, and keeps as much of the rest as there is room for (all of
    // it when `whole`).
    qint64 appendStreamed(const char *data, qint64 size, bool whole)
    {
        RangedAudioSource::State::Stream &stream = *m_state->stream;
        Window &held = stream.held;
        qint64 taken = 0;
        while (taken < size) {
            const qint64 next = held.end();
            if (next < stream.skipTo) {
                const qint64 skipped = std::min(size - taken, stream.skipTo - next);
                held = Window { next + skipped, {} };
                taken += skipped;
                continue;
            }
            const qint64 keepFrom = std::clamp(
                std::max(stream.skipTo, m_state->readTo - kStreamBehind), held.start, held.end());
            if (keepFrom > held.start) {
                held.bytes.remove(0, keepFrom - held.start);
                held.start = keepFrom;
            }
            const qint64 room = whole ? size - taken : kStreamHeld - held.bytes.size();
            if (room <= 0)
                break;
            const qint64 count = std::min(size - taken, room);
            held.bytes.append(data + taken, count);
            taken += count;
        }
        return taken;
    }

    std::shared_ptr<RangedAudioSource::State> m_state;
    quint64 m_number;
    qint64 m_offset;
    qint64 m_length;
    Mode m_mode = Mode::other;
    int m_status = 0;
    Window m_window;
    bool m_published = false;
    QByteArray m_errorBody;
};

} // namespace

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
        // A new fetch ends the stream of an older one.
        m_body = std::make_shared<AudioBody>(m_state, number, offset, length);
        m_task.start([this, number, offset, length,
                      body = m_body](CancellationToken token) -> QCoro::Task<> {
            return run(m_state, m_session, request(offset, length), m_clock, number, offset, body,
                       token);
        });
    }

    // The reader made room, or wants what the stream has not brought yet.
    void resume()
    {
        if (m_body)
            Q_EMIT m_body->ready();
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
        // HTTP/1.1, whose connection waits while its reader is behind: the stream's bound holds
        // whatever the host sends.
        request.request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.handleCookies = false;
        request.timeout = std::chrono::seconds(30);
        return request;
    }

    // A static coroutine: everything it touches comes in as parameters or through the shared
    // state, never through `this`, which may be gone when the transfer ends.
    static QCoro::Task<> run(std::shared_ptr<State> state,
                             std::shared_ptr<QNetworkAccessManager> session, APIRequest request,
                             Clock *clock, quint64 number, qint64 offset,
                             std::shared_ptr<AudioBody> body, CancellationToken token)
    {
        std::exception_ptr error;
        try {
            TransferOptions options;
            options.clock = clock;
            options.stream = body.get();
            auto transfer = performTransfer(session, std::move(request), options, token);
            const HttpReply reply = co_await std::move(transfer);
            if (reply.status == 416) {
                // Nothing at that offset: the resource ends at or before it.
                const std::optional<QByteArray> range = reply.header("Content-Range");
                std::lock_guard lock(state->mutex);
                state->total
                    = (range ? totalFromContentRange(*range) : std::nullopt).value_or(offset);
            } else if (reply.status == 401) {
                throw VeskoAPIError::unauthorized();
            } else if (reply.status != 200 && reply.status != 206) {
                throw mapHTTPFailure(reply.status, body->errorBody());
            }
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(state->mutex);
            if (number != state->fetch)
                co_return;
            state->running = false;
            // A stream that ends with nobody waiting on it is only gone: the next read starts
            // a fetch of its own.
            const bool idleStream = state->stream && !state->stream->wanted;
            state->error = idleStream ? nullptr : error;
        }
        state->done.notify_all();
    }

    std::shared_ptr<State> m_state;
    std::shared_ptr<QNetworkAccessManager> m_session;
    QUrl m_url;
    QHash<QByteArray, QByteArray> m_headers;
    Clock *m_clock;
    std::shared_ptr<AudioBody> m_body;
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
    // The engine's reader may be the last to let go, on its own thread.
    if (QThread::currentThread() == m_fetcher->thread())
        delete m_fetcher;
    else
        m_fetcher->deleteLater();
}

MediaByteSource::Chunk RangedAudioSource::read(qint64 offset, qint64 maxLength)
{
    Q_ASSERT(QThread::currentThread() != m_fetcher->thread());
    std::unique_lock lock(m_state->mutex);
    State &state = *m_state;
    std::optional<quint64> asked;
    while (true) {
        if (state.closed)
            return Chunk { {}, std::make_exception_ptr(CancellationError()) };
        if (std::optional<Chunk> held = state.slice(offset, maxLength)) {
            state.readTo = offset + held->bytes.size();
            // The stream waits for room: there is some now.
            if (state.stream && state.stream->paused) {
                state.stream->paused = false;
                post([fetcher = m_fetcher] { fetcher->resume(); });
            }
            if (state.stream)
                state.stream->wanted = false;
            return *held;
        }
        if (asked && *asked == state.fetch && !state.running) {
            if (state.error)
                return Chunk { {}, state.error };
            // The answer did not cover the offset (a range the service shortened): the end.
            if (!state.stream || state.stream->held.end() <= offset)
                return Chunk {};
        }
        if (state.running && state.stream && offset >= state.stream->held.start) {
            // The file comes as one stream: it gets there going forward.
            state.stream->skipTo = std::max(state.stream->skipTo, offset);
            state.stream->wanted = true;
            state.readTo = std::max(state.readTo, offset);
            asked = state.fetch;
            if (state.stream->paused) {
                state.stream->paused = false;
                post([fetcher = m_fetcher] { fetcher->resume(); });
            }
        } else if (!state.running || !asked || *asked != state.fetch) {
            const quint64 number = ++state.fetch;
            asked = number;
            state.running = true;
            state.error = nullptr;
            state.stream.reset();
            // The reader is here now: a stream that answers this fetch keeps what follows this
            // offset, not only what follows a later place read before.
            state.readTo = offset;
            const qint64 length = offset == state.lastEnd
                ? std::min(state.lastLength * 2, kLargestWindow)
                : kSmallestWindow;
            state.lastEnd = offset + length;
            state.lastLength = length;
            post([fetcher = m_fetcher, number, offset, length] {
                fetcher->fetch(number, offset, length);
            });
        }
        state.done.wait(lock);
    }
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
    if (QThread::currentThread() == m_fetcher->thread())
        m_fetcher->cancel();
    else
        post([fetcher = m_fetcher] { fetcher->cancel(); });
}

qint64 RangedAudioSource::bytesReceived() const
{
    return m_state->received.load();
}

template<typename F> void RangedAudioSource::post(F call) const
{
    // Posted under the source's lock or before it goes: the fetcher is still there to receive it.
    QMetaObject::invokeMethod(m_fetcher, std::move(call), Qt::QueuedConnection);
}

std::unique_ptr<MediaByteSource>
WorkspaceAPI::openAudioStream(const StreamingPlayerItem &item) const
{
    return std::make_unique<RangedAudioSource>(m_session, item.url, item.headers, m_clock);
}

} // namespace vesko
