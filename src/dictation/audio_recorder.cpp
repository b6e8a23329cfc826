#include "dictation/audio_recorder.h"

#include "platform/aac_file_writer.h"
#include "platform/app_paths.h"
#include "platform/audio_converter.h"
#include "platform/logging.h"
#include "platform/microphone_access.h"
#include "platform/pulse_audio.h"
#include "platform/serial_queue.h"
#include "recording/microphone_capture.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>

#include <cmath>
#include <mutex>
#include <vector>

VESKO_LOGGING_CATEGORY(lcAudioRecorder, "Dictation")

namespace vesko {

// What the capture's thread, the writer queue and the main thread share for one recording.
struct AudioRecorder::Session
{
    std::mutex mutex; // converter and counters
    std::unique_ptr<AudioConverter> converter;
    std::vector<float> converted;
    double sumSquares = 0;
    qint64 meterSamples = 0;
    qint64 frames = 0;

    AacFileWriter writer; // writer queue only
    bool writeFailed = false; // writer queue only
    std::unique_ptr<SerialQueue> queue; // last: drained before the writer goes

    Session()
        : queue(std::make_unique<SerialQueue>(QStringLiteral("ai.tarnwick.app.dictation.recorder")))
    {
    }

    // On the capture's thread.
    void append(const AudioBuffer &buffer)
    {
        std::vector<float> samples;
        {
            std::lock_guard lock(mutex);
            if (!converter || converter->inputFormat() != buffer.format)
                converter = std::make_unique<AudioConverter>(buffer.format, kSampleRate, 1);
            if (!converter->isValid()
                || !converter->convert(buffer.data, buffer.frameLength, samples) || samples.empty())
                return;
            for (const float sample : samples)
                sumSquares += double(sample) * sample;
            meterSamples += qint64(samples.size());
            frames += qint64(samples.size());
        }
        queue->async([this, samples = std::move(samples)] {
            if (writeFailed)
                return;
            try {
                writer.write(samples.data(), qint64(samples.size()));
            } catch (const std::exception &error) {
                writeFailed = true;
                qCWarning(lcAudioRecorder) << "Recording could not be written:" << error.what();
            }
        });
    }

    // 16 kHz mono 16-bit PCM, before the microphone starts.
    void appendLeadIn(const QByteArray &pcm)
    {
        AudioConverter leadIn(AudioFormat { SampleFormat::Int16, 16000, 1 }, kSampleRate, 1);
        std::vector<float> samples;
        if (!leadIn.isValid() || !leadIn.convert(pcm.constData(), pcm.size() / 2, samples)
            || samples.empty())
            return;
        {
            std::lock_guard lock(mutex);
            frames += qint64(samples.size());
        }
        queue->async([this, samples = std::move(samples)] {
            if (writeFailed)
                return;
            try {
                writer.write(samples.data(), qint64(samples.size()));
            } catch (const std::exception &error) {
                writeFailed = true;
                qCWarning(lcAudioRecorder) << "Recording could not be written:" << error.what();
            }
        });
    }

    double seconds()
    {
        std::lock_guard lock(mutex);
        return double(frames) / kSampleRate;
    }
};

AudioRecorder::RecorderError::RecorderError(Code code)
    : std::runtime_error(description(code).toStdString())
    , m_code(code)
{
}

QString AudioRecorder::RecorderError::description(Code code)
{
    switch (code) {
    case Code::permissionDenied:
        return microphoneBlockedMessage();
    case Code::noDevice:
        return QStringLiteral("No microphone was found. Connect one and try again.");
    case Code::failedToStart:
        return QStringLiteral("Your microphone couldn\u2019t be started. Please try again.");
    case Code::failedToSave:
        return QStringLiteral("Your recording couldn\u2019t be saved. Make sure your disk has "
                              "free space, then try again.");
    }
    return QString();
}

AudioRecorder::AudioRecorder(QObject *parent)
    : AudioRecorder(Clock::system(), parent)
{
}

AudioRecorder::AudioRecorder(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_requestAccess(&requestMicrophoneAccess)
{
}

AudioRecorder::~AudioRecorder()
{
    if (m_capture)
        cancel();
}

void AudioRecorder::setMicrophoneAccessRequest(std::function<QCoro::Task<bool>()> request)
{
    m_requestAccess = std::move(request);
}

double AudioRecorder::levelForPower(double decibels)
{
    return std::clamp((decibels + 60.0) / 45.0, 0.0, 1.0);
}

QCoro::Task<> AudioRecorder::start()
{
    if (m_capture)
        co_return;
    QPointer<AudioRecorder> guard(this);
    QCoro::Task<bool> question = m_requestAccess();
    const bool allowed = co_await question;
    if (!guard)
        co_return;
    if (!allowed)
        throw RecorderError(RecorderError::Code::permissionDenied);
    if (m_capture)
        co_return;

    // A monitor of an output is no microphone.
    PulseAudio &pulse = PulseAudio::shared();
    const QString sourceName = pulse.defaultSourceName();
    const std::optional<AudioDevice> device
        = sourceName.isEmpty() ? std::nullopt : pulse.source(sourceName);
    if (!device || device->isMonitor)
        throw RecorderError(RecorderError::Code::noDevice);

    const QString path
        = QDir(AppPaths::temporary())
              .filePath(QStringLiteral("vesko-recording-")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                        + QStringLiteral(".m4a"));
    auto session = std::make_shared<Session>();
    auto capture = std::make_unique<MicrophoneCapture>();
    try {
        session->writer.open(path, kSampleRate, kBitRate);
        // Queued before the first buffer of the microphone, so it plays first.
        if (!m_leadIn.isEmpty())
            session->appendLeadIn(std::exchange(m_leadIn, QByteArray()));
        capture->queue().sync([&] {
            capture->start(
                [session](const AudioBuffer &buffer, quint64) { session->append(buffer); });
        });
    } catch (const std::exception &error) {
        qCWarning(lcAudioRecorder) << "The recorder did not start:" << error.what();
        capture.reset();
        session->queue->sync([&] { session->writer.abandon(); });
        QFile::remove(path);
        throw RecorderError(RecorderError::Code::failedToStart);
    }

    m_capture = std::move(capture);
    m_session = std::move(session);
    m_filePath = path;
    m_power = -160;
    setElapsed(0);
    setLevel(0);
    setIsRecording(true);
    m_meterTimer = m_clock->createTimer();
    QPointer<AudioRecorder> weak(this);
    connect(m_meterTimer.get(), &Timer::timeout, this, [weak] {
        if (weak)
            weak->tick();
    });
    m_meterTimer->start(kMeterInterval);
}

void AudioRecorder::tick()
{
    if (!m_session || !m_isRecording)
        return;
    double seconds = 0;
    {
        std::lock_guard lock(m_session->mutex);
        // The average power of what arrived since the last step; the last value holds while a
        // buffer is on its way.
        if (m_session->meterSamples > 0) {
            const double meanSquare = m_session->sumSquares / double(m_session->meterSamples);
            m_power = meanSquare > 0 ? 10.0 * std::log10(meanSquare) : -160.0;
            m_session->sumSquares = 0;
            m_session->meterSamples = 0;
        }
        seconds = double(m_session->frames) / kSampleRate;
    }
    setLevel(levelForPower(m_power));
    setElapsed(seconds);
}

std::optional<AudioRecorder::Recording> AudioRecorder::stop()
{
    m_meterTimer.reset();
    if (!m_capture || !m_session || !m_filePath)
        return std::nullopt;
    m_capture->stop();
    m_capture.reset();
    std::shared_ptr<Session> session = std::move(m_session);
    // Counted once the microphone has stopped: what the audio server still hands over while the
    // stream closes (a backlog on a busy machine) goes into the file too, and the length
    // reported is the file's.
    const double seconds = session->seconds();
    bool failed = false;
    session->queue->sync([&] {
        if (!session->writeFailed) {
            try {
                session->writer.finish();
            } catch (const std::exception &error) {
                session->writeFailed = true;
                qCWarning(lcAudioRecorder) << "Recording could not be finished:" << error.what();
            }
        }
        if (session->writeFailed)
            session->writer.abandon();
        failed = session->writeFailed;
    });
    setIsRecording(false);
    setLevel(0);
    if (failed) {
        // What is on disk does not play: nobody may take it for the recording.
        QFile::remove(*m_filePath);
        m_filePath.reset();
        throw RecorderError(RecorderError::Code::failedToSave);
    }
    return Recording { *m_filePath, std::llround(seconds) };
}

void AudioRecorder::cancel()
{
    try {
        if (const std::optional<Recording> recording = stop())
            QFile::remove(recording->path);
    } catch (const RecorderError &) {
        // Gone already.
    }
    m_filePath.reset();
    setElapsed(0);
}

void AudioRecorder::setIsRecording(bool value)
{
    if (m_isRecording == value)
        return;
    m_isRecording = value;
    Q_EMIT isRecordingChanged();
}

void AudioRecorder::setElapsed(double value)
{
    if (m_elapsed == value)
        return;
    m_elapsed = value;
    Q_EMIT elapsedChanged();
}

void AudioRecorder::setLevel(double value)
{
    if (m_level == value)
        return;
    m_level = value;
    Q_EMIT levelChanged();
}

} // namespace vesko
