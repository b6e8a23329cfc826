#pragma once

#include "platform/audio_format.h"

#include <vector>

struct SwrContext;

namespace vesko {

// A streaming sample-rate and channel converter over libswresample, from one input format to
// float samples at a given rate and channel count. It is made once per input format and kept:
// its filter state carries over from buffer to buffer, and it is never flushed, so a capture's
// buffers convert as one continuous stream. Several input channels are averaged, so a tone
// played equally on both sides of a stereo device keeps its level in mono.
class AudioConverter
{
public:
    AudioConverter(const AudioFormat &input, int outputRate, int outputChannels = 1);
    ~AudioConverter();
    AudioConverter(const AudioConverter &) = delete;
    AudioConverter &operator=(const AudioConverter &) = delete;

    bool isValid() const { return m_context != nullptr; }
    const AudioFormat &inputFormat() const { return m_input; }

    // Appends the converted samples (interleaved) to `out`. False when the converter failed;
    // `out` is then left as it was.
    bool convert(const void *data, qint64 frames, std::vector<float> &out);

private:
    AudioFormat m_input;
    int m_outputRate;
    int m_outputChannels;
    SwrContext *m_context = nullptr;
};

} // namespace vesko
