/*
 * Builds three symbols as painter paths on a 24-unit grid and paints them scaled into a given
 * rectangle. paintSystemSymbol serves both users: systemSymbolIcon, which draws into pixmaps, and
 * the SystemSymbol item, which draws when the scene asks. The item's setters skip unchanged
 * values, otherwise emit the change and request a repaint.
 */
#include "recorder/system_symbol.h"

#include <QPainter>
#include <QPixmap>

namespace vesko {

namespace {

// Line width in grid units of the stroked symbols (medium weight).
constexpr qreal kStrokeUnits = 2.0;

} // namespace

QPainterPath systemSymbolPath(const QString &name)
{
    QPainterPath path;
    if (name == QLatin1String("waveform")) {
        // Seven bars about the middle line, tallest in the centre.
        const qreal heights[] = { 4, 10, 16, 20, 14, 8, 4 };
        // The bars stand at x = 3 to 21 in steps of 3, so the fourth is centred on 12 and, 20
        // high, runs from y = 2 to 22.
        for (int i = 0; i < 7; ++i) {
            const qreal x = 3 + i * 3;
            path.moveTo(x, 12 - heights[i] / 2);
            path.lineTo(x, 12 + heights[i] / 2);
        }
    } else if (name == QLatin1String("record.circle.fill")) {
        // A disc, a ring cut out of it and a dot in the ring: filled even-odd.
        path.setFillRule(Qt::OddEvenFill);
        path.addEllipse(QPointF(12, 12), 10, 10);
        path.addEllipse(QPointF(12, 12), 7, 7);
        // Inside radius 5 a point lies in three circles, between 5 and 7 in two, between 7 and 10
        // in one; odd counts are painted, which leaves the ring empty.
        path.addEllipse(QPointF(12, 12), 5, 5);
    } else if (name == QLatin1String("eye.slash")) {
        path.moveTo(2, 12);
        path.cubicTo(5, 6.5, 8.5, 5, 12, 5);
        path.cubicTo(15.5, 5, 19, 6.5, 22, 12);
        path.cubicTo(19, 17.5, 15.5, 19, 12, 19);
        path.cubicTo(8.5, 19, 5, 17.5, 2, 12);
        path.closeSubpath();
        path.addEllipse(QPointF(12, 12), 3, 3);
        path.moveTo(3.5, 3.5);
        path.lineTo(20.5, 20.5);
    }
    return path;
}

bool isFilledSystemSymbol(const QString &name)
{
    return name == QLatin1String("record.circle.fill");
}

void paintSystemSymbol(QPainter &painter, const QString &name, const QRectF &rect,
                       const QColor &color)
{
    const QPainterPath outline = systemSymbolPath(name);
    if (outline.isEmpty())
        return;
    // The shorter side sets the scale and the translation centres the grid, so an oblong rect does
    // not distort the symbol. The pen width scales too: at 16 points, 2 units become about 1.33.
    const qreal scale = qMin(rect.width(), rect.height()) / 24.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center() - QPointF(12 * scale, 12 * scale));
    painter.scale(scale, scale);
    if (isFilledSystemSymbol(name)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
    } else {
        painter.setPen(QPen(color, kStrokeUnits, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(outline);
    painter.restore();
}

QIcon systemSymbolIcon(const QString &name, const QColor &color)
{
    QIcon icon;
    for (const int side : { 16, 22, 24, 32, 48, 64 }) {
        QPixmap pixmap(side, side);
        // A new pixmap's content is undefined, so it is cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSystemSymbol(painter, name, QRectF(0, 0, side, side), color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

SystemSymbol::SystemSymbol(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
    setAcceptedMouseButtons(Qt::NoButton);
}

void SystemSymbol::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    update();
}

void SystemSymbol::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
    update();
}

void SystemSymbol::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

bool SystemSymbol::valid() const
{
    // Depends on the name alone, which is why nameChanged also announces it.
    return !systemSymbolPath(m_name).isEmpty();
}

void SystemSymbol::paint(QPainter *painter)
{
    // When a layout makes the item larger than m_size, the symbol keeps its size and sits in the
    // middle.
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    paintSystemSymbol(*painter, m_name, square, m_color);
}

} // namespace vesko
