#include "design/child_layout_item.h"

namespace vesko {

ChildLayoutItem::~ChildLayoutItem()
{
    // The children lose their parent later, in QQuickItem's destructor, and report it (hidden):
    // they must not call a layout that is already gone.
    for (QQuickItem *child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

QList<QQuickItem *> ChildLayoutItem::laidOutChildren() const
{
    // A repeater places its items among the children but takes no place itself.
    QList<QQuickItem *> items;
    for (QQuickItem *child : childItems()) {
        if (child->isVisible() && qstrcmp(child->metaObject()->className(), "QQuickRepeater") != 0)
            items.append(child);
    }
    return items;
}

void ChildLayoutItem::watch(QQuickItem *child)
{
    connect(child, &QQuickItem::implicitWidthChanged, this, &ChildLayoutItem::relayout);
    connect(child, &QQuickItem::implicitHeightChanged, this, &ChildLayoutItem::relayout);
    connect(child, &QQuickItem::visibleChanged, this, &ChildLayoutItem::relayout);
}

void ChildLayoutItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemChildAddedChange) {
        watch(data.item);
        relayout();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        relayout();
    }
}

} // namespace vesko
