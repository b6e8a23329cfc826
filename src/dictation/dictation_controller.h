#pragma once

#include "dictation/dictation_insertion.h"
#include "dictation/dictation_meter.h"
#include "dictation/dictation_provider.h"
#include "dictation/dictation_socket.h"
#include "dictation/dictation_turns.h"
#include "platform/cancellation.h"
#include "service/integrations_endpoints.h"
#include "store/workspace_store.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <qqmlintegration.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vesko {

class AudioRecorder;
class Clock;
class DictationAudioPipe;
class MicrophoneCapture;

// The composer text dictation writes into: a property of an object (a model's draft, a text
// field's "text"). Read and written on the main thread.
struct DictationTextBinding
{
    QPointer<QObject> object;
    QByteArray property;

    bool isBound() const { return object && !property.isEmpty(); }
    QString read() const;
    void write(const QString &text) const;
};

// Live dictation into a composer's text. It starts the microphone, streams it at 16 kHz to the
// speech-to-text provider the service grants, and writes the words at the caret while the user
// speaks; when no live stream can be had it records a clip instead and has the service
// transcribe it. The Ask and Act composers own one each.
//
// Main thread only. Stale work is retired by a generation counter rather than by cancelling:
// every asynchronous step notes the generation it started under and does nothing once it has
// moved on. Every wait runs on the injected clock.
class DictationController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Ask and Act models own their dictation controller")
    Q_PROPERTY(bool isDictating READ isDictating NOTIFY isDictatingChanged)
    Q_PROPERTY(bool isTranscribing READ isTranscribing NOTIFY isTranscribingChanged)
    Q_PROPERTY(vesko::DictationMeter *meter READ meter CONSTANT)

public:
    // What a composer must tell the user:
    // - denied: microphone access is refused;
    // - microphoneUnavailable: the microphone fails to start or delivers no audio;
    // - recordingFailed: the recorded clip could not be saved (a full disk), its words are lost;
    // - clipKept: the service could not transcribe the clip now (offline); it is kept and its
    //   words go in at the next dictation;
    // - streamInterrupted: the live stream dropped while the user spoke; what follows is
    //   recorded and transcribed when the dictation ends.
    enum class Issue {
        denied,
        microphoneUnavailable,
        recordingFailed,
        clipKept,
        streamInterrupted
    };
    Q_ENUM(Issue)
    using IssueHandler = std::function<void(Issue)>;
    // What a composer tells the user about an issue, the same words wherever they dictate.
    static QString issueText(Issue issue);

    class DictationError : public std::runtime_error
    {
    public:
        enum class Code { badSession };
        explicit DictationError(Code code);
        Code code() const { return m_code; }

    private:
        Code m_code;
    };

    enum class MessageOutcome { keepReading, finished, failed };

    static constexpr std::chrono::milliseconds kWatchdogDelay { 1500 };
    static constexpr int kMicrophoneRestarts = 2;
    static constexpr std::chrono::milliseconds kFinishWait { 3000 };
    // The longest wait for the provider to take the connection: a handshake that never finishes
    // would otherwise hold dictation at "connecting" with the words going nowhere.
    static constexpr std::chrono::milliseconds kHandshakeDeadline { 10000 };
    static constexpr int kAssemblyAIPad = 1600;
    static constexpr qint64 kSmallestRecording = 100;
    static inline const QString kFallbackLanguage = QStringLiteral("en-US");

    explicit DictationController(Clock *clock = nullptr, QObject *parent = nullptr);
    ~DictationController() override;

    bool isDictating() const { return m_isDictating; }
    bool isTranscribing() const { return m_isTranscribing; }
    DictationMeter *meter() const { return m_meter; }

    // Finishes a running dictation, or starts one; returns at once.
    void toggle(DictationTextBinding text, WorkspaceStore *store, IssueHandler onIssue);
    // For views: issues come as issueRaised().
    Q_INVOKABLE void toggle(QObject *target, const QString &property, vesko::WorkspaceStore *store);
    QCoro::Task<> start(DictationTextBinding text, WorkspaceStore *store, IssueHandler onIssue);
    // Asks for a stream grant ahead of use, unless dictating or transcribing.
    Q_INVOKABLE void prewarm(vesko::WorkspaceStore *store);
    // Abandons the dictation and takes its words out again (unless the user edited since).
    Q_INVOKABLE void cancel();
    // Ends the dictation now and keeps what was written; a recording still goes to
    // transcription.
    Q_INVOKABLE void stop();
    // Ends the dictation and returns once the last words are in the text or the wait ran out.
    QCoro::Task<> finishAndWait();

    // --- Seams for tests ---------------------------------------------------------------------
    void setMicrophoneAccessRequest(std::function<QCoro::Task<bool>()> request);
    void setCaretLocator(std::function<std::optional<int>(const QString &)> locator);
    void setPipeFactory(std::function<std::shared_ptr<DictationAudioPipe>()> factory);

    // --- State, as tests and the composers read it -------------------------------------------
    quint64 generation() const { return m_generation; }
    bool writesEnabled() const { return m_writesEnabled; }
    bool heardSpeech() const { return m_heardSpeech; }
    const DictationInsertion &insertion() const { return m_insertion; }
    std::optional<DictationProvider> provider() const { return m_provider; }
    bool hasSocket() const { return m_socket != nullptr; }
    bool hasCapture() const { return m_capture != nullptr; }
    bool hasRecorder() const { return m_recorder != nullptr; }
    AudioRecorder *recorder() const { return m_recorder.get(); }

    // Writes the whole transcript so far of the current source (the live stream, or the
    // recording) into the bound text, after what earlier sources of this dictation gave.
    void write(const QString &transcript);
    // Where the clips that could not be transcribed wait for the next dictation of the account.
    static QString keptClipsFolder(const QString &userId);
    // One provider message, as the receive loop hands it over.
    MessageOutcome handleMessage(const QByteArray &bytes);

Q_SIGNALS:
    void isDictatingChanged();
    void isTranscribingChanged();
    void issueRaised(vesko::DictationController::Issue issue);

private:
    struct FinishAwaiter;

    // Live session.
    QCoro::Task<> acquireSession(quint64 generation, QPointer<WorkspaceStore> store);
    // The session's connect step; named apart from QObject::connect.
    QCoro::Task<> connectSession(DictationStreamInfo session,
                                 std::shared_ptr<DictationAudioPipe> pipe, quint64 generation,
                                 QUrl serviceBase);
    QCoro::Task<> receiveLoop(std::shared_ptr<DictationSocket::Inbox> inbox, quint64 generation);
    void liveSessionFailed(std::exception_ptr error, quint64 generation,
                           QPointer<WorkspaceStore> store);
    void streamEnded(quint64 generation, bool canFallBack);
    void switchToRecording();
    void stopCapture();
    void closeLiveSession();
    void resumeFinishWaiter();
    QCoro::Task<> scheduleAudioWatchdog(std::shared_ptr<DictationAudioPipe> pipe,
                                        quint64 generation, int attempt);
    QCoro::Task<> finishTimer(quint64 waiterId);
    QCoro::Task<> handshakeDeadline(quint64 generation, DictationSocket *socket);
    // Starts the capture into the pipe; the error's description when it throws.
    static std::optional<QString> startCapture(MicrophoneCapture &capture,
                                               const std::shared_ptr<DictationAudioPipe> &pipe);

    // Recorded fallback. `leadIn` is what the live pipe held back (16 kHz PCM).
    QCoro::Task<> startRecordingFallback(QByteArray leadIn = {});
    // The audio the live pipe still holds for a sink that never came.
    QByteArray heldAudio() const;
    void endRecording();
    void transcribeRecording(const QString &path);
    static QCoro::Task<> transcribe(QPointer<DictationController> self,
                                    QPointer<WorkspaceStore> store, QString path,
                                    std::shared_ptr<QPromise<void>> done);
    // Clips of earlier dictations that the service could not transcribe: their words go in
    // first, and each file goes once its words are in the text.
    void recoverKeptClips();
    static QCoro::Task<> recover(QPointer<DictationController> self, QPointer<WorkspaceStore> store,
                                 QStringList clips, quint64 dictation,
                                 std::shared_ptr<QPromise<void>> done);
    static bool keepsFailedClip(const std::exception_ptr &error);
    // Everything this dictation has given so far, in the order it was spoken.
    void writeWhole();

    void report(Issue issue);
    void setIsDictating(bool value);
    void setIsTranscribing(bool value);

    Clock *m_clock;
    bool m_isDictating = false;
    bool m_isTranscribing = false;
    DictationMeter *m_meter;
    DictationTextBinding m_text;
    QPointer<WorkspaceStore> m_store;
    IssueHandler m_onIssue;
    DictationInsertion m_insertion;
    bool m_writesEnabled = false;
    quint64 m_generation = 0;
    std::unique_ptr<MicrophoneCapture> m_capture;
    std::shared_ptr<DictationAudioPipe> m_pipe;
    std::unique_ptr<DictationSocket> m_socket;
    std::optional<DictationProvider> m_provider;
    SonioxTranscript m_soniox;
    DictationTurns m_turns;
    bool m_heardSpeech = false;
    std::coroutine_handle<> m_finishWaiter;
    quint64 m_finishWaiterId = 0;
    std::unique_ptr<AudioRecorder> m_recorder;
    QMetaObject::Connection m_levelSubscription;
    std::optional<QFuture<void>> m_transcribeTask;
    // Text of this dictation from sources before the current one (kept clips, an interrupted
    // stream), and the current source's transcript so far.
    QString m_spokenBefore;
    QString m_lastTranscript;
    quint64 m_dictation = 0; // grows with every start
    std::optional<QFuture<void>> m_recoveryTask;

    // Cancelled when the controller goes, so that no timer of it sleeps on.
    CancellationSource m_lifetime;
    std::function<QCoro::Task<bool>()> m_requestAccess;
    std::function<std::optional<int>(const QString &)> m_caretLocator;
    std::function<std::shared_ptr<DictationAudioPipe>()> m_makePipe;
};

} // namespace vesko
