#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The ring of the assistant's orbital spinner, drawn still: a faint track and, from its
// rightmost point clockwise over 0.2759 of its length, an arc with round caps in a gradient from
// the top-leading corner to the bottom-trailing one, with a soft shadow of its own. Around the
// ring, two glows that swell and fade with `pulse` (0…1). The ring is centred in the item, which
// leaves room for the glows beyond it; turning it is the item's rotation, so only a new pulse
// repaints it.
class OrbitalRing : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal diameter READ diameter WRITE setDiameter NOTIFY diameterChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(QColor track READ track WRITE setTrack NOTIFY colorsChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor lightAccent READ lightAccent WRITE setLightAccent NOTIFY colorsChanged)
    Q_PROPERTY(qreal pulse READ pulse WRITE setPulse NOTIFY pulseChanged)

public:
    // Where the arc ends, as a fraction of the circle's length.
    static constexpr double kArcLength = 0.27586856802595194;

    explicit OrbitalRing(QQuickItem *parent = nullptr);

    qreal diameter() const { return m_diameter; }
    void setDiameter(qreal diameter);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    QColor track() const { return m_track; }
    void setTrack(const QColor &color);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &color);
    QColor lightAccent() const { return m_lightAccent; }
    void setLightAccent(const QColor &color);
    qreal pulse() const { return m_pulse; }
    void setPulse(qreal pulse);

    void paint(QPainter *painter) override;

    // The ring as painted, glows included, at the given pulse and pixel ratio: what a frame of
    // the item shows before it is turned.
    QImage frame(double pulse, double pixelRatio);

Q_SIGNALS:
    void diameterChanged();
    void lineWidthChanged();
    void colorsChanged();
    void pulseChanged();

private:
    void invalidate();
    const QImage &ring(QSize pixels, double pixelRatio);
    const QImage &blurredAlpha(double deviation);

    qreal m_diameter = 25;
    qreal m_lineWidth = 2;
    QColor m_track;
    QColor m_accent;
    QColor m_lightAccent;
    qreal m_pulse = 0;

    // The still ring with the arc's own shadow, and its coverage blurred at the deviations the
    // glows asked for (in steps of a twentieth of a pixel), for the current size and colours.
    QImage m_ring;
    QHash<int, QImage> m_blurred;
};

} // namespace vesko
