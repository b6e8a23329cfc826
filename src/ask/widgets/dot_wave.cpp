#include "ask/widgets/dot_wave.h"

#include "dictation/dictation_meter.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace vesko {

void DotWave::update(double now, double level)
{
    const double target = level <= 0 ? 0.0 : std::min(level, 1.0);
    double dt = 0;
    // A frame earlier than the last one means the clock stepped back: waiting for it to catch up
    // with lastTick would freeze the waveform for as long as the step, so start afresh as after
    // a gap.
    if (lastFrame == 0 || now - lastFrame > 1.0 || now < lastFrame)
        lastTick = now;
    else
        dt = now - lastFrame;
    lastFrame = now;
    const double rate = target > shown ? 0.45 : 0.9;
    shown += (1.0 - std::pow(rate, 60.0 * dt)) * (target - shown);

    const double elapsed = now - lastTick;
    if (elapsed < kSampleStep)
        return;
    const int steps = int(std::floor(elapsed / kSampleStep));
    const int samples = std::min(steps, kMaxSamplesPerFrame);
    lastTick += samples * kSampleStep;
    for (int i = 0; i < samples; ++i) {
        history.prepend(shown);
        history.removeLast();
    }
}

void DotWave::fit(int count)
{
    count = std::max(count, 0);
    while (history.size() > count)
        history.removeLast();
    while (history.size() < count)
        history.append(0.0);
}

int DotWave::columnCount(double width)
{
    const int a = int(std::floor((width - 2.6) / 6.0));
    const int b = a >= 2 ? a : 1;
    return 2 * (b / 2) + 1;
}

QList<DotWave::Dot> DotWave::dots(double width, double height)
{
    const int half = columnCount(width) / 2;
    fit(half + 1);
    const double y0 = (height - 30.0) / 2.0;
    const double x0 = (width - 6.0 * 2 * half) / 2.0;
    QList<Dot> result;
    for (int e = 0; e <= 2 * half; ++e) {
        const int f = std::abs(e - half);
        const double v = 3.75 * history.at(f);
        const double g = std::pow(double(f) / double(half + 1), 1.7);
        const double lit = 0.3 + 0.7 * (1.0 - g);
        for (int i = 0; i < 7; ++i) {
            const int r = i - 3;
            const double l = v - std::abs(r) + 0.5;
            const double base = (1.0 - 0.1125 * std::abs(r)) * lit;
            double alpha = 0;
            if (l >= 1)
                alpha = base;
            else if (l > 0.02)
                alpha = base * l;
            else
                continue;
            result.append({ QRectF(x0 + 6.0 * e - 1.3, y0 + 5.0 * i - 1.3, 2.6, 2.6), alpha });
        }
    }
    return result;
}

DictationWaveform::DictationWaveform(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DictationWaveform::setMeter(DictationMeter *meter)
{
    if (m_meter == meter)
        return;
    m_meter = meter;
    Q_EMIT meterChanged();
    updateTimer();
}

void DictationWaveform::setAccent(const QColor &accent)
{
    if (m_accent == accent)
        return;
    m_accent = accent;
    Q_EMIT accentChanged();
    update();
}

void DictationWaveform::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
    updateTimer();
}

void DictationWaveform::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateTimer();
}

// Ticks once per drawn frame of the window, and asks for the next frame by drawing: while it runs
// the window draws at the display's rate, and once it stops nothing is scheduled.
void DictationWaveform::updateTimer()
{
    const bool run = m_meter && !m_paused && isVisible() && window();
    if (m_frames && (!run || m_frames.window != window())) {
        disconnect(m_frames.connection);
        m_frames = {};
    }
    if (run && !m_frames) {
        m_frames.window = window();
        m_frames.connection
            = connect(window(), &QQuickWindow::afterAnimating, this, &DictationWaveform::tick);
        update();
    }
}

void DictationWaveform::tick()
{
    if (!m_meter)
        return;
    m_wave.update(m_meter->now(), m_meter->latest());
    m_meter->setVoice(m_meter->voice() + (m_wave.shown - m_meter->voice()) * 0.2);
    update();
}

void DictationWaveform::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const DotWave::Dot &dot : m_wave.dots(width(), height())) {
        QColor color = m_accent;
        color.setAlphaF(float(color.alphaF() * dot.alpha));
        painter->setBrush(color);
        painter->drawEllipse(dot.rect);
    }
}

} // namespace vesko
