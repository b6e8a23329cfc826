/*
 * Decodes an audio file completely, so that tests can compare its real content with what its
 * header says. `probeAudioFile` opens the container, picks the best audio stream, copies the
 * stream's parameters and then gathers each decoded sample; `rms` measures the loudness of a run
 * of such samples.
 */
#include "audio_file_probe.h"

#include <QFile>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vesko::testing {

AudioFileInfo probeAudioFile(const QString &path)
{
    AudioFileInfo info;
    AVFormatContext *format = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // Up to the choice of a stream, a failure returns `info` with `ok` still false, and a format
    // that was opened is closed first.
    if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0)
        return info;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return info;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return info;
    }
    AVCodecParameters *parameters = format->streams[index]->codecpar;
    info.formatName = QString::fromLatin1(format->iformat->name);
    info.codecName = QString::fromLatin1(avcodec_get_name(parameters->codec_id));
    info.profile = parameters->profile;
    info.sampleRate = parameters->sample_rate;
    info.channels = parameters->ch_layout.nb_channels;

    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext *codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, parameters);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    auto drain = [&] {
        // One packet can yield no frame or several, so frames are taken until the decoder wants
        // more input or has reached its end.
        while (avcodec_receive_frame(codec, frame) == 0) {
            // AAC decodes to planar float; the first plane is the mono channel.
            const auto *plane = reinterpret_cast<const float *>(frame->extended_data[0]);
            info.samples.insert(info.samples.end(), plane, plane + frame->nb_samples);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(codec, packet) == 0)
            drain();
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input is over, which releases the frames it still
    // holds. Without it the end of the audio would be missing from the samples and the duration.
    avcodec_send_packet(codec, nullptr);
    drain();
    // Counted from the samples: 48000 of them at 24000 Hz make 2 seconds.
    info.durationSeconds = info.sampleRate > 0 ? double(info.samples.size()) / info.sampleRate : 0;
    info.ok = true;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return info;
}

double rms(const float *samples, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    // An empty run gives 0 instead of a division by zero.
    return count ? std::sqrt(sum / double(count)) : 0;
}

} // namespace vesko::testing
