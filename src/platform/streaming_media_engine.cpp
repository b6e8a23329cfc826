#include "platform/streaming_media_engine.h"

#include "platform/clock.h"
#include "platform/logging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcPlayback, "Playback")

namespace {

constexpr int kIoBufferSize = 64 * 1024;
// Containers the service hands out for note audio. Nothing else is probed, so a file that
// claims to be a playlist or a concatenation never gets a demuxer that follows references.
constexpr const char *kFormatWhitelist
    = "mov,mp4,m4a,3gp,3g2,mj2,mp3,aac,wav,ogg,flac,matroska,webm";
// A packet that fails to decode is skipped; this many in a row end the item as a decode failure.
constexpr int kMaxBadPacketsInARow = 64;
// Decoded audio kept in the output device: short, so that a new rate or a seek is heard at once.
constexpr int kDeviceBufferMilliseconds = 150;
// How long a stopped audio sink stays for the server's late answers before it is deleted.
std::atomic<std::chrono::milliseconds> stoppedSinkGrace { std::chrono::seconds(30) };
constexpr std::chrono::milliseconds kFeedInterval { 10 };

QString averrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

// Decoded audio at the stream's rate, as float samples interleaved over one or two channels.
struct PcmChunk
{
    double start = 0;
    std::vector<float> samples;
    int generation = 0;
};

// What the main, reader and output threads share. Everything under `mutex`.
struct Pipeline
{
    std::mutex mutex;
    std::condition_variable wake; // the reader waits here for room, a seek or the end

    bool stopping = false;
    struct SeekRequest
    {
        double target;
        int generation;
    };
    std::optional<SeekRequest> seekRequest;

    // The generation grows with every seek; chunks of an older one are dropped unplayed.
    int generation = 0;
    std::deque<PcmChunk> chunks;
    double queuedSeconds = 0;
    bool endOfStream = false;
    double readAhead = 20;

    int sampleRate = 0;
    int channels = 0;

    // Where the output has got to, for the generation it has started.
    int outputGeneration = 0;
    double outputPosition = 0;
};

struct IoState
{
    MediaByteSource *source = nullptr;
    qint64 position = 0;
    std::exception_ptr error;
};

int readPacket(void *opaque, uint8_t *buffer, int size)
{
    auto *io = static_cast<IoState *>(opaque);
    MediaByteSource::Chunk chunk = io->source->read(io->position, size);
    if (chunk.error) {
        io->error = chunk.error;
        return AVERROR(EIO);
    }
    if (chunk.bytes.isEmpty())
        return AVERROR_EOF;
    const int count = int(std::min<qint64>(chunk.bytes.size(), size));
    std::memcpy(buffer, chunk.bytes.constData(), size_t(count));
    io->position += count;
    return count;
}

int64_t seekPacket(void *opaque, int64_t offset, int whence)
{
    auto *io = static_cast<IoState *>(opaque);
    whence &= ~AVSEEK_FORCE;
    const std::optional<qint64> size = io->source->size();
    switch (whence) {
    case AVSEEK_SIZE:
        return size ? *size : AVERROR(ENOSYS);
    case SEEK_SET:
        io->position = offset;
        break;
    case SEEK_CUR:
        io->position += offset;
        break;
    case SEEK_END:
        if (!size)
            return AVERROR(ENOSYS);
        io->position = *size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (io->position < 0)
        io->position = 0;
    return io->position;
}

// No demuxer opens a second resource (a reference in the file, a playlist entry): the only bytes
// read are the item's own.
int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

// Events from the two threads to the player, delivered on the main thread.
class PlayerEvents
{
public:
    virtual ~PlayerEvents() = default;
    virtual void opened(std::optional<double> duration) = 0;
    virtual void failed(std::exception_ptr error) = 0;
    virtual void seekLanded(int generation) = 0;
    virtual void starvingChanged(int generation, bool starving) = 0;
    virtual void ended(int generation) = 0;
};

// How the threads reach their player. The player goes without waiting for them (a stalled audio
// server must not stall the window), so they post through this link, which the player cuts as it
// goes; what is still on its way then finds nobody and is dropped.
struct PlayerLink
{
    PlayerEvents *events = nullptr; // main thread only

    template<typename F> static void post(const std::shared_ptr<PlayerLink> &link, F &&call)
    {
        if (!QCoreApplication::instance())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [link, call = std::forward<F>(call)] {
                if (link->events)
                    call(link->events);
            },
            Qt::QueuedConnection);
    }
};

// Demuxes and decodes on its own thread, keeping up to the read-ahead of decoded audio queued.
class Reader
{
public:
    Reader(std::shared_ptr<Pipeline> pipeline, std::shared_ptr<MediaByteSource> source,
           std::shared_ptr<PlayerLink> link)
        : m_pipeline(std::move(pipeline))
        , m_source(std::move(source))
        , m_link(std::move(link))
    {
        m_io.source = m_source.get();
    }

    ~Reader() { release(); }

    void run()
    {
        try {
            if (open())
                loop();
        } catch (...) {
            fail(std::current_exception());
        }
        release();
    }

private:
    template<typename F> void post(F &&call) { PlayerLink::post(m_link, std::forward<F>(call)); }

    void fail(std::exception_ptr error)
    {
        post([error](PlayerEvents *events) { events->failed(error); });
    }

    void failWith(MediaError::Kind kind, const QString &detail)
    {
        fail(std::make_exception_ptr(MediaError(kind, detail, m_io.error)));
    }

    bool stopping()
    {
        std::lock_guard lock(m_pipeline->mutex);
        return m_pipeline->stopping;
    }

    bool open()
    {
        auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferSize));
        m_avio = avio_alloc_context(buffer, kIoBufferSize, 0, &m_io, &readPacket, nullptr,
                                    &seekPacket);
        if (!m_avio) {
            av_free(buffer);
            failWith(MediaError::Kind::readFailed, QStringLiteral("no I/O context"));
            return false;
        }
        m_format = avformat_alloc_context();
        m_format->pb = m_avio;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_format->io_open = &refuseNestedOpen;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
        const int opened = avformat_open_input(&m_format, nullptr, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            // avformat_open_input frees the context on failure.
            m_format = nullptr;
            if (stopping())
                return false;
            if (m_io.error)
                failWith(MediaError::Kind::readFailed, QStringLiteral("reading the audio failed"));
            else
                failWith(MediaError::Kind::unrecognizedFormat,
                         QStringLiteral("unrecognised audio: ") + averrorText(opened));
            return false;
        }

        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_stream >= 0) {
            const AVCodecParameters *parameters = m_format->streams[m_stream]->codecpar;
            if (parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0) {
                // Only streams whose header leaves the format open cost the extra reading.
                if (avformat_find_stream_info(m_format, nullptr) < 0 && m_io.error) {
                    failWith(MediaError::Kind::readFailed, QStringLiteral("reading failed"));
                    return false;
                }
                m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
            }
        }
        if (m_stream < 0) {
            failWith(MediaError::Kind::unrecognizedFormat, QStringLiteral("no audio stream"));
            return false;
        }
        AVStream *stream = m_format->streams[m_stream];
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            if (int(i) != m_stream)
                m_format->streams[i]->discard = AVDISCARD_ALL;

        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) {
            failWith(MediaError::Kind::decoderNotFound, QStringLiteral("no decoder for the audio"));
            return false;
        }
        m_decoder = avcodec_alloc_context3(codec);
        if (!m_decoder || avcodec_parameters_to_context(m_decoder, stream->codecpar) < 0) {
            failWith(MediaError::Kind::decoderNotFound, QStringLiteral("decoder set-up failed"));
            return false;
        }
        m_decoder->pkt_timebase = stream->time_base;
        if (avcodec_open2(m_decoder, codec, nullptr) < 0) {
            failWith(MediaError::Kind::decoderNotFound, QStringLiteral("decoder did not open"));
            return false;
        }
        m_sampleRate
            = m_decoder->sample_rate > 0 ? m_decoder->sample_rate : stream->codecpar->sample_rate;
        m_channels = std::clamp(m_decoder->ch_layout.nb_channels, 1, 2);
        if (m_sampleRate <= 0) {
            failWith(MediaError::Kind::unrecognizedFormat, QStringLiteral("no sample rate"));
            return false;
        }
        m_timeBase = av_q2d(stream->time_base);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();

        std::optional<double> duration;
        if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
            duration = double(m_format->duration) / AV_TIME_BASE;
        else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            duration = double(stream->duration) * m_timeBase;

        {
            std::lock_guard lock(m_pipeline->mutex);
            m_pipeline->sampleRate = m_sampleRate;
            m_pipeline->channels = m_channels;
        }
        post([duration](PlayerEvents *events) { events->opened(duration); });
        return true;
    }

    void loop()
    {
        int badPackets = 0;
        while (true) {
            {
                std::unique_lock lock(m_pipeline->mutex);
                Pipeline &p = *m_pipeline;
                p.wake.wait(lock, [&] {
                    return p.stopping || p.seekRequest
                        || (!p.endOfStream && p.queuedSeconds < p.readAhead);
                });
                if (p.stopping)
                    return;
                if (p.seekRequest) {
                    const Pipeline::SeekRequest request = *p.seekRequest;
                    p.seekRequest.reset();
                    lock.unlock();
                    seekTo(request.target);
                    m_generation = request.generation;
                    m_discardUntil = request.target;
                    m_landing = true;
                    continue;
                }
                m_generation = p.generation;
            }

            const int read = av_read_frame(m_format, m_packet);
            if (read == AVERROR_EOF || (read < 0 && !m_io.error && avio_feof(m_avio))) {
                drain();
                continue;
            }
            if (read < 0) {
                if (stopping())
                    return;
                failWith(m_io.error ? MediaError::Kind::readFailed : MediaError::Kind::decodeFailed,
                         QStringLiteral("reading the audio failed: ") + averrorText(read));
                return;
            }
            if (m_packet->stream_index != m_stream) {
                av_packet_unref(m_packet);
                continue;
            }
            const int sent = avcodec_send_packet(m_decoder, m_packet);
            av_packet_unref(m_packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (++badPackets >= kMaxBadPacketsInARow) {
                    failWith(MediaError::Kind::decodeFailed,
                             QStringLiteral("the audio does not decode: ") + averrorText(sent));
                    return;
                }
                continue;
            }
            badPackets = 0;
            receiveFrames();
        }
    }

    void drain()
    {
        avcodec_send_packet(m_decoder, nullptr);
        receiveFrames();
        // The decoder takes packets again after a seek has flushed it.
        std::lock_guard lock(m_pipeline->mutex);
        if (m_pipeline->generation != m_generation || m_pipeline->seekRequest)
            return;
        m_pipeline->endOfStream = true;
        if (m_landing) {
            // A seek past the last sample lands at the end.
            m_landing = false;
            post([generation = m_generation](PlayerEvents *events) {
                events->seekLanded(generation);
            });
        }
    }

    void receiveFrames()
    {
        while (avcodec_receive_frame(m_decoder, m_frame) == 0) {
            deliver(m_frame);
            av_frame_unref(m_frame);
        }
    }

    void deliver(AVFrame *frame)
    {
        if (!m_resampler && !makeResampler(frame))
            return;
        const double start = frame->best_effort_timestamp != AV_NOPTS_VALUE
            ? double(frame->best_effort_timestamp) * m_timeBase
            : m_nextStart;
        const int capacity = swr_get_out_samples(m_resampler, frame->nb_samples);
        if (capacity <= 0)
            return;
        std::vector<float> samples(size_t(capacity) * size_t(m_channels));
        auto *out = reinterpret_cast<uint8_t *>(samples.data());
        const int converted
            = swr_convert(m_resampler, &out, capacity,
                          const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
        if (converted <= 0)
            return;
        samples.resize(size_t(converted) * size_t(m_channels));
        m_nextStart = start + double(converted) / m_sampleRate;

        // A seek lands on the target's own sample: nothing before it is played.
        double chunkStart = start;
        if (m_discardUntil > chunkStart) {
            const auto skip = qint64(std::floor((m_discardUntil - chunkStart) * m_sampleRate));
            if (skip >= converted)
                return;
            if (skip > 0) {
                samples.erase(samples.begin(), samples.begin() + skip * m_channels);
                chunkStart += double(skip) / m_sampleRate;
            }
        }
        m_discardUntil = -1;

        std::lock_guard lock(m_pipeline->mutex);
        Pipeline &p = *m_pipeline;
        if (p.generation != m_generation || p.seekRequest)
            return;
        const double seconds = double(samples.size() / size_t(m_channels)) / m_sampleRate;
        p.chunks.push_back(PcmChunk { chunkStart, std::move(samples), m_generation });
        p.queuedSeconds += seconds;
        if (m_landing) {
            m_landing = false;
            post([generation = m_generation](PlayerEvents *events) {
                events->seekLanded(generation);
            });
        }
    }

    bool makeResampler(const AVFrame *frame)
    {
        AVChannelLayout out;
        av_channel_layout_default(&out, m_channels);
        AVChannelLayout in;
        if (frame->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &frame->ch_layout);
        else
            av_channel_layout_default(&in, m_decoder->ch_layout.nb_channels);
        const int made = swr_alloc_set_opts2(
            &m_resampler, &out, AV_SAMPLE_FMT_FLT, m_sampleRate, &in, AVSampleFormat(frame->format),
            frame->sample_rate > 0 ? frame->sample_rate : m_sampleRate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(m_resampler) < 0) {
            swr_free(&m_resampler);
            failWith(MediaError::Kind::decodeFailed,
                     QStringLiteral("the samples cannot be converted"));
            std::lock_guard lock(m_pipeline->mutex);
            m_pipeline->endOfStream = true;
            return false;
        }
        return true;
    }

    void seekTo(double target)
    {
        const auto timestamp = int64_t(std::floor(target / m_timeBase));
        int sought = avformat_seek_file(m_format, m_stream, INT64_MIN, timestamp, timestamp, 0);
        if (sought < 0)
            sought = av_seek_frame(m_format, m_stream, timestamp, AVSEEK_FLAG_BACKWARD);
        if (sought < 0) {
            // Without an index the only way back is the start; the decoder then runs up to the
            // target and drops what lies before it.
            av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE);
        }
        avcodec_flush_buffers(m_decoder);
        if (m_resampler)
            swr_init(m_resampler);
        m_nextStart = target;
    }

    void release()
    {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        swr_free(&m_resampler);
        avcodec_free_context(&m_decoder);
        if (m_format)
            avformat_close_input(&m_format);
        if (m_avio) {
            av_freep(&m_avio->buffer);
            avio_context_free(&m_avio);
        }
    }

    std::shared_ptr<Pipeline> m_pipeline;
    std::shared_ptr<MediaByteSource> m_source;
    std::shared_ptr<PlayerLink> m_link;
    IoState m_io;
    AVIOContext *m_avio = nullptr;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_decoder = nullptr;
    SwrContext *m_resampler = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_stream = -1;
    int m_sampleRate = 0;
    int m_channels = 0;
    double m_timeBase = 0;
    double m_nextStart = 0;
    double m_discardUntil = -1;
    int m_generation = 0;
    bool m_landing = false;
};

// Lives on the output thread: takes decoded audio off the pipeline, runs it through atempo (and
// a conversion to the device's format), and feeds the audio device.
class Output : public QObject
{
public:
    Output(std::shared_ptr<Pipeline> pipeline, std::shared_ptr<PlayerLink> link)
        : m_pipeline(std::move(pipeline))
        , m_link(std::move(link))
    {
    }

    ~Output() override
    {
        shutdown();
        delete takeStoppedSink();
    }

    void start()
    {
        m_feed = new QTimer(this);
        m_feed->setTimerType(Qt::PreciseTimer);
        m_feed->setInterval(kFeedInterval);
        QObject::connect(m_feed, &QTimer::timeout, this, [this] { feed(); });
    }

    // The stream's format is known: open the device.
    void configure()
    {
        {
            std::lock_guard lock(m_pipeline->mutex);
            m_inRate = m_pipeline->sampleRate;
            m_inChannels = m_pipeline->channels;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Float);
        format.setSampleRate(m_inRate);
        format.setChannelCount(m_inChannels);
        if (!device.isNull() && !device.isFormatSupported(format)) {
            const QAudioFormat preferred = device.preferredFormat();
            format.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000);
            format.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
        }
        m_format = format;
        // No parent: Qt 6.4 gives the sink's own platform stream the parent the sink is given,
        // so the stream would go with this output while the stopped sink, kept longer for the
        // audio server's last answers, still holds it and deletes it a second time.
        m_sink = new QAudioSink(device, format);
        m_sink->setBufferSize(format.bytesForDuration(kDeviceBufferMilliseconds * 1000));
        if (!buildFilter()) {
            report([](PlayerEvents *events) {
                events->failed(std::make_exception_ptr(
                    MediaError(MediaError::Kind::outputFailed, QStringLiteral("no tempo filter"))));
            });
            return;
        }
        m_configured = true;
        startDevice();
        if (!m_device || m_sink->error() != QAudio::NoError) {
            m_configured = false;
            report([](PlayerEvents *events) {
                events->failed(std::make_exception_ptr(
                    MediaError(MediaError::Kind::outputFailed,
                               QStringLiteral("the audio output did not open"))));
            });
        }
    }

    void setRate(float rate)
    {
        const bool wasRunning = m_rate > 0;
        if (rate > 0 && std::abs(rate - m_tempo) > 1e-6) {
            // Audio produced from here on covers media at the new tempo.
            if (m_configured && m_marks.back().outFrame < m_framesProduced)
                m_marks.push_back(
                    Mark { m_framesProduced, mediaAt(m_framesProduced), double(rate) });
            else
                m_marks.back().tempo = rate;
            m_tempo = rate;
            if (m_filter) {
                const QByteArray value = QByteArray::number(double(rate), 'f', 4);
                avfilter_graph_send_command(m_filter, "atempo", "tempo", value.constData(), nullptr,
                                            0, 0);
            }
        }
        m_rate = rate;
        if (!m_configured)
            return;
        if (rate > 0 && !wasRunning) {
            if (m_sink->state() == QAudio::SuspendedState)
                m_sink->resume();
            m_feed->start();
            feed();
        } else if (rate <= 0 && wasRunning) {
            m_feed->stop();
            m_sink->suspend();
            publishPosition();
        }
    }

    // A seek: everything queued belongs to the past. The device's stream stays open (reopening
    // it waits on the audio server, which may be restarting); the little it still holds plays
    // out, and the new position begins where it ends.
    void restart(int generation, double position)
    {
        m_generation = generation;
        m_ended = false;
        // The player counts a seek as starving until audio flows again; so does the output.
        m_starving = true;
        m_filterFlushed = false;
        m_pending.clear();
        m_pendingOffset = 0;
        m_framesProduced = m_framesWritten;
        m_marks = { Mark { m_framesWritten, position, m_tempo } };
        {
            std::lock_guard lock(m_pipeline->mutex);
            m_pipeline->outputGeneration = generation;
            m_pipeline->outputPosition = position;
        }
        if (!m_configured)
            return;
        buildFilter();
        if (m_rate > 0) {
            m_feed->start();
            feed();
        }
    }

    void shutdown()
    {
        if (m_feed)
            m_feed->stop();
        if (m_sink) {
            m_sink->stop();
            // Qt's PulseAudio sink is still called back with the server's answers to its last
            // requests after stop(); a stalled server sends them when it wakes, to a sink that
            // may have gone by then. The stopped sink is kept for a while: see takeStoppedSink().
            m_stoppedSink = m_sink;
            m_sink = nullptr;
        }
        avfilter_graph_free(&m_filter);
        av_frame_free(&m_frame);
        m_configured = false;
    }

    // The sink shutdown() stopped, for the caller to delete once the audio server has had time
    // to answer it; nothing when there was none.
    QAudioSink *takeStoppedSink() { return std::exchange(m_stoppedSink, nullptr); }

private:
    struct Mark
    {
        qint64 outFrame;
        double media;
        double tempo;
    };

    template<typename F> void report(F &&call) { PlayerLink::post(m_link, std::forward<F>(call)); }

    void startDevice()
    {
        m_device = m_sink->start();
        if (m_rate > 0) {
            m_feed->start();
            feed();
        } else {
            m_sink->suspend();
            m_feed->stop();
        }
    }

    bool buildFilter()
    {
        avfilter_graph_free(&m_filter);
        m_filter = avfilter_graph_alloc();
        if (!m_filter)
            return false;
        m_filter->nb_threads = 1;
        const char *inLayout = m_inChannels == 1 ? "mono" : "stereo";
        const char *outLayout = m_format.channelCount() == 1 ? "mono" : "stereo";
        const QByteArray source = QStringLiteral("sample_rate=%1:sample_fmt=flt:channel_layout=%2:"
                                                 "time_base=1/%1")
                                      .arg(m_inRate)
                                      .arg(QLatin1String(inLayout))
                                      .toLatin1();
        int made = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "in",
                                                source.constData(), nullptr, m_filter);
        if (made >= 0)
            made = avfilter_graph_create_filter(&m_sinkFilter, avfilter_get_by_name("abuffersink"),
                                                "out", nullptr, nullptr, m_filter);
        if (made < 0)
            return false;
        // atempo keeps the pitch; the rest only brings the samples to the device's format.
        const QByteArray chain = QStringLiteral("atempo=tempo=%1,aresample=%2,"
                                                "aformat=sample_fmts=flt:channel_layouts=%3:"
                                                "sample_rates=%2")
                                     .arg(m_tempo, 0, 'f', 4)
                                     .arg(m_format.sampleRate())
                                     .arg(QLatin1String(outLayout))
                                     .toLatin1();
        AVFilterInOut *outputs = avfilter_inout_alloc();
        AVFilterInOut *inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sinkFilter;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        made = avfilter_graph_parse_ptr(m_filter, chain.constData(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (made < 0 || avfilter_graph_config(m_filter, nullptr) < 0) {
            avfilter_graph_free(&m_filter);
            return false;
        }
        if (!m_frame)
            m_frame = av_frame_alloc();
        m_inputSamples = 0;
        return true;
    }

    double mediaAt(qint64 outFrame) const
    {
        const Mark *mark = &m_marks.front();
        // Frames of the old position still in the device when a seek came.
        if (outFrame <= mark->outFrame)
            return mark->media;
        for (const Mark &candidate : m_marks)
            if (candidate.outFrame <= outFrame)
                mark = &candidate;
        return mark->media
            + double(outFrame - mark->outFrame) * mark->tempo / m_format.sampleRate();
    }

    // Takes filtered audio into `m_pending`; false when nothing more can come now.
    bool produce()
    {
        if (!m_filter)
            return false;
        while (true) {
            const int got = av_buffersink_get_frame(m_sinkFilter, m_frame);
            if (got >= 0) {
                const int frames = m_frame->nb_samples;
                const auto *data = reinterpret_cast<const float *>(m_frame->data[0]);
                m_pending.insert(m_pending.end(), data,
                                 data + size_t(frames) * size_t(m_format.channelCount()));
                m_framesProduced += frames;
                av_frame_unref(m_frame);
                return true;
            }
            if (got == AVERROR_EOF)
                return false;
            // The filter wants input.
            std::optional<PcmChunk> chunk;
            bool endOfStream = false;
            {
                std::lock_guard lock(m_pipeline->mutex);
                Pipeline &p = *m_pipeline;
                while (!p.chunks.empty() && p.chunks.front().generation != m_generation)
                    p.chunks.pop_front();
                if (!p.chunks.empty() && p.generation == m_generation) {
                    chunk = std::move(p.chunks.front());
                    p.chunks.pop_front();
                    p.queuedSeconds = std::max(
                        0.0,
                        p.queuedSeconds
                            - double(chunk->samples.size() / size_t(m_inChannels)) / m_inRate);
                    p.wake.notify_all();
                }
                endOfStream = p.endOfStream && p.generation == m_generation && p.chunks.empty();
            }
            if (chunk) {
                AVFrame *input = av_frame_alloc();
                input->format = AV_SAMPLE_FMT_FLT;
                input->sample_rate = m_inRate;
                av_channel_layout_default(&input->ch_layout, m_inChannels);
                input->nb_samples = int(chunk->samples.size() / size_t(m_inChannels));
                input->pts = m_inputSamples;
                m_inputSamples += input->nb_samples;
                if (av_frame_get_buffer(input, 0) >= 0) {
                    std::memcpy(input->data[0], chunk->samples.data(),
                                chunk->samples.size() * sizeof(float));
                    if (av_buffersrc_add_frame(m_source, input) < 0)
                        qCWarning(lcPlayback) << "the tempo filter refused audio";
                }
                av_frame_free(&input);
                continue;
            }
            if (endOfStream && !m_filterFlushed) {
                if (av_buffersrc_add_frame(m_source, nullptr) < 0)
                    qCWarning(lcPlayback) << "the tempo filter did not take the end of the audio";
                m_filterFlushed = true;
                continue;
            }
            return false;
        }
    }

    void feed()
    {
        if (!m_configured || m_rate <= 0 || !m_device)
            return;
        const int bytesPerFrame = m_format.bytesPerFrame();
        qsizetype free = m_sink->bytesFree();
        bool starved = false;
        while (free >= bytesPerFrame) {
            const size_t available = m_pending.size() - m_pendingOffset;
            if (available == 0) {
                m_pending.clear();
                m_pendingOffset = 0;
                if (!produce()) {
                    starved = true;
                    break;
                }
                continue;
            }
            const qsizetype frames = std::min<qsizetype>(
                qsizetype(available) / m_format.channelCount(), free / bytesPerFrame);
            const qint64 written = m_device->write(
                reinterpret_cast<const char *>(m_pending.data() + m_pendingOffset),
                frames * bytesPerFrame);
            if (written <= 0)
                break;
            const qint64 framesWritten = written / bytesPerFrame;
            m_pendingOffset += size_t(framesWritten) * size_t(m_format.channelCount());
            m_framesWritten += framesWritten;
            free -= written;
        }
        publishPosition();

        bool endOfStream = false;
        {
            std::lock_guard lock(m_pipeline->mutex);
            endOfStream = m_pipeline->endOfStream && m_pipeline->generation == m_generation
                && m_pipeline->chunks.empty();
        }
        const bool drained = starved && m_filterFlushed && endOfStream;
        if (drained) {
            // Everything is written: the item ends once the device has played it.
            if (!m_ended && playedFrames() >= m_framesWritten) {
                m_ended = true;
                report([generation = m_generation](PlayerEvents *events) {
                    events->ended(generation);
                });
            }
            setStarving(false);
            return;
        }
        const qsizetype buffered = m_sink->bufferSize() - m_sink->bytesFree();
        setStarving(starved && buffered < m_sink->bufferSize() / 4);
    }

    void setStarving(bool starving)
    {
        if (starving == m_starving)
            return;
        m_starving = starving;
        report([generation = m_generation, starving](PlayerEvents *events) {
            events->starvingChanged(generation, starving);
        });
    }

    qint64 playedFrames() const
    {
        const qint64 queued
            = (m_sink->bufferSize() - m_sink->bytesFree()) / m_format.bytesPerFrame();
        return std::max<qint64>(0, m_framesWritten - queued);
    }

    void publishPosition()
    {
        if (!m_sink || m_marks.empty())
            return;
        const double position = mediaAt(playedFrames());
        std::lock_guard lock(m_pipeline->mutex);
        if (m_pipeline->outputGeneration == m_generation)
            m_pipeline->outputPosition = position;
    }

    std::shared_ptr<Pipeline> m_pipeline;
    std::shared_ptr<PlayerLink> m_link;
    QTimer *m_feed = nullptr;
    QAudioSink *m_sink = nullptr;
    QAudioSink *m_stoppedSink = nullptr;
    QIODevice *m_device = nullptr;
    QAudioFormat m_format;
    AVFilterGraph *m_filter = nullptr;
    AVFilterContext *m_source = nullptr;
    AVFilterContext *m_sinkFilter = nullptr;
    AVFrame *m_frame = nullptr;
    std::vector<float> m_pending;
    size_t m_pendingOffset = 0;
    std::vector<Mark> m_marks { Mark { 0, 0, 1 } };
    qint64 m_framesProduced = 0;
    qint64 m_framesWritten = 0;
    qint64 m_inputSamples = 0;
    int m_inRate = 0;
    int m_inChannels = 0;
    int m_generation = 0;
    float m_rate = 0;
    double m_tempo = 1;
    bool m_configured = false;
    bool m_filterFlushed = false;
    bool m_ended = false;
    bool m_starving = true;
};

class StreamingMediaPlayer final : public MediaPlayer, public PlayerEvents
{
public:
    StreamingMediaPlayer(const StreamingPlayerItem &item, std::unique_ptr<MediaByteSource> source,
                         Clock *clock)
        : MediaPlayer(clock)
        , m_source(std::move(source))
        , m_pipeline(std::make_shared<Pipeline>())
        , m_link(std::make_shared<PlayerLink>())
    {
        m_link->events = this;
        if (item.preferredForwardBufferDuration.count() > 0)
            m_pipeline->readAhead = double(item.preferredForwardBufferDuration.count());
        // The thread goes once it has finished, whenever that is; the player never waits for it.
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("ai.tarnwick.app.playback.output"));
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        m_output = new Output(m_pipeline, m_link);
        m_output->moveToThread(thread);
        thread->start();
        QMetaObject::invokeMethod(m_output, [output = m_output] { output->start(); });
        if (!m_source) {
            m_status = ItemStatus::failed;
            m_error = std::make_exception_ptr(
                MediaError(MediaError::Kind::readFailed, QStringLiteral("nothing to read")));
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT itemStatusChanged(m_status); }, Qt::QueuedConnection);
            return;
        }
        // The reader owns what it reads from and ends by itself once told to stop.
        auto reader = std::make_unique<Reader>(m_pipeline, m_source, m_link);
        std::thread([reader = std::move(reader)] { reader->run(); }).detach();
    }

    // Never blocks on the playback threads: both are told to stop and end by themselves, the
    // output once the audio server has let go of its stream, which a stalled server may not do
    // for a long time.
    ~StreamingMediaPlayer() override
    {
        m_link->events = nullptr;
        {
            std::lock_guard lock(m_pipeline->mutex);
            m_pipeline->stopping = true;
        }
        m_pipeline->wake.notify_all();
        if (m_source)
            m_source->close();
        QMetaObject::invokeMethod(m_output, [output = m_output] {
            output->shutdown();
            QAudioSink *sink = output->takeStoppedSink();
            delete output;
            if (!sink) {
                QThread::currentThread()->quit();
                return;
            }
            QTimer::singleShot(stoppedSinkGrace.load(), sink, [sink] {
                delete sink;
                QThread::currentThread()->quit();
            });
        });
        if (m_seekCompletion)
            std::exchange(m_seekCompletion, nullptr)(false);
    }

    ItemStatus itemStatus() const override { return m_status; }
    std::exception_ptr itemError() const override { return m_error; }
    TimeControlStatus timeControlStatus() const override { return m_timeControl; }
    std::optional<double> itemDuration() const override { return m_duration; }

    double currentTime() const override
    {
        std::lock_guard lock(m_pipeline->mutex);
        if (m_seekCompletion || m_pipeline->outputGeneration != m_generation)
            return m_seekTarget;
        return m_pipeline->outputPosition;
    }

    void setAutomaticallyWaitsToMinimizeStalling(bool) override
    {
        // Playback starts with the first decoded audio and waits only when it runs dry.
    }
    float defaultRate() const override { return m_defaultRate; }
    void setDefaultRate(float rate) override { m_defaultRate = rate; }
    float rate() const override { return m_rate; }

    void setRate(float rate) override
    {
        if (!std::isfinite(rate) || rate < 0)
            rate = 0;
        if (m_status == ItemStatus::failed)
            rate = 0;
        if (rate == m_rate)
            return;
        m_rate = rate;
        QMetaObject::invokeMethod(m_output, [output = m_output, rate] { output->setRate(rate); });
        updateTimeControl();
        rateDidChange();
    }

    void seek(double seconds, double, double, std::function<void(bool)> completion) override
    {
        // Samples before the target are dropped, so the seek lands on the target itself, well
        // inside any tolerance after it.
        if (!std::isfinite(seconds) || seconds < 0)
            seconds = 0;
        if (m_seekCompletion)
            std::exchange(m_seekCompletion, nullptr)(false);
        const int generation = ++m_generation;
        m_seekTarget = seconds;
        m_seekCompletion = std::move(completion);
        m_starving = true;
        {
            std::lock_guard lock(m_pipeline->mutex);
            m_pipeline->seekRequest = Pipeline::SeekRequest { seconds, generation };
            m_pipeline->generation = generation;
            m_pipeline->chunks.clear();
            m_pipeline->queuedSeconds = 0;
            m_pipeline->endOfStream = false;
        }
        m_pipeline->wake.notify_all();
        QMetaObject::invokeMethod(m_output, [output = m_output, generation, seconds] {
            output->restart(generation, seconds);
        });
        updateTimeControl();
        timeDidJump();
    }

    void cancelPendingSeeks() override
    {
        if (m_seekCompletion)
            std::exchange(m_seekCompletion, nullptr)(false);
        updateTimeControl();
    }

private:
    void opened(std::optional<double> duration) override
    {
        if (m_status != ItemStatus::unknown)
            return;
        m_duration = duration;
        m_status = ItemStatus::readyToPlay;
        QMetaObject::invokeMethod(m_output, [output = m_output] { output->configure(); });
        updateTimeControl();
        Q_EMIT itemStatusChanged(m_status);
    }

    void failed(std::exception_ptr error) override
    {
        if (m_status == ItemStatus::failed)
            return;
        qCWarning(lcPlayback) << "the audio item failed";
        m_status = ItemStatus::failed;
        m_error = error;
        if (m_rate != 0) {
            m_rate = 0;
            QMetaObject::invokeMethod(m_output, [output = m_output] { output->setRate(0); });
            rateDidChange();
        }
        updateTimeControl();
        Q_EMIT itemStatusChanged(m_status);
    }

    void seekLanded(int generation) override
    {
        if (generation != m_generation || !m_seekCompletion)
            return;
        std::exchange(m_seekCompletion, nullptr)(true);
        updateTimeControl();
        timeDidJump();
    }

    void starvingChanged(int generation, bool starving) override
    {
        if (generation != m_generation)
            return;
        m_starving = starving;
        updateTimeControl();
    }

    void ended(int generation) override
    {
        if (generation != m_generation)
            return;
        if (m_rate != 0) {
            m_rate = 0;
            QMetaObject::invokeMethod(m_output, [output = m_output] { output->setRate(0); });
            rateDidChange();
        }
        updateTimeControl();
        Q_EMIT didPlayToEndTime();
    }

    void updateTimeControl()
    {
        TimeControlStatus status = TimeControlStatus::playing;
        if (m_rate == 0)
            status = TimeControlStatus::paused;
        else if (m_status != ItemStatus::readyToPlay || m_starving || m_seekCompletion)
            status = TimeControlStatus::waitingToPlayAtSpecifiedRate;
        if (status == m_timeControl)
            return;
        m_timeControl = status;
        Q_EMIT timeControlStatusChanged(status);
    }

    std::shared_ptr<MediaByteSource> m_source;
    std::shared_ptr<Pipeline> m_pipeline;
    std::shared_ptr<PlayerLink> m_link;
    Output *m_output = nullptr;

    ItemStatus m_status = ItemStatus::unknown;
    std::exception_ptr m_error;
    TimeControlStatus m_timeControl = TimeControlStatus::paused;
    std::optional<double> m_duration;
    float m_rate = 0;
    float m_defaultRate = 1;
    bool m_starving = true;
    int m_generation = 0;
    double m_seekTarget = 0;
    std::function<void(bool)> m_seekCompletion;
};

} // namespace

std::unique_ptr<MediaPlayer>
StreamingMediaEngine::makePlayer(const StreamingPlayerItem &item,
                                 std::unique_ptr<MediaByteSource> source, Clock *clock)
{
    return std::make_unique<StreamingMediaPlayer>(item, std::move(source), clock);
}

void setStoppedSinkGrace(std::chrono::milliseconds grace)
{
    stoppedSinkGrace = grace;
}

} // namespace vesko
