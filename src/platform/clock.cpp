#include "platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace vesko {

namespace {

class QtTimer final : public Timer
{
public:
    explicit QtTimer(QObject *parent)
        : Timer(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(std::chrono::milliseconds interval) override
    {
        m_timer.setSingleShot(m_singleShot);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

Clock *Clock::system()
{
    static SystemClock clock;
    return &clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::chrono::milliseconds SystemClock::monotonic() const
{
    static QElapsedTimer origin = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return std::chrono::milliseconds(origin.elapsed());
}

std::unique_ptr<Timer> SystemClock::createTimer(QObject *parent)
{
    return std::make_unique<QtTimer>(parent);
}

class ManualClock::ManualTimer final : public Timer
{
public:
    ManualTimer(ManualClock *clock, QObject *parent)
        : Timer(parent)
        , m_clock(clock)
    {
        m_clock->m_timers.push_back(this);
    }
    ~ManualTimer() override
    {
        if (m_clock)
            std::erase(m_clock->m_timers, this);
    }
    void start(std::chrono::milliseconds interval) override
    {
        m_interval = std::max(interval, std::chrono::milliseconds(0));
        m_deadline = (m_clock ? m_clock->m_elapsed : std::chrono::milliseconds(0)) + m_interval;
        m_active = true;
        m_sequence = ++s_sequence;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    ManualClock *m_clock;
    std::chrono::milliseconds m_interval { 0 };
    std::chrono::milliseconds m_deadline { 0 };
    quint64 m_sequence = 0;
    bool m_active = false;
    static inline quint64 s_sequence = 0;
};

ManualClock::ManualClock(QDateTime start)
    : m_start(std::move(start))
{
}

ManualClock::~ManualClock()
{
    for (ManualTimer *timer : m_timers)
        timer->m_clock = nullptr;
}

QDateTime ManualClock::now() const
{
    return m_start.addMSecs(m_elapsed.count());
}

std::unique_ptr<Timer> ManualClock::createTimer(QObject *parent)
{
    return std::make_unique<ManualTimer>(this, parent);
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const auto target = m_elapsed + std::max(by, std::chrono::milliseconds(0));
    for (;;) {
        ManualTimer *next = nullptr;
        for (ManualTimer *timer : m_timers) {
            if (!timer->m_active || timer->m_deadline > target)
                continue;
            if (!next || timer->m_deadline < next->m_deadline
                || (timer->m_deadline == next->m_deadline && timer->m_sequence < next->m_sequence))
                next = timer;
        }
        if (!next)
            break;
        m_elapsed = std::max(m_elapsed, next->m_deadline);
        if (next->isSingleShot()) {
            next->m_active = false;
        } else {
            // A zero interval would fire forever within one advance(); move it at least 1 ms.
            next->m_deadline += std::max(next->m_interval, std::chrono::milliseconds(1));
            next->m_sequence = ++ManualTimer::s_sequence;
        }
        Q_EMIT next->timeout();
    }
    m_elapsed = target;
}

void ManualClock::setNow(const QDateTime &now)
{
    m_start = now.addMSecs(-m_elapsed.count());
}

int ManualClock::activeTimerCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(),
                             [](const ManualTimer *timer) { return timer->m_active; }));
}

} // namespace vesko
