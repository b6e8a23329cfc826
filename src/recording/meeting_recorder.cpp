/*
 * Records a meeting's microphone and system audio into two track files in one folder, with a
 * manifest beside them. start() is a coroutine that asks for access, creates the folder and tracks
 * on the file queue, then starts each capture on its own queue; stop() closes the tracks and
 * writes the final manifest. While recording, a meter timer publishes levels and saves the
 * duration at intervals. A generation counter shared by start(), stop() and reset() tells a
 * resumed coroutine whether it still owns the recorder. Captures must end before their tracks
 * close, since their handlers write into them.
 */
#include "recording/meeting_recorder.h"

#include "platform/host_time.h"
#include "platform/logging.h"
#include "platform/microphone_access.h"
#include "platform/serial_queue.h"
#include "recording/microphone_capture.h"
#include "recording/recording_track.h"
#include "recording/system_audio_capture.h"

#include <QPointer>
#include <QUuid>

#include <cmath>

VESKO_LOGGING_CATEGORY(lcRecorder, "Recorder")

using namespace std::chrono_literals;

namespace vesko {

namespace {

// The Z in the format is literal text, so the conversion to UTC has to come first: 14:05:09.007 at
// UTC+2 becomes 12:05:09.007Z.
QString iso8601WithMilliseconds(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace

MeetingRecorder::RecorderError::RecorderError(Kind kind)
    : std::runtime_error("Recording could not start")
    , m_kind(kind)
{
}

// The text meant for the user; what() carries the same fixed sentence for each kind.
QString MeetingRecorder::RecorderError::description() const
{
    switch (m_kind) {
    case Kind::PermissionDenied:
        return microphoneBlockedMessage();
    case Kind::NoDevice:
        return QStringLiteral("No microphone was found. Connect one and try again.");
    case Kind::Storage:
        return QStringLiteral("Vesko couldn’t create the recording on disk. Check that this "
                              "computer has free space, then try again.");
    }
    return {};
}

// m_files runs folder creation, manifest writes and discards one after another in the order
// queued, so a discard cannot overtake the creation of its folder.
MeetingRecorder::MeetingRecorder(std::shared_ptr<RecordingStore> store, Clock *clock,
                                 QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_clock(clock)
    , m_requestAccess(&requestMicrophoneAccess)
    , m_files(std::make_unique<SerialQueue>(QStringLiteral("ai.tarnwick.app.recording.files")))
{
}

MeetingRecorder::~MeetingRecorder()
{
    // Like a cancel: whatever was recorded stays on disk for recovery.
    if (m_manifest && (m_phase == Phase::Starting || m_phase == Phase::Recording)) {
        // A recorder destroyed while Stopping skips this block: stop() has already taken the
        // tracks and ends the live mark itself.
        stopCaptures();
        closeTracks(nullptr, nullptr);
        m_store->endLive(m_manifest->id);
    }
    m_microphone.reset();
    m_systemCapture.reset();
}

QVariant MeetingRecorder::meetingValue() const
{
    // An invalid QVariant stands for no meeting.
    return m_meeting ? QVariant::fromValue(*m_meeting) : QVariant();
}

void MeetingRecorder::setMicrophoneAccessRequest(std::function<QCoro::Task<bool>()> request)
{
    // Takes effect at the next start(); a request already being awaited is not replaced.
    m_requestAccess = std::move(request);
}

// Parameters are taken by value so that they live in the coroutine frame across each wait.
// Failures throw RecorderError with the recorder already back to Idle. A start that is called off,
// or made while the recorder is busy, returns normally, so a caller must look at the phase to know
// whether a recording runs.
QCoro::Task<> MeetingRecorder::start(QString userId, QString templateId, QString templateName,
                                     std::optional<MeetingApp> meeting)
{
    if (m_phase != Phase::Idle)
        co_return;
    // reset() raises the counter too. If this start gets 5, a cancel() makes it 6 and the next
    // start 7; when the first one resumes, it finds 7 instead of 5 and leaves, although the phase
    // is Starting again.
    const quint64 generation = ++m_startGeneration;
    setPhase(Phase::Starting);
    setMeeting(meeting);

    QPointer<MeetingRecorder> guard(this);
    const bool allowed = co_await m_requestAccess();
    // A cancel() while the question was open, possibly followed by another start: this start is
    // over, and must neither record nor disturb the newer one.
    if (!guard || generation != m_startGeneration || m_phase != Phase::Starting)
        co_return;
    if (!allowed) {
        reset();
        throw RecorderError(RecorderError::Kind::PermissionDenied);
    }

    RecordingManifest manifest;
    manifest.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QDateTime now = m_clock->now();
    manifest.createdAt = iso8601WithMilliseconds(now);
    manifest.userId = userId;
    manifest.templateId = templateId;
    manifest.templateName = templateName;
    if (meeting)
        manifest.meetingName = meeting->name;
    manifest.durationSeconds = 0;
    manifest.state = RecordingManifest::State::Recording;
    manifest.attempts = 0;

    // Both tracks get the same origin, so their audio is placed against one common instant.
    const quint64 origin = hostTimeNow();
    struct Created
    {
        std::unique_ptr<RecordingTrack> mic;
        std::unique_ptr<RecordingTrack> system;
    };
    const std::shared_ptr<RecordingStore> store = m_store;
    // Exceptions stay inside the job, and a null result means failure. If the second track cannot
    // be made, the first is destroyed during unwinding and the folder is discarded.
    auto creating = m_files->run([store, manifest, origin]() -> std::shared_ptr<Created> {
        try {
            const QString folder = store->create(manifest);
            auto created = std::make_shared<Created>();
            created->mic = std::make_unique<RecordingTrack>(folder + QStringLiteral("/mic.pcm"),
                                                            origin, QStringLiteral("mic"));
            created->system = std::make_unique<RecordingTrack>(
                folder + QStringLiteral("/system.pcm"), origin, QStringLiteral("system"));
            return created;
        } catch (const std::exception &error) {
            qCWarning(lcRecorder) << "Could not create the recording:" << error.what();
            store->discard(manifest.id);
            return nullptr;
        }
    });
    const std::shared_ptr<Created> created = co_await std::move(creating);
    if (!guard || generation != m_startGeneration || m_phase != Phase::Starting) {
        // Called off while the folder was made: nothing was recorded, nothing stays.
        if (created)
            m_files->async([store, id = manifest.id, created] { store->discard(id); });
        co_return;
    }
    if (!created) {
        reset();
        throw RecorderError(RecorderError::Kind::Storage);
    }
    // Up to here the tracks belonged to this coroutine alone, and a cancel() had only to reset the
    // state.
    m_micTrack = std::move(created->mic);
    m_systemTrack = std::move(created->system);
    // From here a cancel() stops what has started and closes the tracks before it resets.
    m_manifest = manifest;

    // Starting a capture talks to the audio server, which may be slow to answer: the main thread
    // awaits it on the capture's own queue instead of blocking.
    m_microphone = std::make_unique<MicrophoneCapture>();
    // The handler keeps a bare pointer to the track, so the track must outlive the capture.
    RecordingTrack *micTrack = m_micTrack.get();
    MicrophoneCapture *microphone = m_microphone.get();
    auto startingMic = microphone->queue().run([microphone, micTrack]() -> QString {
        try {
            microphone->start([micTrack](const AudioBuffer &buffer, quint64 hostTime) {
                micTrack->append(buffer, hostTime);
            });
            return {};
        } catch (const std::exception &error) {
            // An empty string means success. The added space keeps a failure with an empty message
            // from looking like one; it is trimmed before logging.
            return QString::fromUtf8(error.what()) + QStringLiteral(" ");
        }
    });
    const QString micFailure = co_await std::move(startingMic);
    if (!guard)
        co_return;
    if (generation != m_startGeneration || m_phase != Phase::Starting) {
        // cancel() stopped the captures and closed the tracks; the folder holds nothing.
        m_files->async([store, id = manifest.id] { store->discard(id); });
        co_return;
    }
    // The microphone is required, so its failure ends the start, while the system audio below is
    // optional.
    if (!micFailure.isEmpty()) {
        qCWarning(lcRecorder) << "The microphone did not start:" << micFailure.trimmed();
        m_microphone.reset();
        closeTracks(nullptr, nullptr);
        // The state is cleared before the wait, so a new start may begin while this folder is
        // being deleted. Nothing after the wait touches a member, which is why no guard check
        // follows it.
        reset();
        // Gone from disk before the failure is reported.
        auto discarding = m_files->run([store, id = manifest.id] { store->discard(id); });
        co_await std::move(discarding);
        throw RecorderError(RecorderError::Kind::NoDevice);
    }

    SystemAudio systemAudio = SystemAudio::Capturing;
    m_systemCapture = std::make_unique<SystemAudioCapture>();
    RecordingTrack *systemTrack = m_systemTrack.get();
    SystemAudioCapture *systemCapture = m_systemCapture.get();
    auto startingSystem = systemCapture->queue().run([systemCapture, systemTrack]() -> QString {
        try {
            systemCapture->start([systemTrack](const AudioBuffer &buffer, quint64 hostTime) {
                systemTrack->append(buffer, hostTime);
            });
            return {};
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what()) + QStringLiteral(" ");
        }
    });
    const QString systemFailure = co_await std::move(startingSystem);
    if (!guard)
        co_return;
    if (generation != m_startGeneration || m_phase != Phase::Starting) {
        m_files->async([store, id = manifest.id] { store->discard(id); });
        co_return;
    }
    // The recording goes on with the microphone alone. The system track stays open until the stop,
    // and the Unavailable state turns off the blocked check in secondTick().
    if (!systemFailure.isEmpty()) {
        qCInfo(lcRecorder) << "Recording without system audio:" << systemFailure.trimmed();
        m_systemCapture.reset();
        systemAudio = SystemAudio::Unavailable;
    }

    m_manifest = manifest;
    setSystemAudio(systemAudio);
    setSystemAudioLooksBlocked(false);
    // This is the time taken before the folder was made, the same as createdAt. If creating and
    // starting took 2 s, elapsed() is already 2 when the phase turns to Recording.
    setStartedAt(now);
    // Set after the other properties, so a slot on phaseChanged already sees the start time and
    // the system audio state.
    setPhase(Phase::Recording);
    startMeter();
}

// Gives nullopt unless a recording is running; a start still under way is not stopped by this but
// by cancel(). A manifest that cannot be written is only logged, and the caller still gets the
// finished values.
QCoro::Task<std::optional<MeetingRecorder::Finished>> MeetingRecorder::stop()
{
    if (m_phase != Phase::Recording || !m_manifest)
        co_return std::nullopt;
    setPhase(Phase::Stopping);
    stopCaptures();
    // Closing a track waits for every write queued before it and puts the file on disk; the
    // manifest is written after. All of it off the main thread.
    std::shared_ptr<RecordingTrack> mic(std::move(m_micTrack));
    // With the tracks moved out of the members and the manifest copied into the job, a reset()
    // during the wait cannot destroy what is being closed.
    std::shared_ptr<RecordingTrack> system(std::move(m_systemTrack));
    const std::shared_ptr<RecordingStore> store = m_store;
    const quint64 generation = m_startGeneration;
    QPointer<MeetingRecorder> guard(this);
    auto closing = m_files->run([mic, system, store, manifest = *m_manifest]() mutable {
        const auto closeOne = [](const std::shared_ptr<RecordingTrack> &track) -> qint64 {
            if (!track)
                return 0;
            qint64 frames = 0;
            track->writeQueue().sync([&] { frames = track->close(); });
            return frames;
        };
        // The longer track decides the duration, rounded to the nearest second: frames worth 90.6
        // s are stored as 91.
        const qint64 frames = std::max(closeOne(mic), closeOne(system));
        manifest.durationSeconds = std::llround(double(frames) / RecordingTrack::kSampleRate);
        manifest.state = RecordingManifest::State::Finished;
        try {
            store->writeManifest(manifest);
        } catch (const std::exception &error) {
            qCWarning(lcRecorder) << "Could not finish the manifest:" << error.what();
        }
        return manifest;
    });
    const RecordingManifest manifest = co_await std::move(closing);
    // Only now, with the tracks closed and the manifest attempted, does the recording stop being
    // live. The local store pointer makes this work even if the recorder is gone.
    store->endLive(manifest.id);
    // A cancel() meanwhile (the application quits) already reset the recorder, and a new start
    // may be under way since: only the stop's own state is reset here.
    if (guard && generation == m_startGeneration)
        reset();
    co_return Finished { manifest };
}

// Closes what was recorded but does not mark it finished or delete it. A start() still waiting
// discards its own folder when it resumes. During Stopping only the state is reset, and the
// pending stop() still delivers its result. Closing blocks the caller until queued writes are
// done.
void MeetingRecorder::cancel()
{
    if ((m_phase == Phase::Starting || m_phase == Phase::Recording) && m_manifest) {
        stopCaptures();
        closeTracks(nullptr, nullptr);
        m_store->endLive(m_manifest->id);
    }
    reset();
}

double MeetingRecorder::elapsed() const
{
    // No valid start time means nothing is being recorded.
    if (!m_startedAt.isValid())
        return 0;
    return double(m_startedAt.msecsTo(m_clock->now())) / 1000.0;
}

// Calls off any start() or stop() that is waiting, by raising the generation. It does not close
// tracks through their write queues, so a caller with open tracks does that first.
void MeetingRecorder::reset()
{
    ++m_startGeneration;
    m_meterTimer.reset();
    m_manifest.reset();
    // Captures before tracks: their handlers write into the tracks.
    m_microphone.reset();
    m_systemCapture.reset();
    m_micTrack.reset();
    m_systemTrack.reset();
    setPhase(Phase::Idle);
    setStartedAt(QDateTime());
    setMicLevel(0);
    setSystemLevel(0);
    setSystemAudio(SystemAudio::Off);
    setSystemAudioLooksBlocked(false);
    setMeeting(std::nullopt);
}

// Leaves the tracks open, so the caller can close them once no capture delivers audio any more.
void MeetingRecorder::stopCaptures()
{
    m_meterTimer.reset();
    if (m_microphone)
        m_microphone->stop();
    m_microphone.reset();
    if (m_systemCapture)
        m_systemCapture->stop();
    m_systemCapture.reset();
}

// Closing runs on each track's write queue, behind the writes already waiting there. A missing
// track counts as 0 frames, and either result pointer may be null. The track objects remain until
// reset() frees them.
void MeetingRecorder::closeTracks(qint64 *micFrames, qint64 *systemFrames)
{
    auto closeOne = [](RecordingTrack *track) -> qint64 {
        if (!track)
            return 0;
        qint64 frames = 0;
        track->writeQueue().sync([&] { frames = track->close(); });
        return frames;
    };
    const qint64 mic = closeOne(m_micTrack.get());
    const qint64 system = closeOne(m_systemTrack.get());
    if (micFrames)
        *micFrames = mic;
    if (systemFrames)
        *systemFrames = system;
}

void MeetingRecorder::startMeter()
{
    m_meterTimer = m_clock->createTimer(this);
    // Starting from zero puts the first secondTick() at the tenth tick, about 1 s after the meter
    // starts.
    m_meterTicks = 0;
    connect(m_meterTimer.get(), &Timer::timeout, this, &MeetingRecorder::meterTick);
    m_meterTimer->start(100ms);
}

void MeetingRecorder::meterTick()
{
    if (m_phase != Phase::Recording)
        return;
    // The levels are polled from the tracks here, so the audio handlers never emit this object's
    // signals.
    setMicLevel(m_micTrack ? m_micTrack->level() : 0);
    setSystemLevel(m_systemTrack ? m_systemTrack->level() : 0);
    ++m_meterTicks;
    if (m_meterTicks % 10 == 0)
        secondTick();
}

void MeetingRecorder::secondTick()
{
    if (!m_manifest || !m_startedAt.isValid())
        return;
    // Whole seconds, rounded down: 10940 ms gives 10.
    const qint64 seconds = m_startedAt.msecsTo(m_clock->now()) / 1000;
    // Saves the duration at multiples of ten, with the state still Recording. If the process dies
    // at 47 s after a save at 40 s, the manifest says 40.
    if (seconds % 10 == 0) {
        m_manifest->durationSeconds = seconds;
        // Written and synced to disk on the recorder's file thread, in order with the final one.
        m_files->async([store = m_store, manifest = *m_manifest] {
            try {
                store->writeManifest(manifest);
            } catch (const std::exception &error) {
                qCWarning(lcRecorder) << "Could not update the manifest:" << error.what();
            }
        });
    }
    if (m_systemAudio == SystemAudio::Capturing && m_systemTrack) {
        quint64 last = m_systemTrack->lastAudibleHostTime();
        // Nothing audible yet, so the silence is counted from the origin of the track.
        if (last == 0)
            last = m_systemTrack->originHostTime();
        const quint64 now = hostTimeNow();
        // Complete silence is not reported at 45 s, because a full minute must have passed first.
        // The test now > last protects the unsigned subtraction, which would wrap to a huge gap if
        // last were ahead. Newly audible sound moves last forward and clears the flag on a later
        // tick.
        const bool blocked = seconds >= 60 && now > last && now - last >= 60000000000ULL;
        // Published every second; observers drop repeated equal values.
        m_systemAudioLooksBlocked = blocked;
        Q_EMIT systemAudioLooksBlockedChanged();
    }
}

// Like the setters below, this drops an unchanged value and stores a new one before emitting, so
// slots read the new state.
void MeetingRecorder::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

// An invalid date clears the start time, and elapsed() then gives 0.
void MeetingRecorder::setStartedAt(const QDateTime &startedAt)
{
    if (m_startedAt == startedAt)
        return;
    m_startedAt = startedAt;
    Q_EMIT startedAtChanged();
}

void MeetingRecorder::setMicLevel(double level)
{
    if (m_micLevel == level)
        return;
    m_micLevel = level;
    Q_EMIT micLevelChanged();
}

void MeetingRecorder::setSystemLevel(double level)
{
    if (m_systemLevel == level)
        return;
    m_systemLevel = level;
    Q_EMIT systemLevelChanged();
}

void MeetingRecorder::setSystemAudio(SystemAudio systemAudio)
{
    if (m_systemAudio == systemAudio)
        return;
    m_systemAudio = systemAudio;
    Q_EMIT systemAudioChanged();
}

void MeetingRecorder::setSystemAudioLooksBlocked(bool blocked)
{
    if (m_systemAudioLooksBlocked == blocked)
        return;
    m_systemAudioLooksBlocked = blocked;
    Q_EMIT systemAudioLooksBlockedChanged();
}

// Two empty optionals are equal, so clearing an already empty meeting emits nothing.
void MeetingRecorder::setMeeting(const std::optional<MeetingApp> &meeting)
{
    if (m_meeting == meeting)
        return;
    m_meeting = meeting;
    Q_EMIT meetingChanged();
}

} // namespace vesko
