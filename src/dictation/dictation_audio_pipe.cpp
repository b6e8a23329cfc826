#include "dictation/dictation_audio_pipe.h"

#include "platform/audio_converter.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace vesko {

std::shared_ptr<DictationAudioPipe> DictationAudioPipe::create()
{
    return std::make_shared<DictationAudioPipe>();
}

DictationAudioPipe::DictationAudioPipe() = default;
DictationAudioPipe::~DictationAudioPipe() = default;

QByteArray DictationAudioPipe::convert(const AudioBuffer &buffer)
{
    if (buffer.format.sampleRate <= 0 || buffer.frameLength <= 0 || !buffer.data)
        return QByteArray();
    // One converter per input format, kept from buffer to buffer and never flushed, so the
    // resampler runs as one continuous stream.
    if (!m_converter || m_converter->inputFormat() != buffer.format)
        m_converter = std::make_unique<AudioConverter>(buffer.format, kSampleRate, 1);
    if (!m_converter->isValid())
        return QByteArray();
    m_converted.clear();
    if (!m_converter->convert(buffer.data, buffer.frameLength, m_converted) || m_converted.empty())
        return QByteArray();
    QByteArray bytes(qsizetype(m_converted.size() * 2), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    for (size_t i = 0; i < m_converted.size(); ++i) {
        // As the platform converter writes 16-bit samples: scaled by 32768, rounded, clipped.
        const long value = std::lrint(m_converted[i] * 32768.0f);
        qToLittleEndian<qint16>(qint16(std::clamp<long>(value, -32768, 32767)), out + 2 * i);
    }
    return bytes;
}

float DictationAudioPipe::processedLevel(float level)
{
    if (level <= 0)
        return 0;
    return std::clamp((20.0f * std::log10(level) + 55.0f) / 43.0f, 0.0f, 1.0f);
}

float DictationAudioPipe::inputLevel(const AudioBuffer &buffer)
{
    if (buffer.format.sampleFormat != SampleFormat::Float32 || buffer.frameLength <= 0
        || buffer.format.channels <= 0 || !buffer.data)
        return 0;
    const auto *samples = static_cast<const float *>(buffer.data);
    const int channels = buffer.format.channels;
    double sum = 0;
    for (qint64 i = 0; i < buffer.frameLength; ++i) {
        const float x = samples[i * channels];
        sum += double(x) * x;
    }
    const float rms = float(std::sqrt(sum / double(buffer.frameLength)));
    return std::clamp((20.0f * std::log10(std::max(rms, 1e-7f)) + 55.0f) / 45.0f, 0.0f, 1.0f);
}

void DictationAudioPipe::append(const AudioBuffer &buffer)
{
    QByteArray bytes = convert(buffer);
    if (bytes.isEmpty()) {
        // A gap in the stream, but the meter still moves.
        if (m_onLevel)
            m_onLevel(inputLevel(buffer));
        return;
    }
    const float level = m_gain.process(bytes);
    if (m_onLevel)
        m_onLevel(processedLevel(level));

    std::lock_guard lock(m_lock);
    if (level > 0)
        m_anyAudio = true;
    if (m_closed)
        return;
    m_buffered.append(bytes);
    qsizetype offset = 0;
    while (m_buffered.size() - offset >= kChunkBytes) {
        deliver(m_buffered.mid(offset, kChunkBytes));
        offset += kChunkBytes;
    }
    if (offset > 0)
        m_buffered.remove(0, offset);
}

void DictationAudioPipe::deliver(const QByteArray &chunk)
{
    if (m_sink) {
        m_sink(chunk);
        return;
    }
    m_queued.push_back(chunk);
    while (m_queued.size() > size_t(kQueueLimit))
        m_queued.pop_front();
}

void DictationAudioPipe::attach(Sink sink)
{
    std::lock_guard lock(m_lock);
    if (m_closed)
        return;
    m_sink = std::move(sink);
    std::deque<QByteArray> backlog;
    backlog.swap(m_queued);
    for (const QByteArray &chunk : backlog)
        m_sink(chunk);
}

void DictationAudioPipe::close(int padTo)
{
    std::lock_guard lock(m_lock);
    if (m_closed)
        return;
    QByteArray remainder;
    remainder.swap(m_buffered);
    if (!remainder.isEmpty()) {
        if (remainder.size() < padTo)
            remainder.append(QByteArray(padTo - remainder.size(), '\0'));
        deliver(remainder);
    }
    m_closed = true;
    m_sink = nullptr;
    m_queued.clear();
}

QByteArray DictationAudioPipe::takeHeldAudio()
{
    std::lock_guard lock(m_lock);
    QByteArray held;
    if (m_closed || m_sink)
        return held;
    for (const QByteArray &chunk : m_queued)
        held.append(chunk);
    held.append(m_buffered);
    m_closed = true;
    m_queued.clear();
    m_buffered.clear();
    return held;
}

bool DictationAudioPipe::anyAudio() const
{
    std::lock_guard lock(m_lock);
    return m_anyAudio;
}

int DictationAudioPipe::queuedCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_queued.size());
}

} // namespace vesko
