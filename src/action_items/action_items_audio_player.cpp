#include "action_items/action_items_audio_player.h"

#include "action_items/action_items_hub_model.h"
#include "action_items/enriched_action_item.h"
#include "platform/clock.h"
#include "platform/streaming_media_engine.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <cmath>

namespace vesko {

namespace {

std::shared_ptr<MediaEngine> streamingEngine()
{
    static const auto engine = std::make_shared<StreamingMediaEngine>();
    return engine;
}

ActionItemsAudioPlayer::Track trackOf(const EnrichedActionItem &item)
{
    return { item.id(), item.noteId, item.noteTitle, item.text, item.noteDuration, item.timestamp };
}

} // namespace

ActionItemsAudioPlayer::ActionItemsAudioPlayer(QObject *parent)
    : QObject(parent)
    , m_clock(Clock::system())
    , m_progress(new PlaybackProgress(this))
{
}

ActionItemsAudioPlayer::~ActionItemsAudioPlayer()
{
    stop();
}

void ActionItemsAudioPlayer::setEngine(std::shared_ptr<MediaEngine> engine)
{
    m_engine = std::move(engine);
}

void ActionItemsAudioPlayer::setClock(Clock *clock)
{
    m_clock = clock ? clock : Clock::system();
}

void ActionItemsAudioPlayer::setTrack(std::optional<Track> track)
{
    if (m_track == track)
        return;
    m_track = std::move(track);
    Q_EMIT trackChanged();
}

void ActionItemsAudioPlayer::setIsPlaying(bool value)
{
    if (m_isPlaying == value)
        return;
    m_isPlaying = value;
    Q_EMIT isPlayingChanged();
}

void ActionItemsAudioPlayer::setIsBuffering(bool value)
{
    if (m_isBuffering == value)
        return;
    m_isBuffering = value;
    Q_EMIT isBufferingChanged();
}

void ActionItemsAudioPlayer::setDuration(double value)
{
    if (m_duration == value)
        return;
    m_duration = value;
    Q_EMIT durationChanged();
}

double ActionItemsAudioPlayer::clampedMoment(double moment, double knownDuration) const
{
    // A stored moment comes from the service: it may be negative, not a number, or past the end.
    if (!std::isfinite(moment) || moment < 0)
        return 0;
    if (knownDuration > 0 && moment > knownDuration)
        return knownDuration;
    return moment;
}

void ActionItemsAudioPlayer::play(const EnrichedActionItem &item, WorkspaceAPI *api)
{
    cancelPreload();
    if (m_track && m_track->itemKey == item.id()) {
        togglePlayback();
        return;
    }
    setTrack(trackOf(item));
    setIsPlaying(true);
    if (m_loadedNoteId == item.noteId && m_player) {
        setIsBuffering(!m_isReady);
        seekTo(clampedMoment(item.timestamp, m_duration > 0 ? m_duration : item.noteDuration),
               true);
        return;
    }
    const double start = clampedMoment(item.timestamp, item.noteDuration);
    setClock(PlaybackClock { start, false, clock().seekID });
    setDuration(item.noteDuration);
    setIsBuffering(true);
    load(item, api, start);
}

void ActionItemsAudioPlayer::preload(const EnrichedActionItem &item, WorkspaceAPI *api)
{
    if (m_track || m_loadedNoteId == item.noteId)
        return;
    cancelPreload();
    m_preloadTimer = m_clock->createTimer();
    m_preloadTimer->setSingleShot(true);
    connect(m_preloadTimer.get(), &Timer::timeout, this,
            [this, item, api = QPointer<WorkspaceAPI>(api)] {
                // The timer is the one calling: it goes once this turn of the loop is over.
                m_preloadTimer.release()->deleteLater();
                if (m_track)
                    return;
                load(item, api, clampedMoment(item.timestamp, item.noteDuration));
            });
    m_preloadTimer->start(kPreloadDelay);
}

void ActionItemsAudioPlayer::cancelPreload()
{
    m_preloadTimer.reset();
}

void ActionItemsAudioPlayer::load(const EnrichedActionItem &item, WorkspaceAPI *api, double at)
{
    const quint64 generation = ++m_loadGeneration;
    clearItem();
    m_player.reset();
    m_loadedNoteId = item.noteId;
    m_pendingStart = at;
    // The address is looked up on the next turn of the event loop, as a lookup on the client's
    // own queue would be: a later load or a stop before then abandons this one.
    QMetaObject::invokeMethod(
        this,
        [this, generation, noteId = item.noteId, path = item.noteAudioPath,
         client = QPointer<WorkspaceAPI>(api)] {
            if (generation != m_loadGeneration || m_loadedNoteId != noteId)
                return;
            attach(noteId, path, client);
        },
        Qt::QueuedConnection);
}

void ActionItemsAudioPlayer::attach(const QString &noteId, const QString &audioPath,
                                    QPointer<WorkspaceAPI> api)
{
    Q_UNUSED(noteId)
    const std::optional<WorkspaceAPI::AudioLocation> location
        = api ? api->audioURL(audioPath) : std::nullopt;
    if (!location) {
        failLoad();
        return;
    }
    const StreamingPlayerItem item = makeStreamingPlayerItem(location->url, location->headers);
    if (!m_engine)
        m_engine = streamingEngine();
    m_player = m_engine->makePlayer(item, api->openAudioStream(item), m_clock);
    // Playing starts at once when asked, as the platform's play-immediately does.
    m_player->setAutomaticallyWaitsToMinimizeStalling(false);
    m_isReady = false;

    MediaPlayer *player = m_player.get();
    const QPointer<MediaPlayer> weak(player);
    m_itemObservers = followMediaPlayer(
        this, player, [this, weak] { return weak && weak.data() == m_player.get(); },
        { .itemStatus = [this](MediaPlayer::ItemStatus status) { handleItemStatus(status); },
          .timeControlStatus
          = [this](MediaPlayer::TimeControlStatus status) { handleControlStatus(status); },
          .playedToEnd = [this] { handlePlaybackEnd(); } });
    m_timeObserver
        = player->addPeriodicTimeObserver(kClockInterval, [guard = QPointer(this)](double seconds) {
              if (guard)
                  guard->handleTick(seconds);
          });
}

void ActionItemsAudioPlayer::handleItemStatus(MediaPlayer::ItemStatus status)
{
    switch (status) {
    case MediaPlayer::ItemStatus::failed:
        failLoad();
        return;
    case MediaPlayer::ItemStatus::readyToPlay: {
        if (m_isReady || !m_player)
            return;
        m_isReady = true;
        const std::optional<double> length = m_player->itemDuration();
        if (m_track && length && std::isfinite(*length) && *length > 0)
            setDuration(*length);
        seekTo(m_pendingStart.value_or(clock().time), m_isPlaying);
        return;
    }
    case MediaPlayer::ItemStatus::unknown:
        return;
    }
}

void ActionItemsAudioPlayer::seekTo(double seconds, bool thenPlay)
{
    if (!m_isReady || !m_player) {
        m_pendingStart = seconds;
        setClock(PlaybackClock { seconds, false, clock().seekID });
        return;
    }
    m_pendingStart.reset();
    const int id = clock().seekID + 1;
    setClock(PlaybackClock { seconds, true, id });
    vesko::seek(*m_player, seconds, [guard = QPointer(this), id, thenPlay](bool finished) {
        if (guard)
            guard->handleSeekFinished(finished, id, thenPlay);
    });
}

void ActionItemsAudioPlayer::handleSeekFinished(bool finished, int seekID, bool thenPlay)
{
    const PlaybackClock now = clock();
    if (now.seekID != seekID || !now.isSeeking)
        return;
    setClock(PlaybackClock { now.time, false, now.seekID });
    if (finished && thenPlay && m_isPlaying && m_player)
        m_player->setRate(1.0f);
}

void ActionItemsAudioPlayer::seek(double seconds)
{
    double bound = 0;
    if (m_duration > 0)
        bound = m_duration;
    else if (m_track)
        bound = m_track->duration;
    double position = std::isnan(seconds) ? 0 : seconds;
    if (bound > 0)
        position = std::min(position, bound);
    position = std::max(position, 0.0);
    if (!std::isfinite(position))
        position = 0;
    seekTo(position, m_isPlaying);
}

void ActionItemsAudioPlayer::togglePlayback()
{
    if (!m_track)
        return;
    if (m_isPlaying) {
        setIsPlaying(false);
        setIsBuffering(false);
        if (m_player)
            m_player->pause();
        return;
    }
    setIsPlaying(true);
    if (m_isReady && m_player)
        m_player->setRate(1.0f);
    else
        setIsBuffering(true);
}

void ActionItemsAudioPlayer::handleControlStatus(MediaPlayer::TimeControlStatus status)
{
    if (!m_track)
        return;
    switch (status) {
    case MediaPlayer::TimeControlStatus::paused:
        if (m_isReady && !clock().isSeeking)
            setIsBuffering(false);
        return;
    case MediaPlayer::TimeControlStatus::waitingToPlayAtSpecifiedRate:
        setIsBuffering(true);
        return;
    case MediaPlayer::TimeControlStatus::playing:
        setIsPlaying(true);
        setIsBuffering(false);
        return;
    }
}

void ActionItemsAudioPlayer::handleTick(double seconds)
{
    if (!m_track || !m_isReady || !m_player)
        return;
    PlaybackClock next = clock();
    if (!next.isSeeking && std::isfinite(seconds))
        next.time = std::max(seconds, 0.0);
    setClock(next);
    const std::optional<double> length = m_player->itemDuration();
    if (length && std::isfinite(*length) && *length > 0 && *length != m_duration)
        setDuration(*length);
}

void ActionItemsAudioPlayer::handlePlaybackEnd()
{
    setIsPlaying(false);
    setIsBuffering(false);
}

void ActionItemsAudioPlayer::failLoad()
{
    clearItem();
    m_player.reset();
    if (!m_track)
        return; // a preload: nothing was shown, nothing to report
    setTrack(std::nullopt);
    setIsPlaying(false);
    setIsBuffering(false);
    ++m_failures;
    Q_EMIT failuresChanged();
}

void ActionItemsAudioPlayer::clearItem()
{
    for (const QMetaObject::Connection &connection : m_itemObservers)
        disconnect(connection);
    m_itemObservers.clear();
    if (m_timeObserver && m_player)
        m_player->removeTimeObserver(*m_timeObserver);
    m_timeObserver.reset();
    m_isReady = false;
    m_loadedNoteId.reset();
    const PlaybackClock now = clock();
    setClock(PlaybackClock { now.time, false, now.seekID });
}

void ActionItemsAudioPlayer::close()
{
    if (m_player)
        m_player->pause();
    setIsPlaying(false);
    setIsBuffering(false);
    setTrack(std::nullopt);
}

void ActionItemsAudioPlayer::stop()
{
    cancelPreload();
    ++m_loadGeneration;
    close();
    clearItem();
    m_player.reset();
}

void ActionItemsAudioPlayer::playItem(ActionItemsHubModel *hub, const QString &itemKey,
                                      WorkspaceStore *store)
{
    const EnrichedActionItem *item = hub ? hub->itemByKey(itemKey) : nullptr;
    if (item)
        play(*item, store ? store->api() : nullptr);
}

void ActionItemsAudioPlayer::preloadItem(ActionItemsHubModel *hub, const QString &itemKey,
                                         WorkspaceStore *store)
{
    const EnrichedActionItem *item = hub ? hub->itemByKey(itemKey) : nullptr;
    if (item)
        preload(*item, store ? store->api() : nullptr);
}

} // namespace vesko
