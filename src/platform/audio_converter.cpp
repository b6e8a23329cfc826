#include "platform/audio_converter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace vesko {

namespace {

AVSampleFormat avFormat(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Float32:
        return AV_SAMPLE_FMT_FLT;
    case SampleFormat::Int16:
        return AV_SAMPLE_FMT_S16;
    case SampleFormat::Int32:
        return AV_SAMPLE_FMT_S32;
    }
    return AV_SAMPLE_FMT_NONE;
}

} // namespace

AudioConverter::AudioConverter(const AudioFormat &input, int outputRate, int outputChannels)
    : m_input(input)
    , m_outputRate(outputRate)
    , m_outputChannels(outputChannels)
{
    if (!input.isValid() || input.channels > 64 || outputRate <= 0 || outputChannels <= 0)
        return;
    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, input.channels);
    av_channel_layout_default(&outLayout, outputChannels);
    SwrContext *context = nullptr;
    int status = swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_FLT, outputRate, &inLayout,
                                     avFormat(input.sampleFormat), input.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (status < 0 || !context)
        return;
    if (outputChannels == 1 && input.channels > 1) {
        // Our own downmix: the mean of the channels. libswresample's default would add the two
        // sides of a stereo pair at -3 dB each, which makes a centred tone louder than it was.
        std::vector<double> matrix(size_t(input.channels), 1.0 / input.channels);
        status = swr_set_matrix(context, matrix.data(), input.channels);
    }
    if (status >= 0)
        status = swr_init(context);
    if (status < 0) {
        swr_free(&context);
        return;
    }
    m_context = context;
}

AudioConverter::~AudioConverter()
{
    swr_free(&m_context);
}

bool AudioConverter::convert(const void *data, qint64 frames, std::vector<float> &out)
{
    if (!m_context || frames <= 0 || frames > INT_MAX / 4)
        return m_context != nullptr;
    const int capacity = swr_get_out_samples(m_context, int(frames));
    if (capacity < 0)
        return false;
    const size_t start = out.size();
    out.resize(start + size_t(capacity + 64) * size_t(m_outputChannels));
    auto *outPlane = reinterpret_cast<uint8_t *>(out.data() + start);
    const auto *inPlane = static_cast<const uint8_t *>(data);
    const int converted = swr_convert(m_context, &outPlane, capacity + 64, &inPlane, int(frames));
    if (converted < 0) {
        out.resize(start);
        return false;
    }
    out.resize(start + size_t(converted) * size_t(m_outputChannels));
    return true;
}

} // namespace vesko
