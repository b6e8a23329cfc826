#pragma once

#include <QByteArray>
#include <QList>

namespace vesko::devservice {

// A stand-in recording for notes that were seeded rather than uploaded: a quiet, speech-like hum
// during each transcript turn (a pitch per speaker) and silence between turns, as a 16-bit mono
// WAV file. Any byte range is computed on demand, so an hour-long note costs no memory.
class SyntheticRecording
{
public:
    struct Turn
    {
        double start = 0;
        double end = 0;
        int speaker = 0;
    };

    static constexpr int sampleRate = 8000;

    SyntheticRecording(double durationSeconds, QList<Turn> turns);

    qint64 size() const;
    // `length` bytes from `offset`, clipped to the end of the file.
    QByteArray read(qint64 offset, qint64 length) const;

private:
    qint16 sample(qint64 index) const;
    QByteArray header() const;

    qint64 m_sampleCount;
    QList<Turn> m_turns;
};

} // namespace vesko::devservice
