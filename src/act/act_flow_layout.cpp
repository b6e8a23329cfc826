#include "act/act_flow_layout.h"

#include <algorithm>

namespace vesko {

ActFlowLayout::ActFlowLayout(QQuickItem *parent)
    : ChildLayoutItem(parent)
{
}

void ActFlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    relayout();
}

void ActFlowLayout::setMaxWidth(qreal width)
{
    if (qFuzzyCompare(width, m_maxWidth))
        return;
    m_maxWidth = width;
    Q_EMIT maxWidthChanged();
    relayout();
}

ActFlowLayout::Placement ActFlowLayout::place(const QList<QSizeF> &sizes, qreal available,
                                              qreal spacing)
{
    Placement out;
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    qreal width = 0;
    for (const QSizeF &size : sizes) {
        // Strictly greater: a child that ends on the edge stays on its line.
        if (x > 0 && x + size.width() > available) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        out.positions.append(QPointF(x, y));
        width = std::max(width, x + size.width());
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    out.size = sizes.isEmpty() ? QSizeF(0, 0) : QSizeF(width, y + lineHeight);
    return out;
}

void ActFlowLayout::relayout()
{
    if (m_placing)
        return;
    const QList<QQuickItem *> children = laidOutChildren();
    const qreal available = m_maxWidth > 0 ? m_maxWidth : std::numeric_limits<qreal>::infinity();
    m_placing = true;
    // Each child is measured at the width it can have: one wider than a line gets the line, and
    // its text wraps there (its ideal height follows the width it is given) instead of running
    // past the row.
    QList<QSizeF> sizes;
    for (QQuickItem *child : children) {
        child->setWidth(std::min(child->implicitWidth(), available));
        sizes.append(QSizeF(child->width(), child->implicitHeight()));
    }
    const Placement placement = place(sizes, available, m_spacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setHeight(sizes[i].height());
        children[i]->setPosition(placement.positions[i]);
    }
    setImplicitSize(placement.size.width(), placement.size.height());
    m_placing = false;
}

} // namespace vesko
