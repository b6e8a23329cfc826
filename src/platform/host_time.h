#pragma once

#include <QtGlobal>

namespace vesko {

// The host clock of captured audio: CLOCK_MONOTONIC in nanoseconds. Every capture stamps its
// buffers with it, so the tracks of one recording can be aligned on one origin.
quint64 hostTimeNow();

// Moves the whole process's host clock forward, captured buffers included, so that tests can
// let a minute pass without waiting for it.
void advanceHostTimeForTesting(quint64 nanoseconds);

inline double secondsForHostTime(quint64 hostTime)
{
    return double(hostTime) / 1e9;
}

inline quint64 hostTimeForSeconds(double seconds)
{
    return seconds <= 0 ? 0 : quint64(seconds * 1e9);
}

} // namespace vesko
