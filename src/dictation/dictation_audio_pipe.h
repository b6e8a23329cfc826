#pragma once

#include "dictation/dictation_gain.h"
#include "platform/audio_format.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vesko {

class AudioConverter;

// Carries the microphone's buffers to the live session: converts each to 16 kHz mono 16-bit
// PCM, applies the automatic gain, reports a display level, and cuts the stream into chunks of
// 3200 bytes (100 ms). Chunks go to the sink once the session installs one; until then they
// wait in a queue that keeps the newest 100.
//
// append() runs on the capture's thread, one buffer at a time; the converter and the gain are
// touched only there. attach() and close() come from the main thread. The sink is called with
// the pipe's lock held, so it must neither block nor call back into the pipe.
class DictationAudioPipe
{
public:
    using Sink = std::function<void(const QByteArray &chunk)>;
    using LevelHandler = std::function<void(float level)>;

    static constexpr int kSampleRate = 16000;
    static constexpr int kChunkBytes = 3200;
    static constexpr int kQueueLimit = 100;

    // Nothing when the output format cannot be had (the controller then records instead).
    static std::shared_ptr<DictationAudioPipe> create();

    DictationAudioPipe();
    ~DictationAudioPipe();
    DictationAudioPipe(const DictationAudioPipe &) = delete;
    DictationAudioPipe &operator=(const DictationAudioPipe &) = delete;

    // Set once, before the capture starts.
    void setOnLevel(LevelHandler onLevel) { m_onLevel = std::move(onLevel); }

    void append(const AudioBuffer &buffer);
    // Installs the sink and sends the queued chunks through it, oldest first, under one lock.
    void attach(Sink sink);
    // Sends what remains as the last chunk, zero-padded to `padTo` bytes when shorter (nothing
    // when nothing remains); then drops the sink and the queue and ignores later audio.
    void close(int padTo);

    // Closes the pipe and hands over what it held back for a sink that never came: the queued
    // chunks, oldest first, and the partial one, as one stretch of 16 kHz mono 16-bit PCM (at
    // most the newest 10 s). The recorded fallback begins with it, so that words spoken while
    // the live session failed to start are kept.
    QByteArray takeHeldAudio();

    // Whether any processed buffer had a level above 0 (the no-audio watchdog reads it).
    bool anyAudio() const;
    // Chunks waiting for a sink (tests).
    int queuedCount() const;

    // The raw level of a captured buffer (float samples, channel 0), for buffers that gave no
    // converted audio.
    static float inputLevel(const AudioBuffer &buffer);
    // The display level of processed audio of RMS `level`: -55 dBFS gives 0, -12 dBFS gives 1.
    static float processedLevel(float level);

private:
    // Converts on the capture's thread; empty when nothing came out.
    QByteArray convert(const AudioBuffer &buffer);
    // With the lock held.
    void deliver(const QByteArray &chunk);

    mutable std::mutex m_lock;
    std::unique_ptr<AudioConverter> m_converter; // capture thread only
    std::vector<float> m_converted; // capture thread only
    DictationGain m_gain; // capture thread only
    LevelHandler m_onLevel;
    QByteArray m_buffered; // guarded
    std::deque<QByteArray> m_queued; // guarded
    Sink m_sink; // guarded
    bool m_closed = false; // guarded
    bool m_anyAudio = false; // guarded
};

} // namespace vesko
