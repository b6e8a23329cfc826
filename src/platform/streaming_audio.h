#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vesko {

class Clock;
class Timer;

// The position of a streamed player: where it plays, whether a seek is still on its way, and the
// number of the latest seek. A seek request bumps the number, sets `isSeeking` and moves `time`
// to the target in one assignment; only the completion of that very seek clears `isSeeking`, and
// while it is set the running player's position reports leave `time` alone.
struct PlaybackClock
{
    double time = 0;
    bool isSeeking = false;
    int seekID = 0;

    friend bool operator==(const PlaybackClock &, const PlaybackClock &) = default;
};

// The observable position of one player. Timelines and scrubbers observe this object rather than
// the player, so that ten position updates a second redraw only what shows the position. Every
// assignment notifies, an equal value included.
class PlaybackProgress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double time READ time NOTIFY clockChanged)
    Q_PROPERTY(bool isSeeking READ isSeeking NOTIFY clockChanged)
    Q_PROPERTY(int seekID READ seekID NOTIFY clockChanged)

public:
    using QObject::QObject;

    const PlaybackClock &clock() const { return m_clock; }
    void setClock(const PlaybackClock &clock);

    double time() const { return m_clock.time; }
    bool isSeeking() const { return m_clock.isSeeking; }
    int seekID() const { return m_clock.seekID; }

Q_SIGNALS:
    void clockChanged(const vesko::PlaybackClock &clock);

private:
    PlaybackClock m_clock;
};

// Reloads a player made since playback last ran.
struct StreamRetry
{
    int attempts = 0;

    friend bool operator==(const StreamRetry &, const StreamRetry &) = default;
};

// A failure of the media engine itself. Failures of the transport (the service's errors, a lost
// connection) travel inside as `underlying`, as the transport threw them.
class MediaError : public std::exception
{
public:
    enum class Kind {
        unrecognizedFormat, // no demuxer knows the bytes, or they hold no audio
        decoderNotFound, // the audio's codec cannot be decoded here
        decodeFailed,
        readFailed, // the bytes could not be read; see `underlying`
        outputFailed, // the audio device refused the stream
    };

    MediaError(Kind kind, QString detail, std::exception_ptr underlying = nullptr);

    Kind kind;
    QString detail;
    std::exception_ptr underlying;

    const char *what() const noexcept override;

private:
    QByteArray m_what;
};

// True when the error, or else the error it carries, says that the file cannot be decoded here
// (an unknown format or a missing decoder), as opposed to a failure of the transport.
bool isUnsupportedMediaError(const std::exception_ptr &error);

enum class AudioTimePitchAlgorithm { spectral, timeDomain, varispeed };

// What a streaming player plays: the address, the header fields of every request for its bytes,
// and how the engine should treat it.
struct StreamingPlayerItem
{
    QUrl url;
    QHash<QByteArray, QByteArray> headers;
    bool preferPreciseDurationAndTiming = true;
    std::chrono::seconds preferredForwardBufferDuration { 0 }; // zero: the engine's choice
    AudioTimePitchAlgorithm pitchAlgorithm = AudioTimePitchAlgorithm::spectral;
};

// An item built for streaming: no precise duration asked before playback, 20 s read ahead, and a
// pitch that stays put when the rate changes. The headers go with every request for the audio
// (that is how the account's authorisation reaches the service). It never fails: an address that
// cannot be loaded shows later as the player's failed status.
StreamingPlayerItem makeStreamingPlayerItem(const QUrl &url,
                                            const QHash<QByteArray, QByteArray> &headers);

// The bytes of one media resource, read by the engine's reader thread. `read` blocks that thread
// (never the main one) until bytes from `offset` are at hand.
class MediaByteSource
{
public:
    struct Chunk
    {
        // At most the length asked for; empty at the end of the resource.
        QByteArray bytes;
        // The transport's own failure (for example the service's error for a 401).
        std::exception_ptr error;
    };

    virtual ~MediaByteSource() = default;

    virtual Chunk read(qint64 offset, qint64 maxLength) = 0;
    // The length of the resource, once a read has learnt it.
    virtual std::optional<qint64> size() const = 0;
    // Wakes a blocked read and fails every later one. Any thread.
    virtual void close() = 0;
    // Bytes received from the transport so far.
    virtual qint64 bytesReceived() const = 0;
};

// The player seam: one item, its status, its clock and its rate. The note audio player and the
// action items' dock drive it; the streaming engine is the real one, tests use a scripted one.
// Signals are emitted on the main thread.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    enum class ItemStatus { unknown, readyToPlay, failed };
    Q_ENUM(ItemStatus)
    enum class TimeControlStatus { paused, waitingToPlayAtSpecifiedRate, playing };
    Q_ENUM(TimeControlStatus)

    // `clock` drives the periodic time observers.
    explicit MediaPlayer(Clock *clock, QObject *parent = nullptr);
    ~MediaPlayer() override;

    virtual ItemStatus itemStatus() const = 0;
    // The failure when the status is `failed`.
    virtual std::exception_ptr itemError() const = 0;
    virtual TimeControlStatus timeControlStatus() const = 0;
    // The item's length in seconds; nothing while it is not known.
    virtual std::optional<double> itemDuration() const = 0;
    virtual double currentTime() const = 0;

    virtual void setAutomaticallyWaitsToMinimizeStalling(bool waits) = 0;
    virtual float defaultRate() const = 0;
    // The rate that play() starts at.
    virtual void setDefaultRate(float rate) = 0;
    virtual float rate() const = 0;
    // Zero pauses; anything above runs at that rate.
    virtual void setRate(float rate) = 0;
    void play() { setRate(defaultRate()); }
    void pause() { setRate(0); }

    // Seeks to `seconds`, landing between `toleranceBefore` before and `toleranceAfter` after it.
    // `completion` is called once, on any thread, with false when a later seek or
    // cancelPendingSeeks() interrupted this one.
    virtual void seek(double seconds, double toleranceBefore, double toleranceAfter,
                      std::function<void(bool finished)> completion)
        = 0;
    virtual void cancelPendingSeeks() = 0;

    // Calls `callback` with the current time every `interval` while the rate is not zero, and at
    // once whenever the time jumps or the rate changes. Returns a token for removeTimeObserver().
    int addPeriodicTimeObserver(std::chrono::milliseconds interval,
                                std::function<void(double seconds)> callback);
    void removeTimeObserver(int token);

Q_SIGNALS:
    void itemStatusChanged(vesko::MediaPlayer::ItemStatus status);
    void timeControlStatusChanged(vesko::MediaPlayer::TimeControlStatus status);
    void didPlayToEndTime();

protected:
    // Subclasses report jumps of the time and changes of the rate through these.
    void timeDidJump();
    void rateDidChange();

private:
    struct Observer
    {
        std::chrono::milliseconds interval;
        std::function<void(double)> callback;
        std::unique_ptr<Timer> timer;
    };
    void fire(Observer &observer);
    void updateObserverTimers();

    Clock *m_clock;
    std::map<int, Observer> m_observers;
    int m_nextObserver = 1;
};

// Builds players. The bytes come from `source` (engines that fetch nothing themselves need one).
class MediaEngine
{
public:
    virtual ~MediaEngine() = default;
    virtual std::unique_ptr<MediaPlayer> makePlayer(const StreamingPlayerItem &item,
                                                    std::unique_ptr<MediaByteSource> source,
                                                    Clock *clock)
        = 0;
};

// The seek that every streamed player makes: pending seeks of the item are cancelled, then the
// player seeks to `seconds` landing up to 0.5 s after it and never before. `completion` runs on
// the main thread, once per request, false when a later seek interrupted this one.
void seek(MediaPlayer &player, double seconds, std::function<void(bool finished)> completion);

// What the owner of a media player hears of it; a report without a handler is not followed.
struct MediaPlayerReports
{
    std::function<void(MediaPlayer::ItemStatus)> itemStatus;
    std::function<void(MediaPlayer::TimeControlStatus)> timeControlStatus;
    std::function<void()> playedToEnd;
};

// Connects the reports, each queued on `owner`'s thread and only while `isCurrent()` holds: a
// report queued before the owner dropped the player arrives after it. The player's present
// statuses follow as reports too, since it may be ready already. Returns the connections, for
// the owner to cut when it drops the player.
std::vector<QMetaObject::Connection> followMediaPlayer(QObject *owner, MediaPlayer *player,
                                                       std::function<bool()> isCurrent,
                                                       MediaPlayerReports reports);

} // namespace vesko
