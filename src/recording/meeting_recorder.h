#pragma once

#include "platform/clock.h"
#include "recording/meeting_app.h"
#include "recording/recording_manifest.h"
#include "recording/recording_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vesko {

class MicrophoneCapture;
class RecordingTrack;
class SerialQueue;
class SystemAudioCapture;

// Runs one recording at a time: asks for the microphone, creates the folder and manifest, opens
// the "mic" and "system" tracks on one host-time origin, starts both captures and feeds them
// into the tracks. While it records it publishes the meters, the state of system audio and a
// warning when the other side seems silent, and keeps the manifest's duration current. Used on
// the main thread only; its file work (the folder, the manifest, closing the tracks) runs on a
// worker thread of its own, and starting a capture is awaited on the capture's queue, so neither
// a slow disk nor a slow audio server stops the window.
class MeetingRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QDateTime startedAt READ startedAt NOTIFY startedAtChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY micLevelChanged)
    Q_PROPERTY(double systemLevel READ systemLevel NOTIFY systemLevelChanged)
    Q_PROPERTY(SystemAudio systemAudio READ systemAudio NOTIFY systemAudioChanged)
    Q_PROPERTY(bool systemAudioLooksBlocked READ systemAudioLooksBlocked NOTIFY
                   systemAudioLooksBlockedChanged)
    // A MeetingApp, or null for a recording started by hand.
    Q_PROPERTY(QVariant meeting READ meetingValue NOTIFY meetingChanged)
public:
    enum class Phase { Idle, Starting, Recording, Stopping };
    Q_ENUM(Phase)
    enum class SystemAudio { Capturing, Unavailable, Off };
    Q_ENUM(SystemAudio)

    struct Finished
    {
        RecordingManifest manifest;
    };

    class RecorderError : public std::runtime_error
    {
    public:
        enum class Kind { PermissionDenied, NoDevice, Storage };
        explicit RecorderError(Kind kind);
        Kind kind() const { return m_kind; }
        // The sentence shown to the user.
        QString description() const;

    private:
        Kind m_kind;
    };

    explicit MeetingRecorder(std::shared_ptr<RecordingStore> store, Clock *clock = Clock::system(),
                             QObject *parent = nullptr);
    ~MeetingRecorder() override;

    Phase phase() const { return m_phase; }
    QDateTime startedAt() const { return m_startedAt; }
    double micLevel() const { return m_micLevel; }
    double systemLevel() const { return m_systemLevel; }
    SystemAudio systemAudio() const { return m_systemAudio; }
    bool systemAudioLooksBlocked() const { return m_systemAudioLooksBlocked; }
    const std::optional<MeetingApp> &meeting() const { return m_meeting; }
    QVariant meetingValue() const;
    const std::optional<RecordingManifest> &manifest() const { return m_manifest; }

    RecordingStore &store() const { return *m_store; }
    const std::shared_ptr<RecordingStore> &sharedStore() const { return m_store; }

    // Returns normally also when it did nothing (another recording or start is under way, or a
    // cancel() came while the permission question was open). Throws RecorderError.
    QCoro::Task<> start(QString userId, QString templateId, QString templateName,
                        std::optional<MeetingApp> meeting);
    // Stops the captures, then closes the tracks and writes the finished manifest off the main
    // thread; phase is stopping meanwhile. Nothing when no recording runs.
    QCoro::Task<std::optional<Finished>> stop();
    // For the application's end: stops at once, the recording stays on disk for recovery.
    void cancel();
    // Seconds since the start; 0 when idle.
    Q_INVOKABLE double elapsed() const;

    // Replaces the microphone permission question (tests hold the answer back).
    void setMicrophoneAccessRequest(std::function<QCoro::Task<bool>()> request);

Q_SIGNALS:
    void phaseChanged();
    void startedAtChanged();
    void micLevelChanged();
    void systemLevelChanged();
    void systemAudioChanged();
    void systemAudioLooksBlockedChanged();
    void meetingChanged();

private:
    void reset();
    void stopCaptures();
    void closeTracks(qint64 *micFrames, qint64 *systemFrames);
    void startMeter();
    void meterTick();
    void secondTick();

    void setPhase(Phase phase);
    void setStartedAt(const QDateTime &startedAt);
    void setMicLevel(double level);
    void setSystemLevel(double level);
    void setSystemAudio(SystemAudio systemAudio);
    void setSystemAudioLooksBlocked(bool blocked);
    void setMeeting(const std::optional<MeetingApp> &meeting);

    Phase m_phase = Phase::Idle;
    QDateTime m_startedAt;
    double m_micLevel = 0;
    double m_systemLevel = 0;
    SystemAudio m_systemAudio = SystemAudio::Off;
    bool m_systemAudioLooksBlocked = false;
    std::optional<MeetingApp> m_meeting;
    std::shared_ptr<RecordingStore> m_store;
    Clock *m_clock;
    std::optional<RecordingManifest> m_manifest;
    std::unique_ptr<RecordingTrack> m_micTrack;
    std::unique_ptr<RecordingTrack> m_systemTrack;
    std::unique_ptr<MicrophoneCapture> m_microphone;
    std::unique_ptr<SystemAudioCapture> m_systemCapture;
    std::unique_ptr<Timer> m_meterTimer;
    qint64 m_meterTicks = 0;
    // Every start and every reset takes a new number, so a start that waited for the permission
    // answer knows whether it is still the current one.
    quint64 m_startGeneration = 0;
    std::function<QCoro::Task<bool>()> m_requestAccess;
    std::unique_ptr<SerialQueue> m_files;
};

} // namespace vesko
