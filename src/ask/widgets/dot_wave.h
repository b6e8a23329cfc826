#pragma once

#include "dictation/dictation_meter.h"
#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The eased level and the sample history behind the dictation waveform. Times are seconds on
// any scale; the first update, one more than a second after the previous, and one earlier than
// the previous restart the clocks.
struct DotWave
{
    static constexpr double kSampleStep = 0.042;
    static constexpr int kMaxSamplesPerFrame = 4;

    QList<double> history { 0.0 };
    double shown = 0;
    double lastFrame = 0;
    double lastTick = 0;

    void update(double now, double level);
    // Exactly `count` samples: the oldest dropped, or zeros added.
    void fit(int count);

    // One lit dot of the grid: its square and its opacity.
    struct Dot
    {
        QRectF rect;
        double alpha = 0;
    };
    // The grid for a canvas of the given size: 7 rows and an odd number of columns, the newest
    // sample in the middle column. Fits the history to the columns.
    QList<Dot> dots(double width, double height);
    // Columns for a canvas of the given width.
    static int columnCount(double width);
};

// The live level of a dictation as a grid of dots, redrawn every frame while visible. It reads
// the meter's latest level and keeps the meter's smoothed `voice` up to date for the glow.
// Paused (and drawn still) while reduce motion is on.
class DictationWaveform : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesko::DictationMeter *meter READ meter WRITE setMeter NOTIFY meterChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    explicit DictationWaveform(QQuickItem *parent = nullptr);

    DictationMeter *meter() const { return m_meter; }
    void setMeter(DictationMeter *meter);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &accent);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);

    const DotWave &wave() const { return m_wave; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void meterChanged();
    void accentChanged();
    void pausedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void tick();
    void updateTimer();

    QPointer<DictationMeter> m_meter;
    QColor m_accent;
    bool m_paused = false;
    DotWave m_wave;
    struct Frames
    {
        QQuickWindow *window = nullptr;
        QMetaObject::Connection connection;
        explicit operator bool() const { return window != nullptr; }
    } m_frames;
};

} // namespace vesko
