/*
 * Paints one named icon, stroked or filled, into a centred square. Setters ignore unchanged
 * values; otherwise they store, signal and request a repaint, and paint() works from the stored
 * fields. The name is resolved to an optional icon once, when it is set, and both strokeWidth()
 * and paint() depend on that result.
 */
#include "design/vesko_icon.h"

#include "design/theme_state.h"

#include <QPainter>

namespace vesko {

VeskoIcon::VeskoIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
    connect(ThemeState::shared(), &ThemeState::appearanceChanged, this, [this] {
        // An explicit colour does not depend on the appearance, so only the default ink needs a
        // new signal and repaint.
        if (!m_color) {
            Q_EMIT colorChanged();
            update();
        }
    });
}

void VeskoIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    m_icon = veskoIconNameFromRawValue(name);
    Q_EMIT nameChanged();
    // The new name may switch between a stroked and a solid icon, or to no icon, which changes the
    // width to or from 0.
    Q_EMIT strokeWidthChanged();
    update();
}

void VeskoIcon::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
    Q_EMIT strokeWidthChanged();
    update();
}

void VeskoIcon::setLineWidth(qreal lineWidth)
{
    if (qFuzzyCompare(m_lineWidth, lineWidth))
        return;
    m_lineWidth = lineWidth;
    Q_EMIT lineWidthChanged();
    Q_EMIT strokeWidthChanged();
    update();
}

void VeskoIcon::setRoundCaps(bool roundCaps)
{
    if (m_roundCaps == roundCaps)
        return;
    m_roundCaps = roundCaps;
    Q_EMIT roundCapsChanged();
    update();
}

QColor VeskoIcon::color() const
{
    return m_color.value_or(
        colorToken(ColorToken::ink).resolve(ThemeState::shared()->appearance()));
}

void VeskoIcon::setColor(const QColor &color)
{
    // An unset optional equals no colour, so setting the very ink now shown still pins it against
    // later appearance changes.
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void VeskoIcon::resetColor()
{
    if (!m_color)
        return;
    m_color.reset();
    Q_EMIT colorChanged();
    update();
}

qreal VeskoIcon::strokeWidth() const
{
    if (!m_icon || isSolidIcon(*m_icon))
        return 0;
    return iconStrokeWidth(m_size, m_lineWidth);
}

void VeskoIcon::paint(QPainter *painter)
{
    if (!m_icon || m_size <= 0)
        return;
    // A size of 16 in a 24 by 24 item starts at (4, 4).
    const QRectF frame((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    QPainterPath path = iconShapePath(*m_icon, frame);
    painter->setRenderHint(QPainter::Antialiasing);
    if (isSolidIcon(*m_icon)) {
        // Under the non-zero rule, overlapping parts wound the same way stay filled instead of
        // cancelling out.
        path.setFillRule(Qt::WindingFill);
        painter->fillPath(path, color());
        return;
    }
    QPen pen(color(), iconStrokeWidth(m_size, m_lineWidth));
    pen.setCapStyle(m_roundCaps ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(m_roundCaps ? Qt::RoundJoin : Qt::MiterJoin);
    // Qt measures the mitre limit from the join point, in pen widths: half the usual ratio.
    pen.setMiterLimit(5);
    painter->strokePath(path, pen);
}

} // namespace vesko
