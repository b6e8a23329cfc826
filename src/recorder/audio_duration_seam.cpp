#include "recorder/audio_duration_seam.h"

namespace vesko {

namespace {

QCoro::Task<int> unknownDuration(QString)
{
    co_return 0;
}

} // namespace

AudioDurationReader &audioDurationReader()
{
    static AudioDurationReader reader = unknownDuration;
    return reader;
}

} // namespace vesko
