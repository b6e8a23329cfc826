#include "design/google_mark.h"

#include <QPainter>

namespace vesko {

GoogleMark::GoogleMark(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(18, 18);
}

QColor GoogleMark::blue()
{
    return QColor::fromRgbF(0.259f, 0.522f, 0.957f);
}

QList<GoogleMark::Arc> GoogleMark::arcs()
{
    return {
        { QColor::fromRgbF(0.918f, 0.263f, 0.208f), 215.0 / 360, 315.0 / 360 },
        { QColor::fromRgbF(0.984f, 0.737f, 0.02f), 140.0 / 360, 215.0 / 360 },
        { QColor::fromRgbF(0.204f, 0.659f, 0.325f), 45.0 / 360, 140.0 / 360 },
        { blue(), 0, 45.0 / 360 },
    };
}

QRectF GoogleMark::square(const QSizeF &offered)
{
    const qreal side = std::min(offered.width(), offered.height());
    return QRectF(0, 0, side, side);
}

qreal GoogleMark::lineWidth(const QSizeF &offered)
{
    return 0.2 * square(offered).width();
}

QRectF GoogleMark::bar(const QSizeF &offered)
{
    const qreal side = square(offered).width();
    const qreal w = lineWidth(offered);
    // From the centre to the ring's outer edge, at the height of its rightmost point.
    return QRectF(side / 2, (side - w) / 2, side / 2, w);
}

void GoogleMark::paint(QPainter *painter)
{
    const QSizeF offered(width(), height());
    const QRectF box = square(offered);
    const qreal w = lineWidth(offered);
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF ring = box.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    for (const Arc &arc : arcs()) {
        QPen pen(arc.color, w);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        // Qt turns counter-clockwise for positive angles; the arcs run clockwise on screen.
        painter->drawArc(ring, int(-arc.from * 360 * 16), int(-(arc.to - arc.from) * 360 * 16));
    }
    painter->fillRect(bar(offered), blue());
}

} // namespace vesko
