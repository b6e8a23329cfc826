#include "platform/aac_file_writer.h"

#include <QFile>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace vesko {

namespace {

[[noreturn]] void fail(const char *what, int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    throw AudioFileError(std::string(what) + ": " + text);
}

} // namespace

AacFileWriter::~AacFileWriter()
{
    abandon();
}

void AacFileWriter::open(const QString &path, int sampleRate, int bitRate)
{
    abandon();
    // The encoder's statistics would otherwise go to stderr at every close.
    static const bool quiet = [] {
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    Q_UNUSED(quiet);
    const QByteArray file = QFile::encodeName(path);
    // "ipod" is libavformat's MPEG-4 muxer with the M4A brand.
    int status = avformat_alloc_output_context2(&m_format, nullptr, "ipod", file.constData());
    if (status < 0 || !m_format)
        fail("Could not create the audio file", status);
    const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder)
        throw AudioFileError("No AAC encoder is available");
    m_stream = avformat_new_stream(m_format, nullptr);
    m_codec = avcodec_alloc_context3(encoder);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_stream || !m_codec || !m_frame || !m_packet) {
        abandon();
        throw AudioFileError("Out of memory");
    }
    m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_codec->sample_rate = sampleRate;
    m_codec->bit_rate = bitRate;
    m_codec->profile = FF_PROFILE_AAC_LOW;
    av_channel_layout_default(&m_codec->ch_layout, 1);
    m_codec->time_base = AVRational { 1, sampleRate };
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((status = avcodec_open2(m_codec, encoder, nullptr)) < 0) {
        abandon();
        fail("Could not open the AAC encoder", status);
    }
    if ((status = avcodec_parameters_from_context(m_stream->codecpar, m_codec)) < 0) {
        abandon();
        fail("Could not set up the audio stream", status);
    }
    m_stream->time_base = m_codec->time_base;
    if ((status = avio_open(&m_format->pb, file.constData(), AVIO_FLAG_WRITE)) < 0) {
        abandon();
        fail("Could not create the audio file", status);
    }
    if ((status = avformat_write_header(m_format, nullptr)) < 0) {
        abandon();
        fail("Could not write the audio file", status);
    }
    m_headerWritten = true;
    m_frame->format = AV_SAMPLE_FMT_FLTP;
    m_frame->sample_rate = sampleRate;
    av_channel_layout_default(&m_frame->ch_layout, 1);
    m_frame->nb_samples = m_codec->frame_size;
    if ((status = av_frame_get_buffer(m_frame, 0)) < 0) {
        abandon();
        fail("Could not allocate an audio frame", status);
    }
    m_pending.reserve(size_t(m_codec->frame_size));
    m_nextPts = 0;
}

void AacFileWriter::write(const float *samples, qint64 count)
{
    if (!m_codec)
        throw AudioFileError("The audio file is not open");
    const size_t frameSize = size_t(m_codec->frame_size);
    while (count > 0) {
        const size_t take = std::min(size_t(count), frameSize - m_pending.size());
        m_pending.insert(m_pending.end(), samples, samples + take);
        samples += take;
        count -= qint64(take);
        if (m_pending.size() == frameSize) {
            int status = av_frame_make_writable(m_frame);
            if (status < 0)
                fail("Could not reuse the audio frame", status);
            m_frame->nb_samples = int(frameSize);
            std::memcpy(m_frame->data[0], m_pending.data(), frameSize * sizeof(float));
            m_pending.clear();
            encodeFrame(m_frame);
        }
    }
}

void AacFileWriter::finish()
{
    if (!m_codec)
        throw AudioFileError("The audio file is not open");
    if (!m_pending.empty()) {
        int status = av_frame_make_writable(m_frame);
        if (status < 0)
            fail("Could not reuse the audio frame", status);
        // The last frame may be short; the encoder pads it and the muxer's edit list trims it.
        m_frame->nb_samples = int(m_pending.size());
        std::memcpy(m_frame->data[0], m_pending.data(), m_pending.size() * sizeof(float));
        m_pending.clear();
        encodeFrame(m_frame);
    }
    encodeFrame(nullptr);
    int status = av_write_trailer(m_format);
    if (status < 0)
        fail("Could not finish the audio file", status);
    m_headerWritten = false;
    status = avio_closep(&m_format->pb);
    if (status < 0)
        fail("Could not close the audio file", status);
    abandon();
}

void AacFileWriter::abandon()
{
    if (m_format && m_format->pb)
        avio_closep(&m_format->pb);
    avformat_free_context(m_format);
    m_format = nullptr;
    m_stream = nullptr;
    avcodec_free_context(&m_codec);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_pending.clear();
    m_headerWritten = false;
}

void AacFileWriter::encodeFrame(AVFrame *frame)
{
    if (frame) {
        frame->pts = m_nextPts;
        m_nextPts += frame->nb_samples;
    }
    int status = avcodec_send_frame(m_codec, frame);
    if (status < 0)
        fail("Could not encode audio", status);
    for (;;) {
        status = avcodec_receive_packet(m_codec, m_packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return;
        if (status < 0)
            fail("Could not encode audio", status);
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        status = av_interleaved_write_frame(m_format, m_packet);
        if (status < 0)
            fail("Could not write audio", status);
    }
}

} // namespace vesko
