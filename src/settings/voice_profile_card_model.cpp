#include "settings/voice_profile_card_model.h"

#include "model/note_content.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QFile>

#include <cmath>
#include <limits>
#include <utility>

namespace vesko {

MicrophoneSampleRecorder::MicrophoneSampleRecorder(Clock *clock, QObject *parent)
    : SampleRecorder(parent)
    , m_recorder(clock)
    , m_meter(clock->createTimer())
{
    connect(&m_recorder, &AudioRecorder::elapsedChanged, this, &SampleRecorder::elapsedChanged);
    connect(&m_recorder, &AudioRecorder::isRecordingChanged, this, [this] {
        if (m_recorder.isRecording())
            m_meter->start(AudioRecorder::kMeterInterval);
        else
            m_meter->stop();
        Q_EMIT isRecordingChanged();
    });
    // The level is handed on at every meter step, also when it stays where it was (a steady
    // voice, a tone) or no audio came in between: the meter scrolls on and the automatic end at
    // 30 s is checked on time.
    connect(m_meter.get(), &Timer::timeout, this, [this] {
        if (m_recorder.isRecording())
            Q_EMIT levelUpdated(m_recorder.level());
    });
}

QCoro::Task<> MicrophoneSampleRecorder::start()
{
    auto starting = m_recorder.start();
    co_await std::move(starting);
}

QStringList VoiceCard::profileDetails(const QString &ownerName,
                                      const std::optional<VoiceProfile> &profile)
{
    QStringList details;
    if (!ownerName.isEmpty())
        details.append(QStringLiteral("Calibrated for ") + ownerName);
    if (profile) {
        if (const auto date = NoteContent::parseNoteDate(profile->recordedAt))
            details.append(QStringLiteral("Recorded ") + NoteContent::longDateLabel(date));
        // A length no whole number can hold is left out rather than shown wrong.
        if (const auto seconds = profile->speechSeconds;
            seconds && std::isfinite(*seconds) && std::abs(*seconds) < 1e15)
            details.append(QString::number(std::llround(*seconds)) + QStringLiteral("s of speech"));
    }
    return details;
}

QString VoiceCard::recordingButtonTitle(double elapsed)
{
    if (elapsed >= kMinimumSeconds)
        return QStringLiteral("Done");
    const int left = int(std::ceil(kMinimumSeconds - elapsed));
    return QStringLiteral("Keep reading · %1s").arg(left);
}

QString VoiceCard::timeLabel(double elapsed)
{
    return NoteContent::formatDuration(elapsed) + QStringLiteral(" / 0:20");
}

double VoiceCard::progress(double elapsed)
{
    return std::clamp(elapsed / kTargetSeconds, 0.0, 1.0);
}

QString VoiceCard::progressValue(double elapsed)
{
    const int seconds = int(std::floor(std::clamp(elapsed, 0.0, kTargetSeconds)));
    return QStringLiteral("%1 of 20 seconds").arg(seconds);
}

QString VoiceCard::microphoneMessage(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AudioRecorder::RecorderError &failure) {
        switch (failure.code()) {
        case AudioRecorder::RecorderError::Code::permissionDenied:
            return QStringLiteral("Microphone access is blocked. Allow it in your system’s "
                                  "sound settings, then try again.");
        case AudioRecorder::RecorderError::Code::noDevice:
            return QStringLiteral("No microphone was found. Connect one and try again.");
        case AudioRecorder::RecorderError::Code::failedToStart:
            break;
        case AudioRecorder::RecorderError::Code::failedToSave:
            return AudioRecorder::RecorderError::description(failure.code());
        }
    } catch (...) {
    }
    return QStringLiteral("Your microphone couldn’t be started. Please try again.");
}

VoiceProfileCardModel::VoiceProfileCardModel(QObject *parent)
    : VoiceProfileCardModel(std::make_unique<MicrophoneSampleRecorder>(), parent)
{
}

VoiceProfileCardModel::VoiceProfileCardModel(std::unique_ptr<SampleRecorder> recorder,
                                             QObject *parent)
    : QObject(parent)
    , m_recorder(std::move(recorder))
{
    connect(m_recorder.get(), &SampleRecorder::levelUpdated, this,
            &VoiceProfileCardModel::receiveLevel);
    connect(m_recorder.get(), &SampleRecorder::elapsedChanged, this,
            &VoiceProfileCardModel::elapsedChanged);
}

VoiceProfileCardModel::~VoiceProfileCardModel()
{
    disappear();
    discardKeptSample();
}

void VoiceProfileCardModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    Q_EMIT stateChanged();
}

void VoiceProfileCardModel::setEnrolled(bool enrolled)
{
    if (m_enrolled == enrolled)
        return;
    m_enrolled = enrolled;
    Q_EMIT stateChanged();
}

QString VoiceProfileCardModel::ownerName() const
{
    return m_store ? m_store->user().displayName.value_or(QString()) : QString();
}

QString VoiceProfileCardModel::subtitle() const
{
    return isEnrolled() ? QStringLiteral("Vesko recognises your voice and labels you as “You” in "
                                         "new recordings.")
                        : QStringLiteral("Record a 20-second sample so Vesko recognises your voice "
                                         "and labels “You” automatically.");
}

QString VoiceProfileCardModel::details() const
{
    if (!isEnrolled())
        return QString();
    return VoiceCard::profileDetails(ownerName(), m_profile).join(QStringLiteral(" · "));
}

QString VoiceProfileCardModel::recordButtonTitle() const
{
    return isEnrolled() ? QStringLiteral("Recalibrate")
                        : QStringLiteral("+ Add your voice profile");
}

QString VoiceProfileCardModel::eyebrow() const
{
    return m_phase == Phase::Recording
        ? QStringLiteral("Read aloud at your normal pace")
        : QStringLiteral("You’ll read this aloud for about 20 seconds");
}

QString VoiceProfileCardModel::mainButtonTitle() const
{
    if (m_phase == Phase::Recording)
        return VoiceCard::recordingButtonTitle(elapsed());
    return QStringLiteral("Agree and start recording");
}

bool VoiceProfileCardModel::mainButtonEnabled() const
{
    return m_phase != Phase::Recording || elapsed() >= VoiceCard::kMinimumSeconds;
}

QString VoiceProfileCardModel::removeButtonTitle() const
{
    return m_phase == Phase::Removing ? QStringLiteral("Removing…")
                                      : QStringLiteral("Remove voiceprint");
}

void VoiceProfileCardModel::load()
{
    if (!m_store)
        return;
    QPointer<WorkspaceStore> store = m_store;
    m_loadTask.start(
        [this, guard = QPointer(this), store](CancellationToken token) -> QCoro::Task<> {
            auto fetching = outcomeOf(store->api()->fetchVoiceProfile(token));
            const ServiceOutcome<VoiceProfile> loaded = co_await std::move(fetching);
            if (!alive(guard, token))
                co_return;
            if (!loaded.failed())
                setProfile(*loaded.value);
            else if (store)
                store->handleError(loaded.error, true);
        });
}

void VoiceProfileCardModel::goTo(Phase phase)
{
    setError(QString());
    setPhase(phase);
}

void VoiceProfileCardModel::startSampleRecording()
{
    if (m_starting || m_phase != Phase::Ready)
        return;
    runStart(this);
}

QCoro::Task<> VoiceProfileCardModel::runStart(QPointer<VoiceProfileCardModel> card)
{
    card->m_starting = true;
    card->setError(QString());
    std::exception_ptr failure;
    try {
        auto starting = card->m_recorder->start();
        co_await std::move(starting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!card)
        co_return;
    card->m_starting = false;
    if (failure) {
        card->setError(VoiceCard::microphoneMessage(failure));
        co_return;
    }
    // Cancelled while the start was pending: the recorder stopped again.
    if (card->m_phase != Phase::Ready || !card->m_recorder->isRecording()) {
        if (card->m_recorder->isRecording())
            card->m_recorder->cancel();
        co_return;
    }
    // A new sample replaces the one whose upload failed.
    card->discardKeptSample();
    card->m_levels = QList<qreal>(VoiceCard::kLevelHistory, 0.0);
    Q_EMIT card->levelsChanged();
    card->setPhase(Phase::Recording);
}

void VoiceProfileCardModel::receiveLevel(double level)
{
    if (m_phase != Phase::Recording || !m_recorder->isRecording())
        return;
    if (!m_levels.isEmpty())
        m_levels.removeFirst();
    m_levels.append(level);
    Q_EMIT levelsChanged();
    if (m_recorder->elapsed() >= VoiceCard::kAutomaticEndSeconds)
        finishSampleRecording();
}

void VoiceProfileCardModel::finishSampleRecording()
{
    if (m_phase != Phase::Recording)
        return;
    std::optional<AudioRecorder::Recording> recording;
    try {
        recording = m_recorder->stop();
    } catch (...) {
        // The audio could not all be written (a full disk): the recorder has stopped and removed
        // the unplayable file, so the user can only record again, once told why.
        setError(VoiceCard::microphoneMessage(std::current_exception()));
        setPhase(Phase::Ready);
        return;
    }
    if (!recording)
        return;
    upload(recording->path);
}

void VoiceProfileCardModel::retryUpload()
{
    if (!canRetryUpload())
        return;
    upload(std::exchange(m_keptSample, QString()));
}

void VoiceProfileCardModel::upload(const QString &filePath)
{
    setError(QString());
    setPhase(Phase::Saving);
    runUpload(this, m_store, filePath);
}

void VoiceProfileCardModel::discardKeptSample()
{
    if (m_keptSample.isEmpty())
        return;
    QFile::remove(std::exchange(m_keptSample, QString()));
    Q_EMIT stateChanged();
}

QCoro::Task<> VoiceProfileCardModel::runUpload(QPointer<VoiceProfileCardModel> card,
                                               QPointer<WorkspaceStore> store, QString filePath)
{
    // Read by its value: without a store nothing was sent, and nothing failed either.
    ServiceOutcome<VoiceProfile> saved;
    if (store) {
        auto uploading = outcomeOf(store->api()->uploadVoiceProfile(filePath));
        saved = co_await std::move(uploading);
    }
    if (saved.value) {
        if (card) {
            card->setProfile(*saved.value);
            card->setPhase(Phase::Idle);
        }
        if (store) {
            store->setVoiceProfileEnrolled(true);
            store->showToast(QStringLiteral("Voice profile saved"), false, false);
        }
        QFile::remove(filePath);
        co_return;
    }
    if (store)
        store->handleError(saved.error, true);
    if (!card) {
        // Nobody is left to send it again.
        QFile::remove(filePath);
        co_return;
    }
    // Kept, so that "Try again" sends the same sample and the user need not read the passage
    // again.
    card->discardKeptSample();
    card->m_keptSample = filePath;
    card->setError(errorMessage(saved.error, kSaveFailed));
    card->setPhase(Phase::Ready);
    Q_EMIT card->stateChanged();
}

void VoiceProfileCardModel::cancelSampleRecording()
{
    m_recorder->cancel();
    discardKeptSample();
    setError(QString());
    setPhase(Phase::Idle);
}

void VoiceProfileCardModel::removeVoiceprint()
{
    if (m_phase != Phase::ConfirmRemove)
        return;
    // The message of a failed attempt stays until this one has an outcome.
    setPhase(Phase::Removing);
    runRemoval(this, m_store);
}

QCoro::Task<> VoiceProfileCardModel::runRemoval(QPointer<VoiceProfileCardModel> card,
                                                QPointer<WorkspaceStore> store)
{
    ServiceOutcome<VoiceProfile> removed;
    if (store) {
        auto removing = outcomeOf(store->api()->deleteVoiceProfile());
        removed = co_await std::move(removing);
    }
    if (removed.value) {
        if (card) {
            card->setProfile(*removed.value);
            card->setPhase(Phase::Idle);
        }
        if (store) {
            store->setVoiceProfileEnrolled(false);
            store->showToast(QStringLiteral("Voice profile removed"), false, false);
        }
        co_return;
    }
    if (store)
        store->handleError(removed.error, true);
    if (card) {
        card->setError(kRemoveFailed);
        card->setPhase(Phase::ConfirmRemove);
    }
}

void VoiceProfileCardModel::disappear()
{
    if (m_recorder->isRecording())
        m_recorder->cancel();
}

void VoiceProfileCardModel::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT stateChanged();
    // The main button's title and state depend on the phase too.
    Q_EMIT elapsedChanged();
}

void VoiceProfileCardModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT stateChanged();
}

void VoiceProfileCardModel::setProfile(const VoiceProfile &profile)
{
    if (m_profile == profile)
        return;
    m_profile = profile;
    Q_EMIT stateChanged();
}

} // namespace vesko
