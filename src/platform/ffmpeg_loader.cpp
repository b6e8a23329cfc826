// FFmpeg loaded at its first use, not at start-up. The application links none of FFmpeg's
// libraries: each function it calls is defined here, and the first call opens the library (with
// every codec, filter and their dependencies, some 150 shared objects and tens of megabytes) and
// looks the function up there. Only recording, importing and playing audio reach FFmpeg, and an
// idle window need not carry it. A call to an FFmpeg function that is missing below fails to link:
// add a line for it.
#include "platform/logging.h"

#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

namespace vesko {

VESKO_LOGGING_CATEGORY(lcFfmpeg, "FFmpeg")

namespace {

#define VESKO_STRINGIFY_(x) #x
#define VESKO_STRINGIFY(x) VESKO_STRINGIFY_(x)

enum class Library { avutil, avcodec, avformat, avfilter, swresample };

void *open(const char *name)
{
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

// Each library of the major version the headers describe, opened at its first use and never
// closed: a recording needs neither the filters nor the resampler.
void *handle(Library library)
{
    switch (library) {
    case Library::avutil: {
        static void *const lib = open("libavutil.so." VESKO_STRINGIFY(LIBAVUTIL_VERSION_MAJOR));
        return lib;
    }
    case Library::avcodec: {
        static void *const lib = open("libavcodec.so." VESKO_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
        return lib;
    }
    case Library::avformat: {
        static void *const lib = open("libavformat.so." VESKO_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
        return lib;
    }
    case Library::avfilter: {
        static void *const lib = open("libavfilter.so." VESKO_STRINGIFY(LIBAVFILTER_VERSION_MAJOR));
        return lib;
    }
    case Library::swresample: {
        static void *const lib
            = open("libswresample.so." VESKO_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR));
        return lib;
    }
    }
    return nullptr;
}

void *resolve(Library library, const char *name)
{
    void *const lib = handle(library);
    void *const function = lib ? dlsym(lib, name) : nullptr;
    if (!function) {
        // The libraries are dependencies of the package: without them the application could not
        // have started before FFmpeg was loaded lazily, and it cannot go on now.
        const char *error = dlerror();
        qCCritical(lcFfmpeg) << "cannot load" << name << "from FFmpeg:" << (error ? error : "");
        qFatal("FFmpeg is missing or incomplete (%s)", name);
    }
    return function;
}

} // namespace

} // namespace vesko

// Each stub has the header's own declaration, so a signature that differs fails to compile.
#define VESKO_FFMPEG(library, result, name, parameters, arguments)                                 \
    result name parameters                                                                         \
    {                                                                                              \
        static auto *const real                                                                    \
            = reinterpret_cast<decltype(&name)>(vesko::resolve(vesko::Library::library, #name));   \
        return real arguments;                                                                     \
    }

extern "C" {

// libavutil
VESKO_FFMPEG(avutil, int, av_channel_layout_copy,
             (AVChannelLayout * dst, const AVChannelLayout *src), (dst, src))
VESKO_FFMPEG(avutil, void, av_channel_layout_default, (AVChannelLayout * layout, int channels),
             (layout, channels))
VESKO_FFMPEG(avutil, void, av_channel_layout_uninit, (AVChannelLayout * layout), (layout))
VESKO_FFMPEG(avutil, void, av_dict_free, (AVDictionary * *dictionary), (dictionary))
VESKO_FFMPEG(avutil, int, av_dict_set,
             (AVDictionary * *dictionary, const char *key, const char *value, int flags),
             (dictionary, key, value, flags))
VESKO_FFMPEG(avutil, AVFrame *, av_frame_alloc, (void), ())
VESKO_FFMPEG(avutil, void, av_frame_free, (AVFrame * *frame), (frame))
VESKO_FFMPEG(avutil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
VESKO_FFMPEG(avutil, int, av_frame_make_writable, (AVFrame * frame), (frame))
VESKO_FFMPEG(avutil, void, av_frame_unref, (AVFrame * frame), (frame))
VESKO_FFMPEG(avutil, void, av_free, (void *pointer), (pointer))
VESKO_FFMPEG(avutil, void, av_freep, (void *pointer), (pointer))
VESKO_FFMPEG(avutil, int, av_log_get_level, (void), ())
VESKO_FFMPEG(avutil, void, av_log_set_level, (int level), (level))
VESKO_FFMPEG(avutil, void *, av_malloc, (size_t size), (size))
VESKO_FFMPEG(avutil, char *, av_strdup, (const char *text), (text))
VESKO_FFMPEG(avutil, int, av_strerror, (int error, char *buffer, size_t size),
             (error, buffer, size))

// libavcodec
VESKO_FFMPEG(avcodec, AVPacket *, av_packet_alloc, (void), ())
VESKO_FFMPEG(avcodec, void, av_packet_free, (AVPacket * *packet), (packet))
VESKO_FFMPEG(avcodec, void, av_packet_rescale_ts,
             (AVPacket * packet, AVRational from, AVRational to), (packet, from, to))
VESKO_FFMPEG(avcodec, void, av_packet_unref, (AVPacket * packet), (packet))
VESKO_FFMPEG(avcodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
VESKO_FFMPEG(avcodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id))
VESKO_FFMPEG(avcodec, const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id))
VESKO_FFMPEG(avcodec, void, avcodec_flush_buffers, (AVCodecContext * context), (context))
VESKO_FFMPEG(avcodec, void, avcodec_free_context, (AVCodecContext * *context), (context))
VESKO_FFMPEG(avcodec, int, avcodec_open2,
             (AVCodecContext * context, const AVCodec *codec, AVDictionary **options),
             (context, codec, options))
VESKO_FFMPEG(avcodec, int, avcodec_parameters_from_context,
             (AVCodecParameters * parameters, const AVCodecContext *context), (parameters, context))
VESKO_FFMPEG(avcodec, int, avcodec_parameters_to_context,
             (AVCodecContext * context, const AVCodecParameters *parameters), (context, parameters))
VESKO_FFMPEG(avcodec, int, avcodec_receive_frame, (AVCodecContext * context, AVFrame *frame),
             (context, frame))
VESKO_FFMPEG(avcodec, int, avcodec_receive_packet, (AVCodecContext * context, AVPacket *packet),
             (context, packet))
VESKO_FFMPEG(avcodec, int, avcodec_send_frame, (AVCodecContext * context, const AVFrame *frame),
             (context, frame))
VESKO_FFMPEG(avcodec, int, avcodec_send_packet, (AVCodecContext * context, const AVPacket *packet),
             (context, packet))

// libavformat
VESKO_FFMPEG(avformat, int, av_find_best_stream,
             (AVFormatContext * context, enum AVMediaType type, int wanted, int related,
              const AVCodec **decoder, int flags),
             (context, type, wanted, related, decoder, flags))
VESKO_FFMPEG(avformat, int, av_interleaved_write_frame,
             (AVFormatContext * context, AVPacket *packet), (context, packet))
VESKO_FFMPEG(avformat, int, av_read_frame, (AVFormatContext * context, AVPacket *packet),
             (context, packet))
VESKO_FFMPEG(avformat, int, av_seek_frame,
             (AVFormatContext * context, int stream, int64_t timestamp, int flags),
             (context, stream, timestamp, flags))
VESKO_FFMPEG(avformat, int, av_write_trailer, (AVFormatContext * context), (context))
VESKO_FFMPEG(avformat, AVFormatContext *, avformat_alloc_context, (void), ())
VESKO_FFMPEG(avformat, int, avformat_alloc_output_context2,
             (AVFormatContext * *context, const AVOutputFormat *format, const char *formatName,
              const char *fileName),
             (context, format, formatName, fileName))
VESKO_FFMPEG(avformat, void, avformat_close_input, (AVFormatContext * *context), (context))
VESKO_FFMPEG(avformat, int, avformat_find_stream_info,
             (AVFormatContext * context, AVDictionary **options), (context, options))
VESKO_FFMPEG(avformat, void, avformat_free_context, (AVFormatContext * context), (context))
VESKO_FFMPEG(avformat, AVStream *, avformat_new_stream,
             (AVFormatContext * context, const AVCodec *codec), (context, codec))
VESKO_FFMPEG(avformat, int, avformat_open_input,
             (AVFormatContext * *context, const char *url, const AVInputFormat *format,
              AVDictionary **options),
             (context, url, format, options))
VESKO_FFMPEG(avformat, int, avformat_seek_file,
             (AVFormatContext * context, int stream, int64_t minimum, int64_t timestamp,
              int64_t maximum, int flags),
             (context, stream, minimum, timestamp, maximum, flags))
VESKO_FFMPEG(avformat, int, avformat_write_header,
             (AVFormatContext * context, AVDictionary **options), (context, options))
VESKO_FFMPEG(avformat, AVIOContext *, avio_alloc_context,
             (unsigned char *buffer, int size, int writable, void *opaque,
              int (*read)(void *, uint8_t *, int), int (*write)(void *, uint8_t *, int),
              int64_t (*seek)(void *, int64_t, int)),
             (buffer, size, writable, opaque, read, write, seek))
VESKO_FFMPEG(avformat, int, avio_closep, (AVIOContext * *context), (context))
VESKO_FFMPEG(avformat, void, avio_context_free, (AVIOContext * *context), (context))
VESKO_FFMPEG(avformat, int, avio_feof, (AVIOContext * context), (context))
VESKO_FFMPEG(avformat, int, avio_open, (AVIOContext * *context, const char *url, int flags),
             (context, url, flags))

// libavfilter
VESKO_FFMPEG(avfilter, int, av_buffersink_get_frame, (AVFilterContext * context, AVFrame *frame),
             (context, frame))
VESKO_FFMPEG(avfilter, int, av_buffersrc_add_frame, (AVFilterContext * context, AVFrame *frame),
             (context, frame))
VESKO_FFMPEG(avfilter, const AVFilter *, avfilter_get_by_name, (const char *name), (name))
VESKO_FFMPEG(avfilter, AVFilterGraph *, avfilter_graph_alloc, (void), ())
VESKO_FFMPEG(avfilter, int, avfilter_graph_config, (AVFilterGraph * graph, void *log), (graph, log))
VESKO_FFMPEG(avfilter, int, avfilter_graph_create_filter,
             (AVFilterContext * *context, const AVFilter *filter, const char *name,
              const char *arguments, void *opaque, AVFilterGraph *graph),
             (context, filter, name, arguments, opaque, graph))
VESKO_FFMPEG(avfilter, void, avfilter_graph_free, (AVFilterGraph * *graph), (graph))
VESKO_FFMPEG(avfilter, int, avfilter_graph_parse_ptr,
             (AVFilterGraph * graph, const char *filters, AVFilterInOut **inputs,
              AVFilterInOut **outputs, void *log),
             (graph, filters, inputs, outputs, log))
VESKO_FFMPEG(avfilter, int, avfilter_graph_send_command,
             (AVFilterGraph * graph, const char *target, const char *command, const char *argument,
              char *result, int resultLength, int flags),
             (graph, target, command, argument, result, resultLength, flags))
VESKO_FFMPEG(avfilter, AVFilterInOut *, avfilter_inout_alloc, (void), ())
VESKO_FFMPEG(avfilter, void, avfilter_inout_free, (AVFilterInOut * *inout), (inout))

// libswresample
VESKO_FFMPEG(swresample, int, swr_alloc_set_opts2,
             (SwrContext * *context, AVChannelLayout *outLayout, enum AVSampleFormat outFormat,
              int outRate, AVChannelLayout *inLayout, enum AVSampleFormat inFormat, int inRate,
              int logOffset, void *log),
             (context, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, log))
VESKO_FFMPEG(swresample, int, swr_convert,
             (SwrContext * context, uint8_t **out, int outCount, const uint8_t **in, int inCount),
             (context, out, outCount, in, inCount))
VESKO_FFMPEG(swresample, void, swr_free, (SwrContext * *context), (context))
VESKO_FFMPEG(swresample, int, swr_get_out_samples, (SwrContext * context, int inSamples),
             (context, inSamples))
VESKO_FFMPEG(swresample, int, swr_init, (SwrContext * context), (context))
VESKO_FFMPEG(swresample, int, swr_set_matrix,
             (SwrContext * context, const double *matrix, int stride), (context, matrix, stride))

} // extern "C"
