#include "platform/audio_duration.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace vesko {

namespace {

// Seconds of the container, or of its longest audio stream; negative when neither says.
double headerDuration(const AVFormatContext *context)
{
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return double(context->duration) / AV_TIME_BASE;
    double longest = -1;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            longest = std::max(longest, double(stream->duration) * av_q2d(stream->time_base));
    }
    return longest;
}

bool hasAudio(const AVFormatContext *context)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return true;
    }
    return false;
}

} // namespace

qint64 readAudioDurationSeconds(const QString &path)
{
    AVFormatContext *context = nullptr;
    // Only the file itself and other local files: a name that reads as an address ("http:",
    // "concat:", "data:") or a file that refers to one never makes FFmpeg reach elsewhere.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened
        = avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return 0;
    // Most containers state their length in the header (WAV's data size, MPEG-4's movie
    // header, an MP3's Xing frame), so the file itself is not read. Only when they do not, or
    // when streams appear only with the packets, are the first packets looked at; a length
    // estimated from the bit rate then comes with them.
    double seconds = (context->ctx_flags & AVFMTCTX_NOHEADER) || !hasAudio(context)
        ? -1
        : headerDuration(context);
    if (seconds < 0 && avformat_find_stream_info(context, nullptr) >= 0 && hasAudio(context))
        seconds = headerDuration(context);
    // A text file or an image can pass for some container; without audio it has no length.
    if (!hasAudio(context))
        seconds = -1;
    avformat_close_input(&context);
    if (!(seconds > 0) || !std::isfinite(seconds))
        return 0;
    return std::llround(seconds);
}

QCoro::Task<qint64> audioDurationSeconds(QString path)
{
    QFuture<qint64> future = QtConcurrent::run(&readAudioDurationSeconds, path);
    co_return co_await future;
}

} // namespace vesko
