#pragma once

#include "platform/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vesko {

class MicrophoneCapture;

// Records the default microphone into a temporary AAC file ("vesko-recording-<UUID>.m4a", 44.1
// kHz mono, 96 kbit/s) and publishes whether it records, for how long, and a meter level. The
// dictation fallback and the voice-profile card use it. Main thread only; the samples are
// converted on the capture's thread and encoded on a writer queue of the recorder's own.
class AudioRecorder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)

public:
    class RecorderError : public std::runtime_error
    {
    public:
        enum class Code { permissionDenied, noDevice, failedToStart, failedToSave };
        explicit RecorderError(Code code);
        Code code() const { return m_code; }
        QString description() const { return description(m_code); }
        static QString description(Code code);
        bool operator==(const RecorderError &other) const { return m_code == other.m_code; }

    private:
        Code m_code;
    };

    struct Recording
    {
        QString path;
        qint64 duration = 0; // whole seconds, nearest, halves away from zero
    };

    static constexpr int kSampleRate = 44100;
    static constexpr int kBitRate = 96000;
    static constexpr std::chrono::milliseconds kMeterInterval { 70 };

    explicit AudioRecorder(QObject *parent = nullptr);
    explicit AudioRecorder(Clock *clock, QObject *parent = nullptr);
    // A recording still running is cancelled: nobody could get its file any more.
    ~AudioRecorder() override;

    bool isRecording() const { return m_isRecording; }
    double elapsed() const { return m_elapsed; }
    double level() const { return m_level; }
    // The file of the current or last recording.
    const std::optional<QString> &filePath() const { return m_filePath; }

    // Throws RecorderError. Does nothing while a recording runs.
    QCoro::Task<> start();
    // The file and its length; nothing when no recording ran. The file stays on disk. Throws
    // RecorderError (failedToSave) when the audio could not all be written (a full disk): the
    // unplayable file is removed then, and the recorder is stopped all the same.
    std::optional<Recording> stop();
    // Stops and deletes the recording; never throws.
    Q_INVOKABLE void cancel();
    // The meter step the 0.07 s timer runs.
    void tick();

    // Audio the next recording begins with, before the microphone's: 16 kHz mono 16-bit PCM
    // (what a live dictation held back when its session failed to start).
    void setLeadIn(QByteArray pcm) { m_leadIn = std::move(pcm); }

    // Replaces the microphone permission question (tests give their own answer).
    void setMicrophoneAccessRequest(std::function<QCoro::Task<bool>()> request);

    // The meter's value of an average power in dBFS: -60 and below give 0, -15 and above 1.
    static double levelForPower(double decibels);

Q_SIGNALS:
    void isRecordingChanged();
    void elapsedChanged();
    void levelChanged();

private:
    struct Session;

    void setIsRecording(bool value);
    void setElapsed(double value);
    void setLevel(double value);

    Clock *m_clock;
    bool m_isRecording = false;
    double m_elapsed = 0;
    double m_level = 0;
    std::optional<QString> m_filePath;
    std::shared_ptr<Session> m_session;
    std::unique_ptr<MicrophoneCapture> m_capture;
    std::unique_ptr<Timer> m_meterTimer;
    std::function<QCoro::Task<bool>()> m_requestAccess;
    double m_power = -160;
    QByteArray m_leadIn;
};

} // namespace vesko
