/*
 * Builds a mono 16-bit WAV file that is never held as a whole: every byte follows from its offset.
 * read() takes the first 44 bytes from header() and derives the rest from sample(), which finds
 * the turn covering an instant and computes its tone. The constructor fixes the length and sorts
 * the turns, an order that the binary search in sample() depends on.
 */
#include "synthetic_recording.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace vesko::devservice {

namespace {

constexpr qint64 headerSize = 44;
constexpr double twoPi = 6.283185307179586;

void appendLittleEndian32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void appendLittleEndian16(QByteArray &bytes, quint16 value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

} // namespace

SyntheticRecording::SyntheticRecording(double durationSeconds, QList<Turn> turns)
    : m_sampleCount(qint64(std::max(0.0, durationSeconds) * sampleRate))
    , m_turns(std::move(turns))
{
    std::sort(m_turns.begin(), m_turns.end(),
              [](const Turn &a, const Turn &b) { return a.start < b.start; });
}

qint64 SyntheticRecording::size() const
{
    // Two bytes per sample: one second gives 44 + 8000 * 2 = 16044 bytes, and a zero or negative
    // duration leaves the header alone.
    return headerSize + m_sampleCount * 2;
}

QByteArray SyntheticRecording::header() const
{
    const quint32 dataSize = quint32(std::min<qint64>(m_sampleCount * 2, 0xFFFFFFF0LL));
    QByteArray bytes;
    bytes.reserve(headerSize);
    bytes.append("RIFF");
    appendLittleEndian32(bytes, 36 + dataSize);
    bytes.append("WAVE");
    bytes.append("fmt ");
    appendLittleEndian32(bytes, 16);
    appendLittleEndian16(bytes, 1); // PCM
    appendLittleEndian16(bytes, 1); // mono
    appendLittleEndian32(bytes, sampleRate);
    appendLittleEndian32(bytes, sampleRate * 2);
    appendLittleEndian16(bytes, 2);
    appendLittleEndian16(bytes, 16);
    bytes.append("data");
    appendLittleEndian32(bytes, dataSize);
    return bytes;
}

qint16 SyntheticRecording::sample(qint64 index) const
{
    const double t = double(index) / sampleRate;
    // Finds the first turn that starts after t, so the one before it is the latest already begun.
    // Where turns overlap, the later start wins.
    auto after = std::upper_bound(m_turns.cbegin(), m_turns.cend(), t,
                                  [](double time, const Turn &turn) { return time < turn.start; });
    if (after == m_turns.cbegin())
        return 0;
    const Turn &turn = *std::prev(after);
    if (t >= turn.end)
        return 0;
    // A voice-like fundamental with two harmonics, shaped by a syllable-rate envelope.
    const double pitch = 120.0 + 45.0 * (turn.speaker % 4);
    // Zero at the start of the turn, so the tone fades in without a click, then swells 3.2 times a
    // second.
    const double envelope = 0.5 * (1.0 - std::cos(twoPi * 3.2 * (t - turn.start)));
    const double wave = std::sin(twoPi * pitch * t) + 0.45 * std::sin(twoPi * 2 * pitch * t)
        + 0.2 * std::sin(twoPi * 3 * pitch * t);
    // The wave stays within 1.65, so the peak is at most 2600 * 1.65 = 4290, well inside 16 bits.
    return qint16(std::lround(2600.0 * envelope * wave));
}

QByteArray SyntheticRecording::read(qint64 offset, qint64 length) const
{
    const qint64 end = std::min(size(), offset + length);
    QByteArray bytes;
    if (offset >= end || offset < 0)
        return bytes;
    bytes.reserve(end - offset);
    qint64 position = offset;
    if (position < headerSize) {
        const QByteArray head = header();
        const qint64 take = std::min(end, headerSize) - position;
        bytes.append(head.constData() + position, take);
        position += take;
    }
    while (position < end) {
        const qint64 byteInData = position - headerSize;
        const quint16 value = quint16(sample(byteInData / 2));
        const char low = char(value & 0xFF);
        const char high = char(value >> 8);
        if (byteInData % 2 == 0) {
            bytes.append(low);
            if (position + 1 < end)
                bytes.append(high);
            position += 2;
        } else {
            // An odd data offset starts mid-sample: file offset 45 is data byte 1, the high byte
            // of sample 0. One step realigns the loop to whole samples.
            bytes.append(high);
            position += 1;
        }
    }
    return bytes;
}

} // namespace vesko::devservice
