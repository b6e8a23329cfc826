/*
 * Lays out child items in wrapping rows during the polish step of the scene graph. Changes to
 * children, spacing or width do not move anything themselves; they call polish(), so several
 * changes before a frame end in one updatePolish. That pass measures the chips, places them and
 * then publishes the implicit size and row count.
 */
#include "recorder/create_note_chip_flow.h"

#include "recorder/recorder_rules.h"

namespace vesko {

CreateNoteChipFlow::CreateNoteChipFlow(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void CreateNoteChipFlow::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

QList<QQuickItem *> CreateNoteChipFlow::chips() const
{
    QList<QQuickItem *> result;
    for (QQuickItem *child : childItems()) {
        // The Repeater that makes the chips lies among them without a size of its own.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            result.append(child);
    }
    return result;
}

void CreateNoteChipFlow::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange) {
        QQuickItem *child = value.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops the three connections made when the child was added, so an item moved to another
        // parent no longer triggers a layout here.
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
}

void CreateNoteChipFlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Rows depend on the width alone, so a change of height or position needs no new pass.
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        polish();
}

void CreateNoteChipFlow::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

void CreateNoteChipFlow::updatePolish()
{
    const QList<QQuickItem *> items = chips();
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (const QQuickItem *item : items)
        sizes.append(QSizeF(item->implicitWidth(), item->implicitHeight()));
    const bool hasWidth = width() > 0;
    // Before the flow has a width nothing should wrap, so the limit is infinite.
    const double maxWidth = hasWidth ? width() : std::numeric_limits<double>::infinity();
    const QList<ChipFlowRow> rows = makeRows(sizes, maxWidth, m_spacing);
    double y = 0;
    for (const ChipFlowRow &row : rows) {
        double x = 0;
        for (int index : row.indices) {
            QQuickItem *item = items.at(index);
            // Positions add up from the sizes: with spacing 8, a chip 60 wide at x 0 puts the next
            // at 68, and a row 24 high puts the next row at y 32.
            item->setPosition(QPointF(x, y));
            item->setSize(sizes.at(index));
            x += sizes.at(index).width() + m_spacing;
        }
        y += row.height + m_spacing;
    }
    // Measured without a width limit, so the implicit width does not shrink with the width the
    // flow currently has; the height below does follow that width.
    const QSizeF natural = chipFlowSize(sizes, std::nullopt, m_spacing);
    const QSizeF laid
        = chipFlowSize(sizes, hasWidth ? std::optional<double>(width()) : std::nullopt, m_spacing);
    setImplicitWidth(natural.width());
    setImplicitHeight(laid.height());
    if (m_rowCount != rows.size()) {
        m_rowCount = int(rows.size());
    }
    // Emitted after the positions, implicit size and row count are all in place, on every pass,
    // even if the row count stayed the same.
    Q_EMIT laidOut();
}

} // namespace vesko
