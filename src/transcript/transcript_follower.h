#pragma once

#include "model/note_record.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <limits>
#include <optional>

namespace vesko {

class PlaybackProgress;

// The start of every turn, in transcript order, and the second at which the last turn stops
// being current. Only the last turn has an end: in a silence between two turns the earlier one
// stays current. The starts are taken as they come; the lookup assumes they do not decrease.
struct TranscriptTimeline
{
    QList<double> starts;
    double lastEnd = 0;

    static TranscriptTimeline fromSegments(const QList<TranscriptSegment> &segments);
    // The turn under `seconds`, or nothing before the first start, after the end, or for a
    // position that is not a number. Turns that share a start: the last of them.
    std::optional<int> activeIndex(double seconds) const;

    friend bool operator==(const TranscriptTimeline &, const TranscriptTimeline &) = default;
};

// The two instants of automatic scrolling, on the monotonic clock: until `autoScrollUntil`
// movement of the list counts as the automatic scroll's own; until `pausedUntil` automatic
// scrolling waits because the user scrolled. Both start in the distant past.
struct TranscriptFollow
{
    static constexpr std::chrono::milliseconds kDistantPast = std::chrono::milliseconds::min();

    std::chrono::milliseconds autoScrollUntil = kDistantPast;
    std::chrono::milliseconds pausedUntil = kDistantPast;
};

// Follows a player's position and publishes the turn under it. Only `activeIndex` notifies, and
// only when the turn changes, so a transcript redraws at turn boundaries and not ten times a
// second. Main thread only.
class TranscriptFollower : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<int> &activeIndex() const { return m_activeIndex; }

    // Takes the turns' timeline and follows `progress` from its current position on; a second
    // attach replaces the first.
    void attach(PlaybackProgress *progress, const QList<TranscriptSegment> &segments);
    void update(double seconds);

    TranscriptTimeline timeline;
    TranscriptFollow follow;
    // The last position received.
    double time = 0;

Q_SIGNALS:
    void activeIndexChanged();

private:
    std::optional<int> m_activeIndex;
    QMetaObject::Connection m_subscription;
};

} // namespace vesko
