#include "store/note_audio_players.h"

#include "platform/clock.h"
#include "platform/logging.h"
#include "platform/streaming_media_engine.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"

#include <QQmlEngine>

#include <cmath>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcNoteAudio, "NoteAudio")

namespace {

constexpr std::chrono::milliseconds kTimeObserverInterval { 100 };
constexpr std::chrono::milliseconds kShortestSimulationTick { 50 };

// One simulated second per tick: 1000 ms divided by the speed, to the nearest millisecond.
std::chrono::milliseconds simulationInterval(double speed)
{
    const long long milliseconds = std::llround(1000.0 / speed);
    return std::max(std::chrono::milliseconds(milliseconds), kShortestSimulationTick);
}

std::shared_ptr<MediaEngine> streamingEngine()
{
    static const auto engine = std::make_shared<StreamingMediaEngine>();
    return engine;
}

// Halves away from zero, as the spoken length of a recording is rounded everywhere.
double wholeSeconds(double seconds)
{
    return std::round(seconds);
}

} // namespace

NoteAudioPlayer::NoteAudioPlayer(QString noteId, std::optional<QString> audioPath, double duration,
                                 std::shared_ptr<MediaEngine> engine, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_progress(new PlaybackProgress(this))
    , m_noteId(std::move(noteId))
    , m_audioPath(std::move(audioPath))
    , m_noteDuration(duration)
    , m_engine(engine ? std::move(engine) : streamingEngine())
    , m_clock(clock ? clock : Clock::system())
    , m_usesSimulation(!m_audioPath.has_value())
{
}

NoteAudioPlayer::~NoteAudioPlayer()
{
    tearDown();
}

double NoteAudioPlayer::duration() const
{
    if (m_loadedDuration && *m_loadedDuration > 0)
        return *m_loadedDuration;
    if (m_noteDuration > 0)
        return m_noteDuration;
    if (m_usesSimulation)
        return kSimulatedLength;
    return 0;
}

QVariant NoteAudioPlayer::loadedDurationValue() const
{
    return m_loadedDuration ? QVariant(*m_loadedDuration) : QVariant();
}

void NoteAudioPlayer::setIsPlaying(bool value)
{
    if (m_isPlaying == value)
        return;
    m_isPlaying = value;
    Q_EMIT isPlayingChanged();
}

void NoteAudioPlayer::setIsBuffering(bool value)
{
    if (m_isBuffering == value)
        return;
    m_isBuffering = value;
    Q_EMIT isBufferingChanged();
}

void NoteAudioPlayer::setLoadedDuration(std::optional<double> value)
{
    if (m_loadedDuration == value)
        return;
    const double before = duration();
    m_loadedDuration = value;
    Q_EMIT loadedDurationChanged();
    if (duration() != before)
        Q_EMIT durationChanged();
}

void NoteAudioPlayer::setUsesSimulation(bool value)
{
    if (m_usesSimulation == value)
        return;
    const double before = duration();
    m_usesSimulation = value;
    Q_EMIT usesSimulationChanged();
    if (duration() != before)
        Q_EMIT durationChanged();
}

void NoteAudioPlayer::setSpeed(double speed)
{
    // The simulation divides by the speed: only rates above zero are taken.
    if (!std::isfinite(speed) || speed <= 0 || speed == m_speed)
        return;
    m_speed = speed;
    Q_EMIT speedChanged();
    if (m_player)
        m_player->setDefaultRate(float(speed));
    if (!m_isPlaying)
        return;
    if (m_usesSimulation)
        startSimulation();
    else if (m_isReady)
        m_player->setRate(float(speed));
}

void NoteAudioPlayer::prepare(double delay)
{
    if (!m_audioPath || !api || m_usesSimulation || m_player || m_hasLoadTask)
        return;
    m_hasLoadTask = true;
    ++m_loadCount;
    m_loadTask.start([this, guard = QPointer(this), delay, client = api,
                      path = *m_audioPath](CancellationToken token) -> QCoro::Task<> {
        if (delay > 0) {
            // A cancelled wait is no error: the checks below decide.
            co_await sleep(*m_clock, std::chrono::milliseconds(qint64(delay * 1000)), token);
        }
        if (!alive(guard, token) || !client)
            co_return;
        const std::optional<WorkspaceAPI::AudioLocation> location = client->audioURL(path);
        if (!location) {
            tearDown();
            setUsesSimulation(true);
            setIsBuffering(false);
            if (m_isPlaying)
                startSimulation();
            co_return;
        }
        attach(makeStreamingPlayerItem(location->url, location->headers));
    });
}

void NoteAudioPlayer::attach(const StreamingPlayerItem &item)
{
    std::unique_ptr<MediaByteSource> source = api ? api->openAudioStream(item) : nullptr;
    m_player = m_engine->makePlayer(item, std::move(source), m_clock);
    m_player->setAutomaticallyWaitsToMinimizeStalling(false);
    m_player->setDefaultRate(float(m_speed));
    MediaPlayer *player = m_player.get();
    const QPointer<MediaPlayer> weak(player);
    m_cancellables = followMediaPlayer(
        this, player, [this, weak] { return weak && weak.data() == m_player.get(); },
        { .itemStatus = [this](MediaPlayer::ItemStatus status) { handleItemStatus(status); },
          .timeControlStatus
          = [this](MediaPlayer::TimeControlStatus status) { handleTimeControlStatus(status); },
          .playedToEnd = [this] { handlePlayedToEnd(); } });
    m_timeObserver = player->addPeriodicTimeObserver(kTimeObserverInterval,
                                                     [guard = QPointer(this)](double seconds) {
                                                         if (guard)
                                                             guard->handleTick(seconds);
                                                     });
}

void NoteAudioPlayer::handleItemStatus(MediaPlayer::ItemStatus status)
{
    switch (status) {
    case MediaPlayer::ItemStatus::failed:
        handleFailure(m_player->itemError());
        return;
    case MediaPlayer::ItemStatus::readyToPlay: {
        if (m_isReady || !m_player)
            return;
        m_isReady = true;
        const std::optional<double> length = m_player->itemDuration();
        if (length && std::isfinite(*length) && *length > 0)
            setLoadedDuration(wholeSeconds(*length));
        if (clock().time > 0)
            seekPlayer(clock().time);
        else if (m_isPlaying)
            m_player->play();
        return;
    }
    case MediaPlayer::ItemStatus::unknown:
        return;
    }
}

void NoteAudioPlayer::handleTimeControlStatus(MediaPlayer::TimeControlStatus status)
{
    switch (status) {
    case MediaPlayer::TimeControlStatus::paused:
        if (m_isReady && !clock().isSeeking)
            setIsBuffering(false);
        return;
    case MediaPlayer::TimeControlStatus::waitingToPlayAtSpecifiedRate:
        setIsBuffering(m_isPlaying);
        return;
    case MediaPlayer::TimeControlStatus::playing:
        setIsBuffering(false);
        m_retry.attempts = 0;
        return;
    }
}

void NoteAudioPlayer::handlePlayedToEnd()
{
    setIsPlaying(false);
    setIsBuffering(false);
    if (m_player)
        seekPlayer(0);
}

void NoteAudioPlayer::handleTick(double seconds)
{
    if (!m_isReady || !m_isPlaying || !m_player)
        return;
    const std::optional<double> length = m_player->itemDuration();
    if (length && std::isfinite(*length) && *length > 0) {
        const double whole = wholeSeconds(*length);
        if (!m_loadedDuration || *m_loadedDuration != whole)
            setLoadedDuration(whole);
    }
    PlaybackClock next = clock();
    if (!next.isSeeking && std::isfinite(seconds))
        next.time = std::max(seconds, 0.0);
    setClock(next);
}

void NoteAudioPlayer::play()
{
    setIsPlaying(true);
    if (m_usesSimulation) {
        startSimulation();
        return;
    }
    if (m_isReady) {
        m_player->play();
        return;
    }
    setIsBuffering(true);
    if (!m_player && !m_hasLoadTask) {
        m_retry.attempts = 0;
        prepare(0);
    }
}

void NoteAudioPlayer::pause()
{
    setIsPlaying(false);
    setIsBuffering(false);
    m_simulationTask.cancel();
    if (m_player)
        m_player->pause();
}

void NoteAudioPlayer::togglePlayback()
{
    if (m_isPlaying)
        pause();
    else
        play();
}

void NoteAudioPlayer::seek(double seconds, bool play)
{
    double target = seconds;
    if (std::isnan(target) || target < 0)
        target = 0;
    const double length = duration();
    if (length > 0 && target > length)
        target = length;
    if (!std::isfinite(target))
        target = 0; // +infinity with no known length
    if (m_player && m_isReady) {
        if (play)
            setIsPlaying(true);
        seekPlayer(target);
        return;
    }
    PlaybackClock next = clock();
    next.time = target;
    next.isSeeking = false;
    setClock(next);
    if (play)
        this->play();
}

void NoteAudioPlayer::seekPlayer(double seconds)
{
    const int id = clock().seekID + 1;
    setClock(PlaybackClock { seconds, true, id });
    vesko::seek(*m_player, seconds, [guard = QPointer(this), id](bool finished) {
        if (guard)
            guard->finishSeek(id, finished);
    });
}

void NoteAudioPlayer::finishSeek(int id, bool finished)
{
    PlaybackClock next = clock();
    bool landed = false;
    if (next.seekID == id && next.isSeeking) {
        next.isSeeking = false;
        landed = finished;
    }
    setClock(next);
    if (landed && m_isPlaying && m_isReady && m_player)
        m_player->play();
}

void NoteAudioPlayer::handleFailure(std::exception_ptr error)
{
    if (!m_isReady && isUnsupportedMediaError(error)) {
        fallBackToSimulation(error);
        return;
    }
    tearDown();
    if (m_retry.attempts > 1) {
        pause();
        qCInfo(lcNoteAudio) << "playback failed after reloading twice";
        if (const std::exception_ptr reported = playbackError(error))
            report(reported);
        return;
    }
    m_retry.attempts += 1;
    setIsBuffering(m_isPlaying);
    prepare(double(m_retry.attempts));
}

void NoteAudioPlayer::fallBackToSimulation(std::exception_ptr error)
{
    if (error)
        report(error);
    tearDown();
    setUsesSimulation(true);
    setIsBuffering(false);
    if (m_isPlaying)
        startSimulation();
}

void NoteAudioPlayer::report(std::exception_ptr error)
{
    // The owner may tear the whole store down from here (a rejected session); a copy keeps the
    // callback alive through the call.
    const auto callback = onError;
    if (callback)
        callback(std::move(error));
}

void NoteAudioPlayer::tearDown()
{
    m_loadTask.cancel();
    m_hasLoadTask = false;
    if (m_timeObserver && m_player)
        m_player->removeTimeObserver(*m_timeObserver);
    m_timeObserver.reset();
    for (const QMetaObject::Connection &connection : m_cancellables)
        QObject::disconnect(connection);
    m_cancellables.clear();
    if (m_player) {
        m_player->pause();
        m_player.reset();
    }
    m_isReady = false;
    PlaybackClock next = clock();
    next.isSeeking = false;
    setClock(next);
}

void NoteAudioPlayer::startSimulation()
{
    m_simulationTask.start(
        [this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
            while (alive(guard, token)) {
                // The interval follows the speed as it is when each tick begins.
                co_await sleep(*m_clock, simulationInterval(m_speed), token);
                if (!alive(guard, token))
                    co_return;
                advanceSimulation();
            }
        });
}

void NoteAudioPlayer::advanceSimulation()
{
    const PlaybackClock now = clock();
    if (now.time >= duration()) {
        pause();
        setClock(PlaybackClock { 0, false, now.seekID });
        return;
    }
    setClock(PlaybackClock { now.time + 1, false, now.seekID });
}

std::exception_ptr playbackError(const std::exception_ptr &error)
{
    if (!error)
        return nullptr;
    std::exception_ptr candidate = error;
    try {
        std::rethrow_exception(error);
    } catch (const MediaError &mediaError) {
        if (mediaError.underlying)
            candidate = mediaError.underlying;
    } catch (...) {
    }
    try {
        std::rethrow_exception(candidate);
    } catch (const TransferError &transfer) {
        if (transfer.ownTimeout)
            return std::make_exception_ptr(VeskoAPIError::timedOut());
        switch (transportFailure(transfer.code)) {
        case TransportFailure::notConnected:
        case TransportFailure::connectionLost:
            return std::make_exception_ptr(VeskoAPIError::offline());
        case TransportFailure::timedOut:
            return std::make_exception_ptr(VeskoAPIError::timedOut());
        default:
            break;
        }
    } catch (const VeskoAPIError &) {
        // The client's own verdict (a 401 is `unauthorized`): the store acts on it.
        return candidate;
    } catch (const VeskoServerError &) {
        return candidate;
    } catch (...) {
    }
    return error;
}

NoteAudioPlayers::NoteAudioPlayers(QObject *parent, std::shared_ptr<MediaEngine> engine,
                                   Clock *clock)
    : QObject(parent)
    , m_engine(engine ? std::move(engine) : streamingEngine())
    , m_clock(clock ? clock : Clock::system())
{
}

NoteAudioPlayers::~NoteAudioPlayers()
{
    stopAll();
}

QList<NoteAudioPlayer *> NoteAudioPlayers::players() const
{
    QList<NoteAudioPlayer *> list;
    for (const auto &player : m_players)
        list.append(player.get());
    return list;
}

NoteAudioPlayer *NoteAudioPlayers::player(const QString &noteId,
                                          const std::optional<QString> &audioPath, double duration)
{
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if ((*it)->noteId() == noteId && (*it)->audioPath() == audioPath) {
            std::shared_ptr<NoteAudioPlayer> found = *it;
            m_players.erase(it);
            m_players.push_back(found);
            return found.get();
        }
    }
    std::vector<std::shared_ptr<NoteAudioPlayer>> stale;
    for (const auto &existing : m_players)
        if (existing->noteId() == noteId)
            stale.push_back(existing);
    for (const auto &old : stale)
        drop(old);

    // A view may keep a dropped player for a while: views share it, and it goes once the last
    // holder lets go. It goes later, never at once, so that a player whose own error callback
    // ends the store is not deleted under its feet.
    std::shared_ptr<NoteAudioPlayer> created(
        new NoteAudioPlayer(noteId, audioPath, duration, m_engine, m_clock),
        [](NoteAudioPlayer *player) { player->deleteLater(); });
    QQmlEngine::setObjectOwnership(created.get(), QQmlEngine::CppOwnership);
    m_players.push_back(created);
    while (m_players.size() > size_t(kCapacity))
        drop(m_players.front());
    return created.get();
}

NoteAudioPlayer *NoteAudioPlayers::playerForNote(const QString &noteId, const QVariant &audioPath,
                                                 double duration)
{
    std::optional<QString> path;
    if (audioPath.isValid() && !audioPath.isNull())
        path = audioPath.toString();
    return player(noteId, path, duration);
}

void NoteAudioPlayers::stopAll()
{
    const auto all = std::exchange(m_players, {});
    for (const auto &player : all) {
        player->pause();
        player->tearDown();
    }
}

void NoteAudioPlayers::drop(const std::shared_ptr<NoteAudioPlayer> &player)
{
    const std::shared_ptr<NoteAudioPlayer> keep = player;
    std::erase(m_players, keep);
    keep->pause();
    keep->tearDown();
}

} // namespace vesko
