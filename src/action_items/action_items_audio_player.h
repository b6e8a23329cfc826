#pragma once

#include "action_items/action_items_hub_model.h"
#include "platform/streaming_audio.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace vesko {

class Clock;
class Timer;
class WorkspaceAPI;

// Plays the recording of a meeting from the moment one of its action items was said. It streams
// the note's audio from the service with the account's authorisation, keeps one recording loaded
// at a time (another item of the same note only seeks), preloads a recording while the pointer
// rests on an item's chip, and publishes its state for the rows and the audio dock. One item at
// a time is its track; a recording that cannot be loaded for a track raises `failures`.
class ActionItemsAudioPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY trackChanged)
    Q_PROPERTY(QString trackItemKey READ trackItemKey NOTIFY trackChanged)
    Q_PROPERTY(QString trackTaskText READ trackTaskText NOTIFY trackChanged)
    Q_PROPERTY(QString trackNoteTitle READ trackNoteTitle NOTIFY trackChanged)
    Q_PROPERTY(double trackDuration READ trackDuration NOTIFY trackChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    // Seconds of the loaded recording; 0 until known.
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(int failures READ failures NOTIFY failuresChanged)
    // Observed by the scrubber alone, so that the clock's ticks redraw nothing else.
    Q_PROPERTY(vesko::PlaybackProgress *progress READ progress CONSTANT)

public:
    struct Track
    {
        QString itemKey;
        QString noteId;
        QString noteTitle;
        QString taskText;
        double duration = 0;
        double initialTimestamp = 0;

        friend bool operator==(const Track &, const Track &) = default;
    };

    static constexpr std::chrono::milliseconds kPreloadDelay { 150 };
    static constexpr std::chrono::milliseconds kClockInterval { 250 };

    explicit ActionItemsAudioPlayer(QObject *parent = nullptr);
    ~ActionItemsAudioPlayer() override;

    // The media engine and clock; the streaming engine and the system clock unless a test sets
    // others before the first load.
    void setEngine(std::shared_ptr<MediaEngine> engine);
    void setClock(Clock *clock);

    const std::optional<Track> &track() const { return m_track; }
    bool hasTrack() const { return m_track.has_value(); }
    QString trackItemKey() const { return m_track ? m_track->itemKey : QString(); }
    QString trackTaskText() const { return m_track ? m_track->taskText : QString(); }
    QString trackNoteTitle() const { return m_track ? m_track->noteTitle : QString(); }
    double trackDuration() const { return m_track ? m_track->duration : 0; }
    bool isPlaying() const { return m_isPlaying; }
    bool isBuffering() const { return m_isBuffering; }
    double duration() const { return m_duration; }
    int failures() const { return m_failures; }
    PlaybackProgress *progress() const { return m_progress; }
    const PlaybackClock &clock() const { return m_progress->clock(); }

    // For tests: the loaded note, the media player of its recording, the pending start.
    const std::optional<QString> &loadedNoteId() const { return m_loadedNoteId; }
    MediaPlayer *mediaPlayer() const { return m_player.get(); }
    bool isReady() const { return m_isReady; }
    const std::optional<double> &pendingStart() const { return m_pendingStart; }

    // Plays the item's moment; when the item already is the track, pauses or resumes it.
    void play(const EnrichedActionItem &item, WorkspaceAPI *api);
    // Readies the item's recording at its moment, without playing, unless something is playing
    // or the recording is already loaded. Starts after the pointer has rested for 150 ms.
    void preload(const EnrichedActionItem &item, WorkspaceAPI *api);
    Q_INVOKABLE void cancelPreload();
    Q_INVOKABLE void togglePlayback();
    // Moves within the loaded recording, kept to 0 … its length.
    Q_INVOKABLE void seek(double seconds);
    // Hides the dock: pauses and forgets the track; the recording stays loaded.
    Q_INVOKABLE void close();
    // The hub goes away: everything is stopped and dropped.
    Q_INVOKABLE void stop();

    // The row's play-moment chip, by item key.
    Q_INVOKABLE void playItem(vesko::ActionItemsHubModel *hub, const QString &itemKey,
                              vesko::WorkspaceStore *store);
    Q_INVOKABLE void preloadItem(vesko::ActionItemsHubModel *hub, const QString &itemKey,
                                 vesko::WorkspaceStore *store);
    // Whether this item plays now (not merely is the paused track).
    Q_INVOKABLE bool isPlayingItem(const QString &itemKey) const
    {
        return m_isPlaying && m_track && m_track->itemKey == itemKey;
    }

Q_SIGNALS:
    void trackChanged();
    void isPlayingChanged();
    void isBufferingChanged();
    void durationChanged();
    void failuresChanged();

private:
    void setTrack(std::optional<Track> track);
    void setIsPlaying(bool value);
    void setIsBuffering(bool value);
    void setDuration(double value);
    void setClock(const PlaybackClock &clock) { m_progress->setClock(clock); }

    // The stored moment kept within the recording, as seek(to:) keeps its target.
    double clampedMoment(double moment, double knownDuration) const;
    void load(const EnrichedActionItem &item, WorkspaceAPI *api, double at);
    void attach(const QString &noteId, const QString &audioPath, QPointer<WorkspaceAPI> api);
    void seekTo(double seconds, bool thenPlay);
    void clearItem();
    void failLoad();
    void handleTick(double seconds);
    void handleControlStatus(MediaPlayer::TimeControlStatus status);
    void handleItemStatus(MediaPlayer::ItemStatus status);
    void handlePlaybackEnd();
    void handleSeekFinished(bool finished, int seekID, bool thenPlay);

    std::shared_ptr<MediaEngine> m_engine;
    Clock *m_clock;
    PlaybackProgress *m_progress;
    std::optional<Track> m_track;
    bool m_isPlaying = false;
    bool m_isBuffering = false;
    double m_duration = 0;
    int m_failures = 0;
    std::unique_ptr<MediaPlayer> m_player;
    std::optional<QString> m_loadedNoteId;
    std::optional<double> m_pendingStart;
    bool m_isReady = false;
    std::optional<int> m_timeObserver;
    std::vector<QMetaObject::Connection> m_itemObservers;
    // A load runs on the next turn of the event loop; a newer load or stop() moves this on,
    // and the older one then finds it changed and does nothing.
    quint64 m_loadGeneration = 0;
    std::unique_ptr<Timer> m_preloadTimer;
};

} // namespace vesko
