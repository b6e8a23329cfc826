#include "design/ambient_clock.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

namespace vesko {

namespace {

// Each step redraws the whole window. At 12 the soft, faint highlight still reads as a sweep and
// the breathing bars move by a point or two a step, while a window at rest over a placeholder
// costs about what one turning spinner costs at the display's full rate.
constexpr int stepsPerSecond = 12;

} // namespace

// The one timer behind every running clock.
class AmbientTicker : public QObject
{
public:
    static AmbientTicker &instance()
    {
        static AmbientTicker ticker;
        return ticker;
    }

    qint64 nowMs() const { return m_time.elapsed(); }

    void add(AmbientClock *clock)
    {
        if (!m_clocks.contains(clock))
            m_clocks.append(clock);
        if (!m_timer.isActive())
            m_timer.start();
    }

    void remove(AmbientClock *clock)
    {
        m_clocks.removeAll(clock);
        if (m_clocks.isEmpty())
            m_timer.stop();
    }

private:
    AmbientTicker()
    {
        m_time.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1000 / stepsPerSecond);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const auto now = nowMs();
            // A step may hide an item, which takes its clock off the list.
            const auto clocks = m_clocks;
            for (auto *clock : clocks) {
                if (m_clocks.contains(clock))
                    clock->step(now);
            }
        });
    }

    QElapsedTimer m_time;
    QTimer m_timer;
    QList<AmbientClock *> m_clocks;
};

AmbientClock::AmbientClock(QQuickItem *parent)
    : QQuickItem(parent)
{
}

AmbientClock::~AmbientClock()
{
    AmbientTicker::instance().remove(this);
}

int AmbientClock::rate()
{
    return stepsPerSecond;
}

void AmbientClock::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
    update();
}

void AmbientClock::componentComplete()
{
    QQuickItem::componentComplete();
    update();
}

void AmbientClock::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        watch(value.window);
        update();
    } else if (change == ItemVisibleHasChanged) {
        update();
    }
}

void AmbientClock::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_visibilityConnection);
    m_window = window;
    if (window) {
        window->installEventFilter(this);
        m_visibilityConnection
            = connect(window, &QWindow::visibilityChanged, this, &AmbientClock::update);
    }
}

bool AmbientClock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            // The window's own state follows the event: read it once the event is through.
            QMetaObject::invokeMethod(this, &AmbientClock::update, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QQuickItem::eventFilter(watched, event);
}

void AmbientClock::update()
{
    const bool shown = m_window && m_window->isExposed()
        && m_window->visibility() != QWindow::Hidden
        && m_window->visibility() != QWindow::Minimized;
    const bool ticking = m_running && isComponentComplete() && isVisible() && shown;
    if (ticking == m_ticking)
        return;
    m_ticking = ticking;
    auto &ticker = AmbientTicker::instance();
    if (ticking) {
        ticker.add(this);
        // Back on screen after a pause: the look jumps to where the time says, as a skipped
        // frame would.
        step(ticker.nowMs());
    } else {
        ticker.remove(this);
    }
    Q_EMIT tickingChanged();
}

void AmbientClock::step(qint64 nowMs)
{
    if (m_startMs < 0)
        m_startMs = nowMs;
    const double elapsed = double(nowMs - m_startMs) / 1000.0;
    if (elapsed == m_elapsed)
        return;
    m_elapsed = elapsed;
    Q_EMIT elapsedChanged();
}

} // namespace vesko
