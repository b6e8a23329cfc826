/*
 * Groups item sizes into rows, centres the rows and applies the result to a Quick item's children;
 * a separate rule caps a title's width. The free functions are plain arithmetic: wrapRows builds
 * the rows, then wrapPositions and wrapHeight read them, so both need the same line spacing to
 * agree. CenteredWrapLayout runs them in updatePolish, while its setters and width changes only
 * request that pass.
 */
#include "notes/centered_wrap_layout.h"

#include <algorithm>
#include <cmath>

namespace vesko {

QList<WrapRow> wrapRows(const QList<QSizeF> &sizes, double spacing, double maxWidth)
{
    QList<WrapRow> rows;
    WrapRow current;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes.at(i);
        // With spacing 10 and maxWidth 100, widths 40 and 50 share a row (40 + 10 + 50 is exactly
        // 100), and a third of 20 wraps. The emptiness check stops an oversized first item from
        // emitting an empty row before it.
        if (!current.indices.isEmpty() && current.width + spacing + size.width() > maxWidth) {
            rows.append(current);
            current = WrapRow {};
        }
        current.width += size.width() + (current.indices.isEmpty() ? 0 : spacing);
        current.height = std::max(current.height, size.height());
        current.indices.append(int(i));
        current.sizes.append(size);
    }
    if (!current.indices.isEmpty())
        rows.append(current);
    return rows;
}

double wrapHeight(const QList<WrapRow> &rows, double lineSpacing)
{
    double height = 0;
    for (const WrapRow &row : rows)
        height += row.height;
    if (rows.size() > 1)
        height += lineSpacing * double(rows.size() - 1);
    return height;
}

QList<QPointF> wrapPositions(const QList<WrapRow> &rows, double width, double spacing,
                             double lineSpacing)
{
    QList<QPointF> positions;
    double y = 0;
    for (const WrapRow &row : rows) {
        // A row wider than the given width starts at 0 and overflows to the right only.
        double x = std::max(0.0, (width - row.width) / 2);
        for (const QSizeF &size : row.sizes) {
            // Shorter items are centred vertically: 10 high in a row of 30 sits 10 down.
            positions.append({ x, y + (row.height - size.height()) / 2 });
            x += size.width() + spacing;
        }
        y += row.height + lineSpacing;
    }
    return positions;
}

double cappedWidth(double idealWidth, double maxWidth, double proposed)
{
    const double cap = std::min(maxWidth, idealWidth);
    // With an ideal of 120 and a maximum of 100 the cap is 100; proposing 80 gives 80, proposing
    // 150 gives 100.
    return std::isinf(proposed) || proposed >= cap ? cap : proposed;
}

double CappedWidthLayout::offeredWidth(double idealWidth, double maxWidth, double proposed) const
{
    // A row narrower than what stands beside the title leaves it nothing, not a negative width.
    return std::max(0.0, cappedWidth(idealWidth, maxWidth, proposed));
}

CenteredWrapLayout::CenteredWrapLayout(QQuickItem *parent)
    : ChildLayoutItem(parent)
{
    setFlag(ItemHasContents, false);
}

void CenteredWrapLayout::setSpacing(double spacing)
{
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void CenteredWrapLayout::setLineSpacing(double lineSpacing)
{
    if (m_lineSpacing == lineSpacing)
        return;
    m_lineSpacing = lineSpacing;
    Q_EMIT lineSpacingChanged();
    polish();
}

void CenteredWrapLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    ChildLayoutItem::geometryChange(newGeometry, oldGeometry);
    // Height does not affect wrapping, so the implicit height set by updatePolish requests no
    // further pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void CenteredWrapLayout::updatePolish()
{
    const QList<QQuickItem *> items = laidOutChildren();
    QList<QSizeF> sizes;
    for (QQuickItem *item : items)
        sizes.append({ item->implicitWidth(), item->implicitHeight() });
    // Without an explicit width, width() gives the implicit width from the last pass, and wrapping
    // at that would hold new children to an outdated limit.
    const bool hasWidth = widthValid();
    const double maxWidth = hasWidth ? width() : std::numeric_limits<double>::infinity();
    const QList<WrapRow> rows = wrapRows(sizes, m_spacing, maxWidth);
    double widest = 0;
    for (const WrapRow &row : rows)
        widest = std::max(widest, row.width);
    const QList<QPointF> positions
        = wrapPositions(rows, hasWidth ? width() : widest, m_spacing, m_lineSpacing);
    // Positions are one flat list in row order, so a running counter pairs them with the items.
    qsizetype n = 0;
    for (const WrapRow &row : rows) {
        for (int index : row.indices) {
            QQuickItem *item = items.at(index);
            item->setPosition(positions.at(n));
            item->setSize(sizes.at(index));
            ++n;
        }
    }
    setImplicitWidth(widest);
    setImplicitHeight(wrapHeight(rows, m_lineSpacing));
}

} // namespace vesko
