#pragma once

#include "platform/streaming_audio.h"

#include <chrono>

namespace vesko {

// The media engine that plays note audio. libavformat reads the item's bytes only through the
// source it is handed (a custom I/O context: no protocol of FFmpeg's opens anything, and no
// demuxer may open a second resource), libavcodec decodes on a reader thread that keeps the
// item's forward buffer of decoded audio, and an output thread runs libavfilter's atempo (the
// rate changes, the pitch does not) into QAudioSink on the default output device. Status,
// seeks and the end of the item reach the player on the main thread.
class StreamingMediaEngine final : public MediaEngine
{
public:
    std::unique_ptr<MediaPlayer> makePlayer(const StreamingPlayerItem &item,
                                            std::unique_ptr<MediaByteSource> source,
                                            Clock *clock) override;
};

// How long a stopped audio output is kept before it is deleted (the audio server may still
// answer it); 30 s unless tests shorten it.
void setStoppedSinkGrace(std::chrono::milliseconds grace);

} // namespace vesko
