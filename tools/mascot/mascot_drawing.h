#pragma once

#include <QImage>
#include <QString>

// The mascot's artwork: a round, warm little character drawn from vector shapes, one frame at a
// time. Each state's animation is periodic over its clip, so the encoded clip loops seamlessly.
namespace vesko::mascot {

inline constexpr int kFrameSize = 160; // pixels, square
inline constexpr int kFramesPerSecond = 24;

// "idle", "thinking" or "working".
struct StateClip
{
    const char *name;
    int frames; // one loop
};
inline constexpr StateClip kClips[] = { { "idle", 72 }, { "thinking", 48 }, { "working", 36 } };

// The frame `frame` of the state's loop.
QImage drawFrame(const QString &state, int frame, int frames);

} // namespace vesko::mascot
