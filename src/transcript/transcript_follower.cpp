/*
 * Finds the turn under a playback position by binary search and signals when that turn changes.
 * Attaching stores the turns first, then subscribes to the clock, and each tick passes through
 * update.
 */
#include "transcript/transcript_follower.h"

#include "platform/streaming_audio.h"

#include <cmath>

namespace vesko {

namespace {

// A last turn without an end stays current this long after its start.
constexpr double kOpenLastTurn = 10;

} // namespace

TranscriptTimeline TranscriptTimeline::fromSegments(const QList<TranscriptSegment> &segments)
{
    TranscriptTimeline timeline;
    timeline.starts.reserve(segments.size());
    for (const TranscriptSegment &segment : segments)
        timeline.starts.append(segment.start);
    if (!segments.isEmpty()) {
        const TranscriptSegment &last = segments.last();
        // An end of 0 counts as missing: a last turn starting at 42 then lasts until 52.
        timeline.lastEnd = (!last.end || *last.end == 0) ? last.start + kOpenLastTurn : *last.end;
    }
    return timeline;
}

std::optional<int> TranscriptTimeline::activeIndex(double seconds) const
{
    if (starts.isEmpty())
        return std::nullopt;
    // Finds the first start after `seconds`; the turn before it is current. Starts 0, 5, 5, 9 at
    // second 5 end with lo = 3, so turn 2. NaN fails each comparison and leaves lo at 0.
    qsizetype lo = 0;
    qsizetype hi = starts.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (seconds >= starts.at(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return std::nullopt;
    if (lo == starts.size() && seconds >= lastEnd)
        return std::nullopt;
    return int(lo - 1);
}

void TranscriptFollower::attach(PlaybackProgress *progress,
                                const QList<TranscriptSegment> &segments)
{
    timeline = TranscriptTimeline::fromSegments(segments);
    QObject::disconnect(m_subscription);
    if (!progress)
        return;
    m_subscription = QObject::connect(progress, &PlaybackProgress::clockChanged, this,
                                      [this](const PlaybackClock &clock) { update(clock.time); });
    // The subscription reports later changes only, so the current position is applied here.
    update(progress->time());
}

void TranscriptFollower::update(double seconds)
{
    time = seconds;
    const std::optional<int> index = timeline.activeIndex(seconds);
    if (index == m_activeIndex)
        return;
    m_activeIndex = index;
    Q_EMIT activeIndexChanged();
}

} // namespace vesko
