#include "design/paper_grain.h"

#include "design/color_tokens.h"
#include "design/theme_state.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesko {

namespace {

constexpr int verticesPerDot = 6;

} // namespace

PaperGrain::PaperGrain(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    connect(ThemeState::shared(), &ThemeState::appearanceChanged, this, [this] { update(); });
}

QList<QRectF> PaperGrain::dots(const QSizeF &size)
{
    QList<QRectF> result;
    result.reserve(dotCount);
    for (int i = 0; i < dotCount; ++i) {
        const qreal x = ((19 + 73 * i) % 997) / 997.0 * size.width();
        const qreal y = ((43 + 151 * i) % 991) / 991.0 * size.height();
        const qreal d = i % 4 == 0 ? 1.2 : 0.7;
        result.append(QRectF(x, y, d, d));
    }
    return result;
}

qreal PaperGrain::coverage(qreal diameter)
{
    return std::clamp(std::numbers::pi * diameter * diameter / 4, 0.0, 1.0);
}

void PaperGrain::writeVertices(QSGGeometry::ColoredPoint2D *vertex, const QSizeF &size,
                               const QColor &ink)
{
    for (const QRectF &dot : dots(size)) {
        // The whole pixel under the dot's centre, tinted by the share of it the dot covers.
        const float left = std::floor(dot.center().x());
        const float top = std::floor(dot.center().y());
        const float right = left + 1;
        const float bottom = top + 1;
        const qreal alpha = ink.alphaF() * density * coverage(dot.width());
        const auto channel
            = [alpha](qreal value) { return static_cast<uchar>(std::lround(value * alpha * 255)); };
        const uchar r = channel(ink.redF());
        const uchar g = channel(ink.greenF());
        const uchar b = channel(ink.blueF());
        const uchar a = channel(1);
        vertex[0].set(left, top, r, g, b, a);
        vertex[1].set(right, top, r, g, b, a);
        vertex[2].set(left, bottom, r, g, b, a);
        vertex[3].set(right, top, r, g, b, a);
        vertex[4].set(right, bottom, r, g, b, a);
        vertex[5].set(left, bottom, r, g, b, a);
        vertex += verticesPerDot;
    }
}

void PaperGrain::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *PaperGrain::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(),
                                         dotCount * verticesPerDot);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }

    writeVertices(node->geometry()->vertexDataAsColoredPoint2D(), size(),
                  colorToken(ColorToken::signInInk).resolve(ThemeState::shared()->appearance()));
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace vesko
