#pragma once

#include "platform/kept_task.h"
#include "platform/streaming_audio.h"
#include "service/workspace_api.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesko {

class Clock;

// The views declare the position object by its type.
struct PlaybackProgressForeign
{
    Q_GADGET
    QML_FOREIGN(vesko::PlaybackProgress)
    QML_NAMED_ELEMENT(PlaybackProgress)
    QML_UNCREATABLE("Each player has its own")
};

// Plays the recording of one note, streamed from the service with the account's authorisation,
// and publishes its state for the player bar and the transcript. The position goes out only
// through `progress`, ten times a second while playing; the other properties change with state.
//
// A note without audio, or whose audio cannot be decoded here, is simulated: playing advances
// the clock by itself, one second per second of playback, so the transcript and the timeline
// behave as they do with real audio.
//
// A failure of the stream reloads the audio after 1 s, then 2 s, resuming at the clock's
// position; the third failure in a row pauses and goes to `onError`. Nothing is thrown.
class NoteAudioPlayer : public QObject, public std::enable_shared_from_this<NoteAudioPlayer>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Players come from the store's registry")
    Q_PROPERTY(vesko::PlaybackProgress *progress READ progress CONSTANT)
    Q_PROPERTY(QString noteId READ noteId CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    // Always above 0.
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    // Whole seconds, once the stream states its length; undefined until then.
    Q_PROPERTY(QVariant loadedDuration READ loadedDurationValue NOTIFY loadedDurationChanged)
    Q_PROPERTY(bool usesSimulation READ usesSimulation NOTIFY usesSimulationChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)

public:
    // The simulated length of a note that states none.
    static constexpr double kSimulatedLength = 226;

    // Loads nothing. Without an engine or a clock it takes the streaming engine and the
    // system clock.
    NoteAudioPlayer(QString noteId, std::optional<QString> audioPath, double duration,
                    std::shared_ptr<MediaEngine> engine = {}, Clock *clock = nullptr,
                    QObject *parent = nullptr);
    ~NoteAudioPlayer() override;

    // Set by the owner before prepare(): the client that resolves the audio (never owned;
    // without it nothing loads) and where failures go, on the main thread.
    QPointer<WorkspaceAPI> api;
    std::function<void(std::exception_ptr)> onError;

    PlaybackProgress *progress() const { return m_progress; }
    const QString &noteId() const { return m_noteId; }
    const std::optional<QString> &audioPath() const { return m_audioPath; }
    double noteDuration() const { return m_noteDuration; }
    bool isPlaying() const { return m_isPlaying; }
    bool isBuffering() const { return m_isBuffering; }
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    const std::optional<double> &loadedDuration() const { return m_loadedDuration; }
    bool usesSimulation() const { return m_usesSimulation; }
    // The stream's length, else the note's, else the simulated 226 s, else 0.
    double duration() const;

    // Starts loading after `delay` seconds (owners pass 0) unless there is no audio path or
    // client, the player simulates, or audio is loaded or loading. Returns at once.
    void prepare(double delay = 0);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePlayback();
    // Moves to `seconds` (clamped to 0 … duration). `play` true starts playback once there.
    Q_INVOKABLE void seek(double seconds, bool play);
    // Drops the loaded audio and any load under way; playing, speed and position stay.
    void tearDown();

    // For tests and measurements.
    bool isReady() const { return m_isReady; }
    const StreamRetry &retry() const { return m_retry; }
    MediaPlayer *mediaPlayer() const { return m_player.get(); }
    // How often a load started.
    int loadCount() const { return m_loadCount; }

Q_SIGNALS:
    void isPlayingChanged();
    void isBufferingChanged();
    void speedChanged();
    void loadedDurationChanged();
    void usesSimulationChanged();
    void durationChanged();

private:
    QVariant loadedDurationValue() const;
    void setIsPlaying(bool value);
    void setIsBuffering(bool value);
    void setLoadedDuration(std::optional<double> value);
    void setUsesSimulation(bool value);
    void setClock(const PlaybackClock &clock) { m_progress->setClock(clock); }
    const PlaybackClock &clock() const { return m_progress->clock(); }

    void attach(const StreamingPlayerItem &item);
    void handleItemStatus(MediaPlayer::ItemStatus status);
    void handleTimeControlStatus(MediaPlayer::TimeControlStatus status);
    void handlePlayedToEnd();
    void handleTick(double seconds);
    void seekPlayer(double seconds);
    void finishSeek(int id, bool finished);
    void handleFailure(std::exception_ptr error);
    void fallBackToSimulation(std::exception_ptr error);
    void startSimulation();
    void advanceSimulation();
    void report(std::exception_ptr error);

    PlaybackProgress *m_progress;
    QString m_noteId;
    std::optional<QString> m_audioPath;
    double m_noteDuration;
    std::shared_ptr<MediaEngine> m_engine;
    Clock *m_clock;

    bool m_isPlaying = false;
    bool m_isBuffering = false;
    double m_speed = 1.0;
    std::optional<double> m_loadedDuration;
    bool m_usesSimulation;
    std::unique_ptr<MediaPlayer> m_player;
    bool m_isReady = false;
    std::optional<int> m_timeObserver;
    std::vector<QMetaObject::Connection> m_cancellables;
    KeptTask m_loadTask;
    bool m_hasLoadTask = false;
    KeptTask m_simulationTask;
    StreamRetry m_retry;
    int m_loadCount = 0;
};

// What a playback failure is reported as: a lost connection is `offline`, a transfer that timed
// out `timedOut`, another error of the service client is that error itself (a 401 is
// `unauthorized`), and anything else goes as it came.
std::exception_ptr playbackError(const std::exception_ptr &error);

// The store's registry of note audio players: one per note and audio path, at most three, most
// recently requested last. A player the registry drops is paused and torn down; a view that still
// holds it keeps it alive, and it plays again if asked.
class NoteAudioPlayers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The registry belongs to the workspace store")
public:
    static constexpr int kCapacity = 3;

    explicit NoteAudioPlayers(QObject *parent = nullptr, std::shared_ptr<MediaEngine> engine = {},
                              Clock *clock = nullptr);
    ~NoteAudioPlayers() override;

    // Oldest first.
    QList<NoteAudioPlayer *> players() const;

    // The player of that note and audio path (two absent paths are equal), moved to the end;
    // otherwise the note's other players are dropped, a new one is appended, and the oldest are
    // dropped until three remain. Creating a player loads nothing.
    NoteAudioPlayer *player(const QString &noteId, const std::optional<QString> &audioPath,
                            double duration);
    // The same for views: `audioPath` is a string, or null/undefined for none.
    Q_INVOKABLE vesko::NoteAudioPlayer *playerForNote(const QString &noteId,
                                                      const QVariant &audioPath, double duration);

    // Pauses and tears down every player and empties the registry.
    void stopAll();

private:
    void drop(const std::shared_ptr<NoteAudioPlayer> &player);

    std::shared_ptr<MediaEngine> m_engine;
    Clock *m_clock;
    std::vector<std::shared_ptr<NoteAudioPlayer>> m_players;
};

} // namespace vesko
