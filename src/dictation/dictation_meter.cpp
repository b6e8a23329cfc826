#include "dictation/dictation_meter.h"

#include <QDateTime>

#include <algorithm>

namespace vesko {

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970, the reference date of the meter's times.
constexpr qint64 kReferenceDateMs = 978307200000;

} // namespace

DictationMeter::DictationMeter(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

void DictationMeter::reset()
{
    m_level = 0;
    m_latest = 0;
    m_voice = 0;
    m_lastTick = 0;
    m_history.clear();
}

void DictationMeter::push(float level)
{
    QMetaObject::invokeMethod(
        this, [this, level] { update(level, now()); }, Qt::QueuedConnection);
}

double DictationMeter::now() const
{
    return double(m_clock->now().toMSecsSinceEpoch() - kReferenceDateMs) / 1000.0;
}

void DictationMeter::update(float level, double time)
{
    m_latest = std::clamp(level, 0.0f, 1.0f);
    const float k = m_latest > m_level ? 0.6f : 0.25f;
    m_level = m_level + (m_latest - m_level) * k;
    // After a pause the history restarts from now rather than filling the gap.
    if (m_lastTick == 0 || time - m_lastTick > 1.0)
        m_lastTick = time;
    for (int step = 0; step < kMaxStepsPerUpdate && time - m_lastTick >= kTick; ++step) {
        m_lastTick += kTick;
        m_history.append(m_level);
    }
    if (m_history.size() > kHistoryLimit)
        m_history.remove(0, m_history.size() - kHistoryLimit);
}

} // namespace vesko
