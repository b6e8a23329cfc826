#include "dictation/dictation_controller.h"

#include "dictation/audio_recorder.h"
#include "dictation/dictation_audio_pipe.h"
#include "dictation/dictation_meter.h"
#include "dictation/dictation_session_prefetch.h"
#include "model/note_cache.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/kept_task.h"
#include "platform/logging.h"
#include "platform/microphone_access.h"
#include "recording/microphone_capture.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

VESKO_LOGGING_CATEGORY(lcDictation, "Dictation")

namespace vesko {

namespace {

// The finishing wait is resumed from the event loop, never inside the operation that ends it:
// that operation may still be tearing the session down.
void resumeLater(std::coroutine_handle<> handle)
{
    if (!handle)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [handle] { handle.resume(); }, Qt::QueuedConnection);
    else
        handle.resume();
}

void removeFileQuietly(const QString &path)
{
    QFile::remove(path);
}

// Two stretches of one dictation's text, in the order they were spoken.
QString joinSpoken(const QString &before, const QString &after)
{
    if (before.trimmed().isEmpty())
        return after;
    if (after.trimmed().isEmpty())
        return before;
    if (before.back().isSpace() || after.front().isSpace())
        return QString(before + after);
    return QString(before + QLatin1Char(' ') + after);
}

// A failure's description for the log. Never the grant's address or configuration: the
// provider's key travels in them.
QString describe(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        return apiError.errorDescription();
    } catch (const VeskoServerError &serverError) {
        return serverError.errorDescription();
    } catch (const DictationSocketError &socketError) {
        return socketError.description();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

QString DictationTextBinding::read() const
{
    return isBound() ? object->property(property.constData()).toString() : QString();
}

void DictationTextBinding::write(const QString &text) const
{
    if (isBound())
        object->setProperty(property.constData(), text);
}

DictationController::DictationError::DictationError(Code code)
    : std::runtime_error("The dictation session could not be used.")
    , m_code(code)
{
}

struct DictationController::FinishAwaiter
{
    DictationController *controller;
    quint64 id;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        controller->m_finishWaiter = handle;
        controller->m_finishWaiterId = id;
    }
    void await_resume() const noexcept { }
};

DictationController::DictationController(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_meter(new DictationMeter(m_clock, this))
    , m_requestAccess(&requestMicrophoneAccess)
    , m_caretLocator(&focusedCaretLocation)
    , m_makePipe(&DictationAudioPipe::create)
{
}

DictationController::~DictationController()
{
    // The watchdog and the finishing timer wake up and end without touching anything.
    m_lifetime.cancel();
    ++m_generation;
    if (m_recorder) {
        QObject::disconnect(m_levelSubscription);
        std::unique_ptr<AudioRecorder> recorder = std::move(m_recorder);
        recorder->cancel();
    }
    // The microphone stops here, synchronously: no buffer reaches the pipe or the meter later.
    closeLiveSession();
}

void DictationController::setMicrophoneAccessRequest(std::function<QCoro::Task<bool>()> request)
{
    m_requestAccess = std::move(request);
}

void DictationController::setCaretLocator(
    std::function<std::optional<int>(const QString &)> locator)
{
    m_caretLocator = std::move(locator);
}

void DictationController::setPipeFactory(
    std::function<std::shared_ptr<DictationAudioPipe>()> factory)
{
    m_makePipe = std::move(factory);
}

// --- Operations ---------------------------------------------------------------------------

void DictationController::toggle(DictationTextBinding text, WorkspaceStore *store,
                                 IssueHandler onIssue)
{
    if (m_isDictating)
        finishAndWait();
    else
        start(std::move(text), store, std::move(onIssue));
}

void DictationController::toggle(QObject *target, const QString &property, WorkspaceStore *store)
{
    toggle(DictationTextBinding { target, property.toUtf8() }, store, nullptr);
}

QCoro::Task<> DictationController::start(DictationTextBinding text, WorkspaceStore *store,
                                         IssueHandler onIssue)
{
    if (m_isDictating || m_isTranscribing)
        co_return;
    m_text = std::move(text);
    m_store = store;
    m_onIssue = std::move(onIssue);
    const QString current = m_text.read();
    m_insertion = DictationInsertion::startingAt(
        m_caretLocator ? m_caretLocator(current) : std::nullopt, current);
    m_soniox = {};
    m_turns = {};
    m_heardSpeech = false;
    m_spokenBefore.clear();
    m_lastTranscript.clear();

    QPointer<DictationController> guard(this);
    QCoro::Task<bool> question = m_requestAccess();
    const bool allowed = co_await question;
    if (!guard)
        co_return;
    if (!allowed) {
        report(Issue::denied);
        co_return;
    }
    // Two quick taps: the other start got past its question first.
    if (m_isDictating || m_isTranscribing)
        co_return;

    const quint64 generation = ++m_generation;
    ++m_dictation;
    m_meter->reset();
    m_writesEnabled = true;
    recoverKeptClips();

    std::shared_ptr<DictationAudioPipe> pipe = m_makePipe ? m_makePipe() : nullptr;
    if (!pipe) {
        startRecordingFallback();
        co_return;
    }
    DictationMeter *meter = m_meter;
    pipe->setOnLevel([meter](float level) { meter->push(level); });

    auto capture = std::make_unique<MicrophoneCapture>();
    if (const std::optional<QString> error = startCapture(*capture, pipe)) {
        qCCritical(lcDictation, "Microphone didn't start: %s", qUtf8Printable(*error));
        m_writesEnabled = false;
        report(Issue::microphoneUnavailable);
        co_return;
    }
    m_capture = std::move(capture);
    m_pipe = pipe;
    setIsDictating(true);

    scheduleAudioWatchdog(pipe, generation, 0);
    acquireSession(generation, m_store);
}

void DictationController::prewarm(WorkspaceStore *store)
{
    if (m_isDictating || m_isTranscribing)
        return;
    QPointer<WorkspaceStore> weak(store);
    DictationSessionPrefetch::shared().prefetch([weak] { return requestStreamGrant(weak); }, store);
}

void DictationController::cancel()
{
    if (!m_isDictating)
        return;
    ++m_generation;
    if (m_recorder) {
        QObject::disconnect(m_levelSubscription);
        std::unique_ptr<AudioRecorder> recorder = std::move(m_recorder);
        recorder->cancel();
    }
    closeLiveSession();
    setIsDictating(false);
    setIsTranscribing(false);
    m_writesEnabled = false;
    if (m_text.isBound()) {
        const QString current = m_text.read();
        const QString result = m_insertion.removeInserted(current);
        if (result != current)
            m_text.write(result);
    }
}

void DictationController::stop()
{
    if (m_recorder) {
        endRecording();
        return;
    }
    if (m_isDictating || m_socket) {
        // No end-of-stream message: words still on their way are lost, the text stays.
        ++m_generation;
        m_writesEnabled = false;
        setIsDictating(false);
        setIsTranscribing(false);
        closeLiveSession();
    }
}

QCoro::Task<> DictationController::finishAndWait()
{
    QPointer<DictationController> guard(this);
    if (m_recorder) {
        endRecording();
        if (m_transcribeTask) {
            QFuture<void> transcription = *m_transcribeTask;
            co_await transcription;
        }
        co_return;
    }
    if (!m_isDictating) {
        if (m_transcribeTask) {
            QFuture<void> transcription = *m_transcribeTask;
            co_await transcription;
        }
        co_return;
    }

    const quint64 generation = m_generation;
    setIsDictating(false);
    // The rest of the audio leaves as the last frame, padded for AssemblyAI.
    stopCapture();
    if (!m_socket || !m_provider) {
        closeLiveSession();
        if (m_recoveryTask) {
            QFuture<void> recovery = *m_recoveryTask;
            co_await recovery;
            if (!guard)
                co_return;
        }
        if (m_generation == generation)
            m_writesEnabled = false;
        co_return;
    }
    setIsTranscribing(true);
    m_socket->postText(*m_provider == DictationProvider::assemblyai
                           ? QStringLiteral("{\"type\":\"Terminate\"}")
                           : QString());
    const quint64 waiterId = m_finishWaiterId + 1;
    finishTimer(waiterId);
    FinishAwaiter waiter { this, waiterId };
    co_await waiter;
    if (!guard)
        co_return;
    // The words of kept clips go in before a send takes the text.
    if (m_generation == generation && m_recoveryTask) {
        QFuture<void> recovery = *m_recoveryTask;
        co_await recovery;
        if (!guard)
            co_return;
    }
    if (m_generation == generation) {
        closeLiveSession();
        m_writesEnabled = false;
        setIsTranscribing(false);
    }
}

// --- Writing ------------------------------------------------------------------------------

void DictationController::write(const QString &transcript)
{
    if (!m_writesEnabled || !m_text.isBound())
        return;
    if (!transcript.trimmed().isEmpty())
        m_heardSpeech = true;
    m_lastTranscript = transcript;
    writeWhole();
}

void DictationController::writeWhole()
{
    const QString whole = joinSpoken(m_spokenBefore, m_lastTranscript);
    const QString current = m_text.read();
    const QString result = m_insertion.apply(whole, current);
    if (result != current)
        m_text.write(result);
}

// --- Live session -------------------------------------------------------------------------

QCoro::Task<> DictationController::acquireSession(quint64 generation,
                                                  QPointer<WorkspaceStore> store)
{
    QPointer<DictationController> guard(this);
    std::optional<DictationStreamInfo> grant;
    std::exception_ptr failure;

    // A prefetched grant serves at most one dictation, and only of the account it was asked for.
    std::optional<DictationSessionPrefetch::Handle> handle
        = DictationSessionPrefetch::shared().take(store.data());
    if (handle) {
        QFuture<DictationSessionPrefetch::Grant> prefetched = *handle;
        grant = co_await prefetched;
        if (!guard)
            co_return;
    }
    if (!grant) {
        try {
            QCoro::Task<DictationStreamInfo> request = requestStreamGrant(store);
            grant = co_await request;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!guard)
            co_return;
    }
    if (!failure) {
        // Stopped or cancelled while the grant was on its way: it is dropped, nothing opens.
        if (m_generation != generation || !m_isDictating)
            co_return;
        try {
            const QUrl serviceBase = store ? store->api()->baseURL() : QUrl();
            QCoro::Task<> connecting = connectSession(*grant, m_pipe, generation, serviceBase);
            co_await connecting;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!guard)
            co_return;
    }
    if (failure)
        liveSessionFailed(failure, generation, store);
}

QCoro::Task<> DictationController::connectSession(DictationStreamInfo session,
                                                  std::shared_ptr<DictationAudioPipe> pipe,
                                                  quint64 generation, QUrl serviceBase)
{
    const std::optional<DictationProvider> provider
        = dictationProviderFromRawValue(session.provider.toLower());
    if (!provider)
        throw DictationError(DictationError::Code::badSession);
    // Only wss, or ws while the service itself is a plain-http development one: the audio and
    // the provider's key never travel in clear.
    const QUrl url(session.wsUrl, QUrl::StrictMode);
    if (!isAcceptableStreamURL(url, serviceBase))
        throw DictationError(DictationError::Code::badSession);
    qCInfo(lcDictation, "Live dictation via %s", qUtf8Printable(rawValue(*provider)));

    m_socket = std::make_unique<DictationSocket>();
    m_provider = provider;
    DictationSocket *socket = m_socket.get();
    std::shared_ptr<DictationSocket::Inbox> inbox = socket->inbox();
    DictationAudioPipe::Sink sink = socket->binarySender();
    socket->open(url);

    // Until the provider has taken the connection the audio waits in the pipe (its newest 10 s),
    // where the recording can take it over should the handshake never finish.
    QPointer<DictationController> guard(this);
    handshakeDeadline(generation, socket);
    QCoro::Task<> opening = socket->opened();
    co_await opening;
    if (!guard)
        co_return;
    if (*provider == DictationProvider::soniox) {
        // The socket stays stored: the failure path closes it.
        if (!session.configJSON)
            throw DictationError(DictationError::Code::badSession);
        QCoro::Task<> sending = socket->sendText(*session.configJSON);
        co_await sending;
        if (!guard)
            co_return;
    }
    // Whatever moved the generation on has closed, or will close, the socket.
    if (m_generation == generation && m_isDictating && pipe) {
        receiveLoop(inbox, generation);
        pipe->attach(std::move(sink));
    }
}

QCoro::Task<> DictationController::receiveLoop(std::shared_ptr<DictationSocket::Inbox> inbox,
                                               quint64 generation)
{
    QPointer<DictationController> guard(this);
    while (true) {
        auto next = inbox->next();
        const DictationSocket::Event event = co_await next;
        if (!guard)
            co_return;
        if (event.message) {
            if (m_generation != generation)
                co_return;
            const MessageOutcome outcome = handleMessage(event.message->data);
            if (outcome == MessageOutcome::keepReading)
                continue;
            streamEnded(generation, outcome == MessageOutcome::failed);
            co_return;
        }
        if (m_generation == generation && event.failure) {
            qCCritical(lcDictation, "Stream closed: %s code=%ld",
                       qUtf8Printable(event.failure->description), long(event.failure->closeCode));
        }
        streamEnded(generation, true);
        co_return;
    }
}

DictationController::MessageOutcome DictationController::handleMessage(const QByteArray &bytes)
{
    if (!m_provider)
        return MessageOutcome::keepReading;
    if (*m_provider == DictationProvider::assemblyai) {
        const std::optional<AssemblyAIMessage> message = AssemblyAIMessage::read(bytes);
        if (!message)
            return MessageOutcome::keepReading;
        const QString type = message->type.value_or(QString());
        if (type == QLatin1String("Turn")) {
            m_turns.update(message->turnOrder.value_or(0), message->transcript.value_or(QString()),
                           message->turnIsFormatted.value_or(false));
            write(m_turns.text());
            return MessageOutcome::keepReading;
        }
        if (type == QLatin1String("Termination"))
            return MessageOutcome::finished;
        if (type == QLatin1String("Error"))
            return MessageOutcome::failed;
        return MessageOutcome::keepReading;
    }
    const std::optional<SonioxMessage> message = SonioxMessage::read(bytes);
    if (!message)
        return MessageOutcome::keepReading;
    if (message->tokens && !message->tokens->isEmpty()) {
        m_soniox.apply(*message->tokens);
        write(m_soniox.text());
    }
    if (!message->errorCode)
        return message->finished.value_or(false) ? MessageOutcome::finished
                                                 : MessageOutcome::keepReading;
    qCCritical(lcDictation, "Soniox error %ld: %s", long(*message->errorCode),
               qUtf8Printable(message->errorMessage.value_or(QString())));
    return MessageOutcome::failed;
}

void DictationController::liveSessionFailed(std::exception_ptr error, quint64 generation,
                                            QPointer<WorkspaceStore> store)
{
    if (m_generation != generation || !m_isDictating)
        return;
    qCCritical(lcDictation, "Live session failed, recording instead: %s",
               qUtf8Printable(describe(error)));
    // Offline or a rejected session is routed; nothing is shown.
    if (store)
        store->handleError(error, true);
    ++m_generation;
    QByteArray held = heldAudio();
    closeLiveSession();
    startRecordingFallback(std::move(held));
}

void DictationController::streamEnded(quint64 generation, bool canFallBack)
{
    if (m_generation != generation)
        return;
    resumeFinishWaiter();
    // The user is finishing: the finishing wait takes it from here.
    if (!m_isDictating)
        return;
    if (canFallBack) {
        // A stream that fails while the user speaks: the words so far stay, and what follows is
        // recorded, after them.
        if (m_heardSpeech) {
            m_spokenBefore = joinSpoken(m_spokenBefore, m_lastTranscript);
            m_lastTranscript.clear();
            report(Issue::streamInterrupted);
        }
        switchToRecording();
        return;
    }
    ++m_generation;
    closeLiveSession();
    setIsDictating(false);
    m_writesEnabled = false;
}

void DictationController::switchToRecording()
{
    ++m_generation;
    QByteArray held = heldAudio();
    closeLiveSession();
    startRecordingFallback(std::move(held));
}

QByteArray DictationController::heldAudio() const
{
    return m_pipe ? m_pipe->takeHeldAudio() : QByteArray();
}

void DictationController::stopCapture()
{
    if (m_capture) {
        m_capture->stop();
        m_capture.reset();
    }
    if (m_pipe) {
        m_pipe->close(m_provider == DictationProvider::assemblyai ? kAssemblyAIPad : 0);
        m_pipe.reset();
    }
}

void DictationController::closeLiveSession()
{
    stopCapture();
    if (m_socket) {
        m_socket->cancel(1000);
        m_socket.reset();
    }
    m_provider.reset();
    resumeFinishWaiter();
}

void DictationController::resumeFinishWaiter()
{
    resumeLater(std::exchange(m_finishWaiter, nullptr));
}

QCoro::Task<> DictationController::finishTimer(quint64 waiterId)
{
    QPointer<DictationController> guard(this);
    const bool slept = co_await sleep(*m_clock, kFinishWait, m_lifetime.token());
    // Only the wait this timer was started for: an older timer must not cut a newer wait short.
    if (slept && guard && m_finishWaiter && m_finishWaiterId == waiterId)
        resumeFinishWaiter();
}

QCoro::Task<> DictationController::handshakeDeadline(quint64 generation, DictationSocket *socket)
{
    QPointer<DictationController> guard(this);
    QPointer<DictationSocket> watched(socket);
    const bool slept = co_await sleep(*m_clock, kHandshakeDeadline, m_lifetime.token());
    if (!slept || !guard || !watched || m_socket.get() != socket || socket->isOpen()
        || m_generation != generation || !m_isDictating)
        co_return;
    qCCritical(lcDictation, "The provider took no connection within %lld s",
               qlonglong(kHandshakeDeadline.count() / 1000));
    // The connect step fails with it, and the recording takes over the way any failed session
    // hands over.
    socket->cancel(1000);
}

std::optional<QString>
DictationController::startCapture(MicrophoneCapture &capture,
                                  const std::shared_ptr<DictationAudioPipe> &pipe)
{
    try {
        capture.queue().sync([&] {
            capture.start([pipe](const AudioBuffer &buffer, quint64) { pipe->append(buffer); });
        });
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

QCoro::Task<> DictationController::scheduleAudioWatchdog(std::shared_ptr<DictationAudioPipe> pipe,
                                                         quint64 generation, int attempt)
{
    QPointer<DictationController> guard(this);
    // Only the controller's end interrupts the sleep.
    const bool slept = co_await sleep(*m_clock, kWatchdogDelay, m_lifetime.token());
    if (!slept || !guard || m_generation != generation || !m_isDictating || m_pipe != pipe
        || pipe->anyAudio())
        co_return;
    qCCritical(lcDictation,
               "No microphone audio after 1.5 s (attempt %ld), restarting the microphone",
               long(attempt + 1));
    if (m_capture) {
        m_capture->stop();
        m_capture.reset();
    }
    if (attempt < kMicrophoneRestarts) {
        auto capture = std::make_unique<MicrophoneCapture>();
        if (!startCapture(*capture, pipe)) {
            m_capture = std::move(capture);
            scheduleAudioWatchdog(pipe, generation, attempt + 1);
            co_return;
        }
    }
    cancel();
    report(Issue::microphoneUnavailable);
}

// --- Recorded fallback --------------------------------------------------------------------

QCoro::Task<> DictationController::startRecordingFallback(QByteArray leadIn)
{
    QPointer<DictationController> guard(this);
    const quint64 generation = m_generation;
    auto recorder = std::make_unique<AudioRecorder>(m_clock);
    recorder->setMicrophoneAccessRequest(m_requestAccess);
    recorder->setLeadIn(std::move(leadIn));
    std::optional<AudioRecorder::RecorderError::Code> failure;
    try {
        QCoro::Task<> starting = recorder->start();
        co_await starting;
    } catch (const AudioRecorder::RecorderError &error) {
        failure = error.code();
    } catch (...) {
        failure = AudioRecorder::RecorderError::Code::failedToStart;
    }
    if (!guard)
        co_return;
    if (failure) {
        setIsDictating(false);
        report(*failure == AudioRecorder::RecorderError::Code::permissionDenied
                   ? Issue::denied
                   : Issue::microphoneUnavailable);
        co_return;
    }
    // Stopped or cancelled while the recorder started: nothing may record any more.
    if (m_generation != generation) {
        recorder->cancel();
        co_return;
    }
    m_recorder = std::move(recorder);
    m_writesEnabled = true;
    setIsDictating(true);
    AudioRecorder *running = m_recorder.get();
    DictationMeter *meter = m_meter;
    m_levelSubscription
        = QObject::connect(running, &AudioRecorder::levelChanged, this, [running, meter] {
              meter->update(float(running->level()), meter->now());
          });
}

void DictationController::endRecording()
{
    QObject::disconnect(m_levelSubscription);
    std::unique_ptr<AudioRecorder> recorder = std::move(m_recorder);
    setIsDictating(false);
    std::optional<AudioRecorder::Recording> recording;
    try {
        recording = recorder->stop();
    } catch (const AudioRecorder::RecorderError &error) {
        qCCritical(lcDictation, "The recording failed: %s", qUtf8Printable(error.description()));
        m_writesEnabled = false;
        report(Issue::recordingFailed);
        return;
    }
    if (recording)
        transcribeRecording(recording->path);
}

void DictationController::transcribeRecording(const QString &path)
{
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    if (size >= kSmallestRecording && m_store) {
        setIsTranscribing(true);
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        m_transcribeTask = done->future();
        transcribe(QPointer<DictationController>(this), m_store, path, done);
        return;
    }
    removeFileQuietly(path);
    m_writesEnabled = false;
}

QCoro::Task<> DictationController::transcribe(QPointer<DictationController> self,
                                              QPointer<WorkspaceStore> store, QString path,
                                              std::shared_ptr<QPromise<void>> done)
{
    std::optional<QString> text;
    std::exception_ptr failure;
    const QString userId = store->user().id;
    try {
        QCoro::Task<QString> request
            = store->api()->transcribeDictation(path, DictationController::kFallbackLanguage);
        text = co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    // The words of kept clips were spoken earlier: they go in first.
    if (self && self->m_recoveryTask) {
        QFuture<void> recovery = *self->m_recoveryTask;
        co_await recovery;
    }
    if (self && text)
        self->write(*text);
    if (failure && store)
        store->handleError(failure, true);
    if (self) {
        self->m_writesEnabled = false;
        self->setIsTranscribing(false);
        self->m_transcribeTask.reset();
    }
    // The clip is the only copy of the words: one the service could not take now waits for the
    // next dictation instead of going.
    bool kept = false;
    if (failure && keepsFailedClip(failure)) {
        const QString folder = keptClipsFolder(userId);
        const QString target = QDir(folder).filePath(
            QStringLiteral("clip-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"))
            + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + QStringLiteral(".m4a"));
        kept = QDir().mkpath(folder) && QFile::rename(path, target);
        if (!kept)
            qCWarning(lcDictation, "The clip could not be kept for later");
        if (kept && self)
            self->report(Issue::clipKept);
    }
    if (!kept)
        removeFileQuietly(path);
    done->finish();
}

bool DictationController::keepsFailedClip(const std::exception_ptr &error)
{
    // A refusal of the clip itself (a 4xx other than a time-out, a rate limit or the session)
    // would fail again; anything else (offline, a time-out, the service failing) may pass later.
    const auto retryable = [](int status) {
        return status < 400 || status >= 500 || status == 401 || status == 408 || status == 429;
    };
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        return apiError.kind() != VeskoAPIError::Kind::http || retryable(apiError.statusCode());
    } catch (const VeskoServerError &serverError) {
        return retryable(serverError.status);
    } catch (...) {
    }
    return true;
}

QString DictationController::issueText(Issue issue)
{
    switch (issue) {
    case Issue::denied:
        return QStringLiteral("Microphone access was denied. Please allow microphone permissions.");
    case Issue::microphoneUnavailable:
        return QStringLiteral("Could not access microphone.");
    case Issue::recordingFailed:
        return QStringLiteral("Couldn\u2019t save the dictation. Try again.");
    case Issue::clipKept:
        return QStringLiteral("Couldn\u2019t transcribe now. Your words will be added next time.");
    case Issue::streamInterrupted:
        return QStringLiteral("Dictation was interrupted. Transcribing what you said\u2026");
    }
    return {};
}

QString DictationController::keptClipsFolder(const QString &userId)
{
    return AppPaths::applicationSupport() + QStringLiteral("/Vesko/Accounts/")
        + NoteCache::folderName(userId) + QStringLiteral("/Dictation");
}

void DictationController::recoverKeptClips()
{
    if (!m_store || m_recoveryTask)
        return;
    const QDir folder(keptClipsFolder(m_store->user().id));
    const QStringList names
        = folder.entryList({ QStringLiteral("clip-*.m4a") }, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return;
    QStringList clips;
    for (const QString &name : names)
        clips.append(folder.filePath(name));
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_recoveryTask = done->future();
    recover(QPointer<DictationController>(this), m_store, clips, m_dictation, done);
}

QCoro::Task<> DictationController::recover(QPointer<DictationController> self,
                                           QPointer<WorkspaceStore> store, QStringList clips,
                                           quint64 dictation, std::shared_ptr<QPromise<void>> done)
{
    QString recovered;
    QStringList transcribed;
    for (const QString &clip : std::as_const(clips)) {
        if (!store)
            break;
        std::exception_ptr failure;
        try {
            QCoro::Task<QString> request
                = store->api()->transcribeDictation(clip, DictationController::kFallbackLanguage);
            const QString text = co_await request;
            recovered = joinSpoken(recovered, text);
            transcribed.append(clip);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        if (!keepsFailedClip(failure)) {
            removeFileQuietly(clip);
            continue;
        }
        if (store)
            store->handleError(failure, true);
        // Still offline: the rest wait as well.
        break;
    }
    // The words go only into the dictation that asked for them, while it still writes; else the
    // clips wait for the next one.
    if (self && self->m_dictation == dictation && self->m_writesEnabled && self->m_text.isBound()) {
        self->m_spokenBefore = joinSpoken(recovered, self->m_spokenBefore);
        self->writeWhole();
        for (const QString &clip : std::as_const(transcribed))
            removeFileQuietly(clip);
    }
    if (self)
        self->m_recoveryTask.reset();
    done->finish();
}

void DictationController::report(Issue issue)
{
    if (m_onIssue)
        m_onIssue(issue);
    Q_EMIT issueRaised(issue);
}

void DictationController::setIsDictating(bool value)
{
    if (m_isDictating == value)
        return;
    m_isDictating = value;
    Q_EMIT isDictatingChanged();
}

void DictationController::setIsTranscribing(bool value)
{
    if (m_isTranscribing == value)
        return;
    m_isTranscribing = value;
    Q_EMIT isTranscribingChanged();
}

} // namespace vesko
