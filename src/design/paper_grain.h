#pragma once

#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QSGGeometry>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// A fixed sprinkle of 180 faint dots over whatever lies behind it; the same size always gives the
// same dots, and resizing moves them proportionally. It takes no input.
//
// The dots are scene-graph geometry, one pixel each, sharing the material of plain shapes: the
// grain lies over the whole sign-in screen, where a painted image would hold two window-sized
// copies (the image and its texture) for a few hundred pixels.
class PaperGrain : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int dotCount = 180;
    // The ink's share in a pixel a dot covers whole.
    static constexpr qreal density = 0.035;

    explicit PaperGrain(QQuickItem *parent = nullptr);

    // The rectangle each dot is inscribed in, for a canvas of the given size.
    static QList<QRectF> dots(const QSizeF &size);
    // How much of its pixel a round dot of this diameter covers (0 to 1).
    static qreal coverage(qreal diameter);
    // Six vertices a dot (two triangles over the pixel under its centre), in premultiplied ink.
    static void writeVertices(QSGGeometry::ColoredPoint2D *vertices, const QSizeF &size,
                              const QColor &ink);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
};

} // namespace vesko
