#pragma once

#include "platform/audio_converter.h"
#include "platform/audio_format.h"
#include "platform/serial_queue.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vesko {

// One capture source of a recording as a headerless PCM file: 16-bit signed little-endian, mono,
// 24000 frames per second. Frame n belongs to the host time origin + n / 24000 s: a buffer that
// arrives late is preceded by silence, so the two tracks of a recording line up sample by sample.
// Buffers are converted on the capture's thread; the disk writes run on the track's own queue.
class RecordingTrack
{
public:
    static constexpr int kSampleRate = 24000;
    // A gap of up to 0.1 s is jitter, not silence.
    static constexpr qint64 kMaxJitterFrames = 2400;
    // At most one hour of silence before one buffer.
    static constexpr qint64 kMaxSilenceFrames = 86400000;

    // Creates the file (0600) or appends to an existing one. Throws RecordingStorageError.
    RecordingTrack(const QString &path, quint64 originHostTime, const QString &name);
    // Finishes the queued writes and closes the file.
    ~RecordingTrack();
    RecordingTrack(const RecordingTrack &) = delete;
    RecordingTrack &operator=(const RecordingTrack &) = delete;

    const QString &path() const { return m_path; }
    quint64 originHostTime() const { return m_originHostTime; }
    SerialQueue &writeQueue() { return *m_writeQueue; }

    // From the capture's thread. Returns at once; the write follows on the queue.
    void append(const AudioBuffer &buffer, quint64 hostTime);
    // Converts float samples that are already in the track's format (tests, tools).
    void appendConverted(std::vector<float> samples, quint64 hostTime);

    // The meter's 0…1 value of the last buffer; 0 once no buffer came for 0.5 s.
    double level() const;
    quint64 lastAudibleHostTime() const;
    quint64 lastBufferHostTime() const;

    // Must run on writeQueue(): flushes and closes the file and returns the frames written,
    // silence included. Later buffers are dropped.
    qint64 close();
    // Frames written so far; read it on writeQueue().
    qint64 framesWritten() const { return m_framesWritten; }

private:
    void record(const std::vector<float> &samples, quint64 hostTime);
    void write(const std::vector<float> &samples, quint64 hostTime);
    bool writeAt(const void *data, size_t bytes, qint64 offset);

    QString m_path;
    quint64 m_originHostTime;

    mutable std::mutex m_lock; // converter and level state
    std::unique_ptr<AudioConverter> m_converter;
    double m_currentLevel = 0;
    quint64 m_lastBufferHostTime = 0;
    quint64 m_lastAudibleHostTime = 0;

    // Only on the write queue.
    int m_fd = -1;
    qint64 m_baseOffset = 0; // size of the file when it was opened
    qint64 m_framesWritten = 0;
    std::vector<int16_t> m_pcm;

    std::unique_ptr<SerialQueue> m_writeQueue; // last: drained before the rest goes
};

} // namespace vesko
