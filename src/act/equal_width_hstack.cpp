#include "act/equal_width_hstack.h"

#include <algorithm>

namespace vesko {

EqualWidthHStack::EqualWidthHStack(QQuickItem *parent)
    : ChildLayoutItem(parent)
{
    setFlag(ItemHasContents, false);
}

void EqualWidthHStack::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    relayout();
}

QSizeF EqualWidthHStack::idealSize(const QList<QSizeF> &children, qreal spacing)
{
    if (children.isEmpty())
        return { 0, 0 };
    qreal widest = 0;
    qreal tallest = 0;
    for (const QSizeF &child : children) {
        widest = std::max(widest, child.width());
        tallest = std::max(tallest, child.height());
    }
    const auto count = qreal(children.size());
    return { widest * count + spacing * (count - 1), tallest };
}

QList<QRectF> EqualWidthHStack::placement(const QRectF &bounds, qsizetype count, qreal spacing)
{
    QList<QRectF> frames;
    if (count <= 0)
        return frames;
    const qreal width
        = std::max<qreal>(0, (bounds.width() - spacing * qreal(count - 1)) / qreal(count));
    qreal x = bounds.left();
    for (qsizetype i = 0; i < count; ++i) {
        frames.append(QRectF(x, bounds.top(), width, bounds.height()));
        x += width + spacing;
    }
    return frames;
}

void EqualWidthHStack::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void EqualWidthHStack::relayout()
{
    if (m_placing)
        return;
    const QList<QQuickItem *> children = laidOutChildren();
    QList<QSizeF> ideals;
    for (QQuickItem *child : children)
        ideals.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    const QSizeF ideal = idealSize(ideals, m_spacing);
    m_placing = true;
    setImplicitSize(ideal.width(), ideal.height());

    const QList<QRectF> frames
        = placement(QRectF(0, 0, width(), height()), children.size(), m_spacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        QQuickItem *child = children.at(i);
        // The frame's width; its own height (at most the frame's), centred in the frame.
        const QRectF frame = frames.at(i);
        const qreal ownHeight
            = child->implicitHeight() > 0 ? child->implicitHeight() : frame.height();
        child->setSize(QSizeF(frame.width(), std::min(ownHeight, frame.height())));
        child->setPosition(
            QPointF(frame.left(), frame.top() + (frame.height() - child->height()) / 2));
    }
    m_placing = false;
}

} // namespace vesko
