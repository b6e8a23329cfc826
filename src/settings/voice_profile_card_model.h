#pragma once

#include "dictation/audio_recorder.h"
#include "model/records.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace vesko {

// What records the voice sample: the microphone recorder in the application; tests of the card's
// steps give a scripted one. `levelUpdated` comes with each meter step while recording, when the
// level and the elapsed time are both current.
class SampleRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isRecording() const = 0;
    virtual double elapsed() const = 0;
    virtual double level() const = 0;
    // Throws AudioRecorder::RecorderError.
    virtual QCoro::Task<> start() = 0;
    // The file and its length; nothing when no recording ran. The file stays on disk.
    virtual std::optional<AudioRecorder::Recording> stop() = 0;
    // Stops and deletes the recording.
    virtual void cancel() = 0;

Q_SIGNALS:
    void levelUpdated(double level);
    void elapsedChanged();
    void isRecordingChanged();
};

// The default microphone through the shared file recorder (44.1 kHz mono AAC).
class MicrophoneSampleRecorder : public SampleRecorder
{
    Q_OBJECT
public:
    explicit MicrophoneSampleRecorder(Clock *clock = Clock::system(), QObject *parent = nullptr);

    AudioRecorder &recorder() { return m_recorder; }

    bool isRecording() const override { return m_recorder.isRecording(); }
    double elapsed() const override { return m_recorder.elapsed(); }
    double level() const override { return m_recorder.level(); }
    QCoro::Task<> start() override;
    std::optional<AudioRecorder::Recording> stop() override { return m_recorder.stop(); }
    void cancel() override { m_recorder.cancel(); }

private:
    AudioRecorder m_recorder;
    std::unique_ptr<Timer> m_meter;
};

// The voice-profile card's texts that depend on its data.
namespace VoiceCard {
inline constexpr int kLevelHistory = 32;
inline constexpr double kMinimumSeconds = 12;
inline constexpr double kTargetSeconds = 20;
inline constexpr double kAutomaticEndSeconds = 30;

// "Calibrated for …", "Recorded …", "21s of speech", in that order, each only when it can be said.
QStringList profileDetails(const QString &ownerName, const std::optional<VoiceProfile> &profile);
// "Keep reading · 12s" counting down to 1s, then "Done".
QString recordingButtonTitle(double elapsed);
// "0:05 / 0:20", counting on past the target.
QString timeLabel(double elapsed);
// The share of the progress bar filled, 0…1.
double progress(double elapsed);
// "12 of 20 seconds".
QString progressValue(double elapsed);
// The message for a recorder that did not start, or could not save what it recorded.
QString microphoneMessage(const std::exception_ptr &error);
} // namespace VoiceCard

// The voice-profile card: it loads the account's profile each time it is shown, and walks the
// user through consent, a read-aloud recording (at least 12 s, aimed at 20 s, ended by itself at
// 30 s), the upload of the sample, and, after a confirmation, the removal of the voiceprint. It
// records with its own recorder and reaches the service through the store's client; outcomes
// reach the store (the enrolled flag, a toast, error routing) also when the card went away
// meanwhile. A sample whose upload failed is kept so that it can be sent again without reading
// the passage anew; it is deleted once an upload succeeds, the user cancels or records again, or
// the card goes away.
class VoiceProfileCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The account's enrolled setting as the page has it; stands for the profile until one loaded.
    Q_PROPERTY(bool enrolled READ enrolled WRITE setEnrolled NOTIFY stateChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QList<qreal> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(bool isEnrolled READ isEnrolled NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    Q_PROPERTY(QString details READ details NOTIFY stateChanged)
    Q_PROPERTY(QString recordButtonTitle READ recordButtonTitle NOTIFY stateChanged)
    Q_PROPERTY(QString eyebrow READ eyebrow NOTIFY stateChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(QString mainButtonTitle READ mainButtonTitle NOTIFY elapsedChanged)
    Q_PROPERTY(bool mainButtonEnabled READ mainButtonEnabled NOTIFY elapsedChanged)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY elapsedChanged)
    Q_PROPERTY(double progress READ progress NOTIFY elapsedChanged)
    Q_PROPERTY(QString progressValue READ progressValue NOTIFY elapsedChanged)
    Q_PROPERTY(QString removeButtonTitle READ removeButtonTitle NOTIFY stateChanged)
    // A sample whose upload failed is kept and can be sent again.
    Q_PROPERTY(bool canRetryUpload READ canRetryUpload NOTIFY stateChanged)
    // The passage the user reads aloud.
    Q_PROPERTY(QString passage READ passage CONSTANT)

public:
    enum class Phase { Idle, Ready, Recording, Saving, ConfirmRemove, Removing };
    Q_ENUM(Phase)

    static inline const QString kPassage = QStringLiteral(
        "Vesko keeps track of the conversations that matter to me. Whether I’m in a meeting, on "
        "a call, or thinking out loud on a walk, it listens for the decisions, the questions, "
        "and the things I promised to do next, so I can stay present and trust that nothing "
        "important slips away.");
    static inline const QString kSaveFailed
        = QStringLiteral("Your voice profile couldn’t be saved. Please try again.");
    static inline const QString kRemoveFailed
        = QStringLiteral("Your voice profile couldn’t be removed. Please try again.");

    // With the microphone recorder.
    explicit VoiceProfileCardModel(QObject *parent = nullptr);
    VoiceProfileCardModel(std::unique_ptr<SampleRecorder> recorder, QObject *parent = nullptr);
    // A recording under way is cancelled (its file deleted); an upload goes on without the card.
    ~VoiceProfileCardModel() override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    bool enrolled() const { return m_enrolled; }
    void setEnrolled(bool enrolled);
    Phase phase() const { return m_phase; }
    QString error() const { return m_error; }
    const QList<qreal> &levels() const { return m_levels; }
    const std::optional<VoiceProfile> &profile() const { return m_profile; }
    SampleRecorder &recorder() const { return *m_recorder; }
    QString ownerName() const;

    bool isEnrolled() const { return m_profile ? m_profile->enrolled : m_enrolled; }
    QString subtitle() const;
    QString details() const;
    QString recordButtonTitle() const;
    QString eyebrow() const;
    double elapsed() const { return m_recorder->elapsed(); }
    QString mainButtonTitle() const;
    bool mainButtonEnabled() const;
    QString timeLabel() const { return VoiceCard::timeLabel(elapsed()); }
    double progress() const { return VoiceCard::progress(elapsed()); }
    QString progressValue() const { return VoiceCard::progressValue(elapsed()); }
    QString removeButtonTitle() const;
    QString passage() const { return kPassage; }
    bool canRetryUpload() const { return m_phase == Phase::Ready && !m_keptSample.isEmpty(); }
    // The sample kept after a failed upload; empty when none.
    QString keptSample() const { return m_keptSample; }

    // Each time the card is shown: asks the service for the profile.
    Q_INVOKABLE void load();
    Q_INVOKABLE void goTo(vesko::VoiceProfileCardModel::Phase phase);
    // "Agree and start recording"; a second press while the start is pending does nothing.
    Q_INVOKABLE void startSampleRecording();
    // "Done", or the automatic end at 30 s.
    Q_INVOKABLE void finishSampleRecording();
    // "Try again": sends the kept sample once more.
    Q_INVOKABLE void retryUpload();
    Q_INVOKABLE void cancelSampleRecording();
    Q_INVOKABLE void removeVoiceprint();
    // The card went off screen: a recording under way is cancelled; the phase stays.
    Q_INVOKABLE void disappear();

Q_SIGNALS:
    void storeChanged();
    void stateChanged();
    void levelsChanged();
    void elapsedChanged();

private:
    void setPhase(Phase phase);
    void setError(const QString &error);
    void setProfile(const VoiceProfile &profile);
    void receiveLevel(double level);
    void upload(const QString &filePath);
    void discardKeptSample();

    static QCoro::Task<> runStart(QPointer<VoiceProfileCardModel> card);
    static QCoro::Task<> runUpload(QPointer<VoiceProfileCardModel> card,
                                   QPointer<WorkspaceStore> store, QString filePath);
    static QCoro::Task<> runRemoval(QPointer<VoiceProfileCardModel> card,
                                    QPointer<WorkspaceStore> store);

    std::unique_ptr<SampleRecorder> m_recorder;
    QPointer<WorkspaceStore> m_store;
    bool m_enrolled = false;
    std::optional<VoiceProfile> m_profile;
    Phase m_phase = Phase::Idle;
    QString m_error;
    QString m_keptSample;
    QList<qreal> m_levels = QList<qreal>(VoiceCard::kLevelHistory, 0.0);
    bool m_starting = false;
    KeptTask m_loadTask;
};

} // namespace vesko
