#include "platform/streaming_audio.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vesko {

void PlaybackProgress::setClock(const PlaybackClock &clock)
{
    m_clock = clock;
    Q_EMIT clockChanged(m_clock);
}

MediaError::MediaError(Kind kind, QString detail, std::exception_ptr underlying)
    : kind(kind)
    , detail(std::move(detail))
    , underlying(std::move(underlying))
    , m_what(this->detail.toUtf8())
{
}

const char *MediaError::what() const noexcept
{
    return m_what.constData();
}

namespace {

bool isUnsupportedKind(const MediaError &error)
{
    return error.kind == MediaError::Kind::unrecognizedFormat
        || error.kind == MediaError::Kind::decoderNotFound;
}

} // namespace

bool isUnsupportedMediaError(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const MediaError &mediaError) {
        if (isUnsupportedKind(mediaError))
            return true;
        if (!mediaError.underlying)
            return false;
        try {
            std::rethrow_exception(mediaError.underlying);
        } catch (const MediaError &inner) {
            return isUnsupportedKind(inner);
        } catch (...) {
            return false;
        }
    } catch (...) {
        return false;
    }
}

StreamingPlayerItem makeStreamingPlayerItem(const QUrl &url,
                                            const QHash<QByteArray, QByteArray> &headers)
{
    StreamingPlayerItem item;
    item.url = url;
    item.headers = headers;
    item.preferPreciseDurationAndTiming = false;
    item.preferredForwardBufferDuration = std::chrono::seconds(20);
    item.pitchAlgorithm = AudioTimePitchAlgorithm::timeDomain;
    return item;
}

MediaPlayer::MediaPlayer(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
{
}

MediaPlayer::~MediaPlayer() = default;

int MediaPlayer::addPeriodicTimeObserver(std::chrono::milliseconds interval,
                                         std::function<void(double)> callback)
{
    const int token = m_nextObserver++;
    Observer &observer = m_observers[token];
    observer.interval = interval;
    observer.callback = std::move(callback);
    observer.timer = m_clock->createTimer();
    QObject::connect(observer.timer.get(), &Timer::timeout, this, [this, token] {
        const auto found = m_observers.find(token);
        if (found != m_observers.end())
            fire(found->second);
    });
    updateObserverTimers();
    return token;
}

void MediaPlayer::removeTimeObserver(int token)
{
    m_observers.erase(token);
}

void MediaPlayer::fire(Observer &observer)
{
    // The callback may remove observers (this one included): keep what it needs.
    const auto callback = observer.callback;
    callback(currentTime());
}

void MediaPlayer::updateObserverTimers()
{
    const bool running = rate() != 0;
    for (auto &[token, observer] : m_observers) {
        if (running && !observer.timer->isActive())
            observer.timer->start(observer.interval);
        else if (!running)
            observer.timer->stop();
    }
}

void MediaPlayer::timeDidJump()
{
    QList<int> tokens;
    for (const auto &[token, observer] : m_observers)
        tokens.append(token);
    for (const int token : tokens) {
        const auto found = m_observers.find(token);
        if (found != m_observers.end())
            fire(found->second);
    }
}

void MediaPlayer::rateDidChange()
{
    updateObserverTimers();
    timeDidJump();
}

void seek(MediaPlayer &player, double seconds, std::function<void(bool finished)> completion)
{
    // The half second after the target lets a streamed item land on a packet it already holds.
    static constexpr double kToleranceAfter = 0.5;
    player.cancelPendingSeeks();
    player.seek(seconds, 0, kToleranceAfter, [completion = std::move(completion)](bool finished) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [completion, finished] { completion(finished); },
            Qt::QueuedConnection);
    });
}

std::vector<QMetaObject::Connection> followMediaPlayer(QObject *owner, MediaPlayer *player,
                                                       std::function<bool()> isCurrent,
                                                       MediaPlayerReports reports)
{
    std::vector<QMetaObject::Connection> connections;
    const auto report = [owner, isCurrent](auto handler, auto... values) {
        QMetaObject::invokeMethod(
            owner,
            [isCurrent, handler, values...] {
                if (isCurrent())
                    handler(values...);
            },
            Qt::QueuedConnection);
    };
    if (reports.itemStatus) {
        connections.push_back(QObject::connect(
            player, &MediaPlayer::itemStatusChanged, owner,
            [isCurrent, handler = reports.itemStatus](MediaPlayer::ItemStatus status) {
                if (isCurrent())
                    handler(status);
            },
            Qt::QueuedConnection));
        report(reports.itemStatus, player->itemStatus());
    }
    if (reports.timeControlStatus) {
        connections.push_back(QObject::connect(
            player, &MediaPlayer::timeControlStatusChanged, owner,
            [isCurrent,
             handler = reports.timeControlStatus](MediaPlayer::TimeControlStatus status) {
                if (isCurrent())
                    handler(status);
            },
            Qt::QueuedConnection));
        report(reports.timeControlStatus, player->timeControlStatus());
    }
    if (reports.playedToEnd) {
        connections.push_back(QObject::connect(
            player, &MediaPlayer::didPlayToEndTime, owner,
            [isCurrent, handler = reports.playedToEnd] {
                if (isCurrent())
                    handler();
            },
            Qt::QueuedConnection));
    }
    return connections;
}

} // namespace vesko
