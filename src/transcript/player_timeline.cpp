/*
 * Turns pointer positions on a strip of fixed width, and a player's clock, into bar heights, time
 * texts and seeks. The free functions do the arithmetic; the model keeps the pointer and an
 * optional scrub time, and its getters compute from these on each call. While a scrub time exists
 * it replaces the clock in what is shown. A gesture runs press, drag, release, and the player is
 * told of the new position on release.
 */
#include "transcript/player_timeline.h"

#include "model/note_content.h"
#include "platform/streaming_audio.h"
#include "store/note_audio_players.h"

#include <QJSValue>

#include <algorithm>
#include <cmath>

namespace vesko {

using namespace timeline;

namespace {

// Infinities go to the nearer end and NaN to 0. This test has to come before the clamp, which
// would let NaN through to the integer conversion in hoveredBarIndex.
double stripShare(double x)
{
    if (!std::isfinite(x))
        return x > 0 ? 1 : 0;
    return std::clamp(x / kStripWidth, 0.0, 1.0);
}

} // namespace

QList<double> numberList(const QVariant &value)
{
    // A JavaScript array can arrive wrapped in a QJSValue and is unwrapped first. A value that is
    // no list gives an empty result, while a bad entry inside a list keeps its place: 0.5, "x", 1
    // becomes 0.5, 0, 1.
    QVariant plain = value;
    if (plain.canConvert<QJSValue>() && plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    QList<double> numbers;
    if (!plain.canConvert<QVariantList>())
        return numbers;
    const QVariantList list = plain.value<QVariantList>();
    numbers.reserve(list.size());
    for (const QVariant &entry : list) {
        bool ok = false;
        const double number = entry.toDouble(&ok);
        // Anything that is not a number counts as a silent bar.
        numbers.append(ok ? number : 0);
    }
    return numbers;
}

QList<double> waveformBars(const QList<double> &waveform)
{
    QList<double> bars;
    bars.reserve(kBarCount);
    const qsizetype n = waveform.size();
    if (n >= kBarCount) {
        // Multiplying before dividing keeps the integer step exact: with 100 values, bar 1 takes
        // value 3 and bar 31 takes value 96.
        for (qsizetype i = 0; i < kBarCount; ++i)
            bars.append(waveform.at(std::min(n * i / kBarCount, n - 1)));
        return bars;
    }
    // Too few values to show: a calm shape of two humps stands in.
    for (int i = 0; i < kBarCount; ++i) {
        // The humps peak at bars 8 and 23. Bar 8 gives 0.8 × 0.95 + 0.18 = 0.94, drawn 15 points
        // high.
        const double a = 0.95 * std::exp(-0.5 * std::pow((i - 8) / 4.2, 2));
        const double b = 0.88 * std::exp(-0.5 * std::pow((i - 23) / 4.8, 2));
        bars.append(std::clamp(0.8 * std::max(a, b) + 0.18, 0.18, 1.0));
    }
    return bars;
}

int waveformBarHeight(double value)
{
    const double points = std::isfinite(value) ? std::round(value * 16) : 0;
    // A huge finite value can overflow to infinity when multiplied, so the product is tested again
    // before the conversion to int.
    if (!std::isfinite(points))
        return points > 0 ? 20 : 4;
    return int(std::clamp(points, 4.0, 20.0));
}

double timelineTime(double x, double duration)
{
    return stripShare(x) * std::max(duration, 0.0);
}

int hoveredBarIndex(double x)
{
    // The right edge needs the cap: x = 126 is share 1, which would give bar 32.
    return std::min(int(std::floor(stripShare(x) * kBarCount)), kBarCount - 1);
}

int playedBarCount(double seconds, double duration)
{
    // With 64 s each bar stands for 2 s, so at 10 s bars 0 to 5 are played and the count is 6.
    int count = 0;
    for (int i = 0; i < kBarCount; ++i)
        if (seconds >= i * duration / kBarCount)
            ++count;
    return count;
}

PlayerTimelineModel::PlayerTimelineModel(QObject *parent)
    : QObject(parent)
    , m_bars(waveformBars({}))
{
}

void PlayerTimelineModel::setPlayer(NoteAudioPlayer *player)
{
    if (m_player == player)
        return;
    // Without this the previous player's clock would go on refreshing this model.
    QObject::disconnect(m_progressConnection);
    m_player = player;
    if (player)
        m_progressConnection = QObject::connect(player->progress(), &PlaybackProgress::clockChanged,
                                                this, [this] { refreshShown(); });
    Q_EMIT playerChanged();
    refreshShown();
}

void PlayerTimelineModel::setBars(const QList<double> &bars)
{
    if (m_bars == bars)
        return;
    m_bars = bars;
    Q_EMIT barsChanged();
}

void PlayerTimelineModel::setDuration(double duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
    // The label, the played bars and the tooltip depend on the duration too. refreshShown would
    // stay silent here, because the shown second itself has not changed.
    Q_EMIT shownChanged();
    Q_EMIT pointerChanged();
}

QList<int> PlayerTimelineModel::barHeights() const
{
    QList<int> heights;
    for (const double bar : m_bars)
        heights.append(waveformBarHeight(bar));
    return heights;
}

double PlayerTimelineModel::clockTime() const
{
    return m_player ? m_player->progress()->time() : 0;
}

double PlayerTimelineModel::shownSeconds() const
{
    // Rounding down lets the shown texts change once per second, which is what refreshShown relies
    // on.
    return std::floor(m_scrubTime.value_or(clockTime()));
}

QString PlayerTimelineModel::timeLabel() const
{
    return NoteContent::formatDuration(shownSeconds()) + QStringLiteral(" / ")
        + NoteContent::formatDuration(m_duration);
}

QString PlayerTimelineModel::accessibleValue() const
{
    return NoteContent::formatDuration(shownSeconds()) + QStringLiteral(" of ")
        + NoteContent::formatDuration(m_duration);
}

int PlayerTimelineModel::playedCount() const
{
    return playedBarCount(shownSeconds(), m_duration);
}

int PlayerTimelineModel::hoveredIndex() const
{
    // No bar is highlighted during a scrub, even though the pointer is still known.
    if (!m_pointerX || m_scrubTime)
        return -1;
    return hoveredBarIndex(*m_pointerX);
}

bool PlayerTimelineModel::tooltipVisible() const
{
    return m_pointerX.has_value() && m_duration > 0;
}

double PlayerTimelineModel::tooltipX() const
{
    // The stored pointer may lie outside the strip during a drag; 140 is shown at 126.
    return m_pointerX ? std::clamp(*m_pointerX, 0.0, kStripWidth) : 0;
}

QString PlayerTimelineModel::tooltipText() const
{
    if (!m_pointerX)
        return QString();
    return NoteContent::formatDuration(m_scrubTime.value_or(timelineTime(*m_pointerX, m_duration)));
}

void PlayerTimelineModel::refreshShown()
{
    // Clock ticks within the same second end here, so 12.1 followed by 12.9 emits nothing.
    const double shown = shownSeconds();
    if (shown == m_lastShown)
        return;
    m_lastShown = shown;
    Q_EMIT shownChanged();
}

void PlayerTimelineModel::hover(double x)
{
    m_pointerX = x;
    Q_EMIT pointerChanged();
}

void PlayerTimelineModel::leave()
{
    // A drag that leaves the strip keeps its tooltip at the edge.
    if (m_scrubTime || !m_pointerX)
        return;
    m_pointerX.reset();
    Q_EMIT pointerChanged();
}

void PlayerTimelineModel::press(double x)
{
    // Kept as the origin for the drag threshold; no scrub starts yet.
    m_pressX = x;
    m_pointerX = x;
    Q_EMIT pointerChanged();
}

void PlayerTimelineModel::drag(double x)
{
    m_pointerX = x;
    // After a press at 50, moving to 52 is still a click and 52.5 starts a scrub. Once started,
    // moving back near the origin does not end it.
    if (!m_scrubTime && std::abs(x - m_pressX) <= kScrubThreshold) {
        Q_EMIT pointerChanged();
        return;
    }
    m_scrubTime = timelineTime(x, m_duration);
    Q_EMIT pointerChanged();
    refreshShown();
}

void PlayerTimelineModel::release(double x)
{
    // Read before the resets below erase it. A click without a scrub takes the time under x.
    const double target = m_scrubTime.value_or(timelineTime(x, m_duration));
    m_scrubTime.reset();
    m_pointerX.reset();
    Q_EMIT pointerChanged();
    refreshShown();
    if (m_player)
        m_player->seek(target, false);
}

void PlayerTimelineModel::seekBy(double seconds)
{
    // Counts from the clock, not from a scrub under way.
    if (m_player)
        m_player->seek(clockTime() + seconds, false);
}

void PlayerTimelineModel::step(bool forward, bool shift)
{
    const double amount = shift ? kShiftKeyStep : kKeyStep;
    seekBy(forward ? amount : -amount);
}

void PlayerTimelineModel::increment()
{
    seekBy(kKeyStep);
}

void PlayerTimelineModel::decrement()
{
    seekBy(-kKeyStep);
}

} // namespace vesko
