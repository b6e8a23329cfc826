#pragma once

#include "platform/audio_format.h"
#include "platform/pulse_audio.h"
#include "platform/serial_queue.h"

#include <chrono>
#include <functional>
#include <memory>

namespace vesko {

// What the microphone and the system-audio capture share: a record stream on the audio server,
// kept on one serial control queue, rebuilt 0.3 s after the default device changes or the
// stream dies, and retried after 1 s, 2 s and then every 5 s while a rebuild fails. Only the
// first start reports a failure.
//
// start() runs on the control queue (callers submit it with queue().sync); stop() dispatches
// there by itself and must not be called from it. The handler runs on the audio server's thread
// and gets each buffer with the host time of its first frame; the buffer's memory is valid only
// during the call.
class AudioCapture
{
public:
    using Handler = std::function<void(const AudioBuffer &, quint64 hostTime)>;

    static constexpr std::chrono::milliseconds kRestartDelay { 300 };

    virtual ~AudioCapture();
    AudioCapture(const AudioCapture &) = delete;
    AudioCapture &operator=(const AudioCapture &) = delete;

    SerialQueue &queue() { return *m_queue; }

    void start(Handler handler);
    void stop();

    // On the control queue (tests read them through queue().sync).
    bool isRunning() const { return m_isRunning; }
    qint64 restartAttempts() const { return m_restartAttempts; }
    bool hasStream() const { return m_stream != nullptr; }
    // Successful rebuilds since creation; lets tests see a restart happen.
    qint64 rebuildCount() const { return m_rebuildCount; }

protected:
    AudioCapture(const QString &queueLabel, PulseAudio::DefaultDevice followed);
    // Opens the stream on the current default device. Throws.
    virtual std::unique_ptr<PulseRecordStream> openStream(const Handler &handler,
                                                          PulseAudio::FailureHandler failed)
        = 0;

private:
    void startStream();
    void teardown();
    void scheduleRestart(std::chrono::milliseconds delay);
    void restart();

    PulseAudio::DefaultDevice m_followed;
    Handler m_handler;
    std::unique_ptr<PulseRecordStream> m_stream;
    std::optional<quint64> m_listener;
    SerialQueue::Delayed m_pendingRestart;
    bool m_hasPendingRestart = false;
    qint64 m_restartAttempts = 0;
    qint64 m_rebuildCount = 0;
    bool m_isRunning = false;
    // Last, so it goes first: items still queued then find the capture stopped.
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace vesko
