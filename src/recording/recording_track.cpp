#include "recording/recording_track.h"

#include "platform/host_time.h"
#include "recording/recording_store.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesko {

namespace {

// Silence goes out in blocks of this many frames, so a long gap never needs a long buffer.
constexpr qint64 kSilenceBlockFrames = 24000;

const int16_t *zeroBlock()
{
    static const std::vector<int16_t> zeros(size_t(kSilenceBlockFrames), 0);
    return zeros.data();
}

} // namespace

RecordingTrack::RecordingTrack(const QString &path, quint64 originHostTime, const QString &name)
    : m_path(path)
    , m_originHostTime(originHostTime)
{
    const QByteArray native = QFile::encodeName(path);
    m_fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw RecordingStorageError(std::string("Could not open the track: ")
                                    + std::strerror(errno));
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0) {
        ::close(m_fd);
        m_fd = -1;
        throw RecordingStorageError(std::string("Could not open the track: ")
                                    + std::strerror(errno));
    }
    m_baseOffset = qint64(end);
    m_writeQueue
        = std::make_unique<SerialQueue>(QStringLiteral("ai.tarnwick.app.recording.") + name);
}

RecordingTrack::~RecordingTrack()
{
    m_writeQueue.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void RecordingTrack::append(const AudioBuffer &buffer, quint64 hostTime)
{
    if (buffer.frameLength <= 0 || !buffer.data)
        return;
    std::vector<float> samples;
    {
        std::lock_guard lock(m_lock);
        if (!m_converter || m_converter->inputFormat() != buffer.format) {
            // A new device format: a new converter, and the recording goes on.
            m_converter = std::make_unique<AudioConverter>(buffer.format, kSampleRate, 1);
        }
        if (!m_converter->isValid())
            return;
        samples.reserve(
            size_t(std::ceil(double(buffer.frameLength) * kSampleRate / buffer.format.sampleRate))
            + 64);
        if (!m_converter->convert(buffer.data, buffer.frameLength, samples))
            return;
    }
    record(samples, hostTime);
}

void RecordingTrack::appendConverted(std::vector<float> samples, quint64 hostTime)
{
    record(samples, hostTime);
}

void RecordingTrack::record(const std::vector<float> &samples, quint64 hostTime)
{
    if (samples.empty())
        return;
    float sumOfSquares = 0;
    float peak = 0;
    for (float s : samples) {
        sumOfSquares += s * s;
        peak = std::max(peak, std::fabs(s));
    }
    const float meanSquare = sumOfSquares / float(samples.size());
    const double decibels
        = meanSquare > 0 ? 20.0 * std::log10(std::sqrt(meanSquare)) + 60.0 : -100.0;
    const double level = std::clamp(decibels / 45.0, 0.0, 1.0);
    {
        std::lock_guard lock(m_lock);
        m_currentLevel = level;
        m_lastBufferHostTime = hostTime;
        if (peak > 1e-5f)
            m_lastAudibleHostTime = hostTime;
    }
    m_writeQueue->async([this, samples, hostTime] { write(samples, hostTime); });
}

double RecordingTrack::level() const
{
    std::lock_guard lock(m_lock);
    if (m_lastBufferHostTime == 0)
        return 0;
    const quint64 now = hostTimeNow();
    if (now > m_lastBufferHostTime && now - m_lastBufferHostTime >= 500000000ULL)
        return 0;
    return m_currentLevel;
}

quint64 RecordingTrack::lastAudibleHostTime() const
{
    std::lock_guard lock(m_lock);
    return m_lastAudibleHostTime;
}

quint64 RecordingTrack::lastBufferHostTime() const
{
    std::lock_guard lock(m_lock);
    return m_lastBufferHostTime;
}

bool RecordingTrack::writeAt(const void *data, size_t bytes, qint64 offset)
{
    const auto *p = static_cast<const char *>(data);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pwrite(m_fd, p + done, bytes - done, off_t(offset + qint64(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void RecordingTrack::write(const std::vector<float> &samples, quint64 hostTime)
{
    if (m_fd < 0)
        return;
    qint64 position = 0;
    if (hostTime > m_originHostTime) {
        const quint64 delta = hostTime - m_originHostTime;
        position = qint64((unsigned __int128)delta * kSampleRate / 1000000000ULL);
    }
    const qint64 gap = position - m_framesWritten;
    const qint64 silence = gap > kMaxJitterFrames ? std::min(gap, kMaxSilenceFrames) : 0;

    m_pcm.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float s = samples[i];
        if (!std::isfinite(s))
            s = 0;
        s = std::clamp(s, -1.0f, 1.0f);
        m_pcm[i] = qToLittleEndian(int16_t(s * 32767.0f));
    }

    // Nothing counts until all of it is on disk: a failed write leaves the frame count where the
    // file's good data ends, so the next buffer is placed by its own time again.
    qint64 offset = m_baseOffset + m_framesWritten * 2;
    bool ok = true;
    for (qint64 left = silence; ok && left > 0;) {
        const qint64 block = std::min(left, kSilenceBlockFrames);
        ok = writeAt(zeroBlock(), size_t(block) * 2, offset);
        offset += block * 2;
        left -= block;
    }
    if (ok)
        ok = writeAt(m_pcm.data(), m_pcm.size() * 2, offset);
    if (ok) {
        m_framesWritten += silence + qint64(samples.size());
    } else {
        // Drop whatever part of the chunk did land, so the file ends where the count says.
        if (::ftruncate(m_fd, off_t(m_baseOffset + m_framesWritten * 2)) != 0) {
            // The next successful write overwrites the leftovers at the same offset.
        }
    }
}

qint64 RecordingTrack::close()
{
    if (m_fd >= 0) {
        ::fsync(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }
    return m_framesWritten;
}

} // namespace vesko
