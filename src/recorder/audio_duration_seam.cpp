/*
 * Hands out a replaceable function that awaits a file's length and narrows it to int.
 */
#include "recorder/audio_duration_seam.h"

#include "platform/audio_duration.h"

#include <algorithm>
#include <limits>

namespace vesko {

namespace {

QCoro::Task<int> measuredDuration(QString path)
{
    QCoro::Task<qint64> measuring = audioDurationSeconds(path);
    const qint64 seconds = co_await measuring;
    // Clamped before the cast: -1 becomes 0, and a length beyond int stops at its maximum.
    co_return int(std::clamp<qint64>(seconds, 0, std::numeric_limits<int>::max()));
}

} // namespace

AudioDurationReader &audioDurationReader()
{
    static AudioDurationReader reader = measuredDuration;
    return reader;
}

} // namespace vesko
