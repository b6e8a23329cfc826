/*
 * Keeps one record stream alive across device changes and stream failures. The device listener and
 * the stream's failure callback do no work themselves: both post a delayed restart to the control
 * queue, where the stream is torn down and opened anew. A restart that throws schedules the next
 * one, and one that finds the capture stopped does nothing.
 */
#include "recording/audio_capture.h"

namespace vesko {

namespace {

constexpr std::chrono::milliseconds kBackoff[]
    = { std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
        std::chrono::milliseconds(5000) };

} // namespace

AudioCapture::AudioCapture(const QString &queueLabel, PulseAudio::DefaultDevice followed)
    : m_followed(followed)
    , m_queue(std::make_unique<SerialQueue>(queueLabel))
{
}

AudioCapture::~AudioCapture() = default;

void AudioCapture::start(Handler handler)
{
    m_handler = std::move(handler);
    m_isRunning = true;
    try {
        startStream();
    } catch (...) {
        m_isRunning = false;
        m_handler = nullptr;
        throw;
    }
    // Device changes arrive on the server's thread; the work happens on the control queue.
    m_listener
        = PulseAudio::shared().addDefaultDeviceListener([this](PulseAudio::DefaultDevice which) {
              if (which == m_followed)
                  m_queue->async([this] { scheduleRestart(kRestartDelay); });
          });
}

void AudioCapture::startStream()
{
    // Each kind of capture reports a missing handler with its own error, as it reports a device
    // it cannot use.
    auto failed = [this] { m_queue->async([this] { scheduleRestart(kRestartDelay); }); };
    m_stream = openStream(m_handler, failed);
}

void AudioCapture::teardown()
{
    m_stream.reset();
}

void AudioCapture::scheduleRestart(std::chrono::milliseconds delay)
{
    if (!m_isRunning)
        return;
    // A burst of device changes ends in one restart, timed from the last request.
    if (m_hasPendingRestart)
        m_pendingRestart.cancel();
    m_pendingRestart = m_queue->asyncAfter(delay, [this] {
        m_hasPendingRestart = false;
        restart();
    });
    m_hasPendingRestart = true;
}

void AudioCapture::restart()
{
    if (!m_isRunning)
        return;
    teardown();
    try {
        startStream();
        m_restartAttempts = 0;
        ++m_rebuildCount;
    } catch (...) {
        ++m_restartAttempts;
        // The first failure gives index 0, the second 1, and from the third on it stays at 2, the
        // last entry of kBackoff.
        const qint64 index = std::min<qint64>(m_restartAttempts, 3) - 1;
        scheduleRestart(kBackoff[index]);
    }
}

void AudioCapture::stop()
{
    // The listener's id is carried out of the block, so its removal runs on the caller's thread
    // and not on the control queue.
    std::optional<quint64> listener;
    m_queue->sync([&] {
        m_isRunning = false;
        if (m_hasPendingRestart) {
            m_pendingRestart.cancel();
            m_hasPendingRestart = false;
        }
        teardown();
        m_handler = nullptr;
        listener = m_listener;
        m_listener.reset();
    });
    if (listener)
        PulseAudio::shared().removeDefaultDeviceListener(*listener);
}

} // namespace vesko
