#pragma once

#include "design/child_layout_item.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// A row whose children all get the same width: the widest child's ideal width. Its own ideal
// size is that width for each child plus the spacing between them, by the tallest child's ideal
// height; the size it is given is shared out equally, each child centred vertically.
class EqualWidthHStack : public ChildLayoutItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit EqualWidthHStack(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    // The ideal size of children of these ideal sizes; zero without children.
    static QSizeF idealSize(const QList<QSizeF> &children, qreal spacing);
    // Each child's frame in `bounds`: equal widths (never negative), `spacing` apart, from the
    // leading edge, as tall as the bounds.
    static QList<QRectF> placement(const QRectF &bounds, qsizetype count, qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Sizes and places the children at once, so that a binding to the row's size or a child's
    // frame reads the new values as soon as a child changes.
    void relayout() override;

    qreal m_spacing = 0;
    bool m_placing = false;
};

} // namespace vesko
