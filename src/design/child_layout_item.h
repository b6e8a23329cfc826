#pragma once

#include <QList>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// A Quick item that places its own children. It lays them out again whenever one comes, goes,
// shows, hides or changes its ideal size; repeaters among the children take no place.
class ChildLayoutItem : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QQuickItem::QQuickItem;
    ~ChildLayoutItem() override;

protected:
    // The visible children to place, in their order.
    QList<QQuickItem *> laidOutChildren() const;
    virtual void relayout() = 0;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void watch(QQuickItem *child);
};

} // namespace vesko
