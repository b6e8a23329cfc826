#pragma once

#include <QtGlobal>

namespace vesko {

// Interleaved PCM as the audio server hands it over.
enum class SampleFormat { Float32, Int16, Int32 };

struct AudioFormat
{
    SampleFormat sampleFormat = SampleFormat::Float32;
    int sampleRate = 0;
    int channels = 0;

    bool isValid() const { return sampleRate > 0 && channels > 0; }
    int bytesPerSample() const { return sampleFormat == SampleFormat::Int16 ? 2 : 4; }
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    friend bool operator==(const AudioFormat &, const AudioFormat &) = default;
};

// A view of captured samples. The memory belongs to the capture and is valid only during the
// handler's call: a receiver converts or copies before it returns.
struct AudioBuffer
{
    AudioFormat format;
    const void *data = nullptr;
    qint64 frameLength = 0;
};

} // namespace vesko
