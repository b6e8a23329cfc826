#include "platform/host_time.h"

#include <atomic>

#include <time.h>

namespace vesko {

namespace {
std::atomic<quint64> testOffset { 0 };
}

void advanceHostTimeForTesting(quint64 nanoseconds)
{
    testOffset += nanoseconds;
}

quint64 hostTimeNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000000000ULL + quint64(now.tv_nsec) + testOffset.load();
}

} // namespace vesko
